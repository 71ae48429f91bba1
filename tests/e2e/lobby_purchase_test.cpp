// A purchase walked from the home panel the way a player makes it: the recharge button of a
// bound player opens the shop, a product goes to the pay server and to WeChat, and the payment
// check 2 s later brings each of its answers back to the panel: credited (the gold shown and
// stored rises), nothing paid (the "NO_15" prompt), failed (nothing changes).

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/GameShop.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/UserInfoLayer.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/XMessagebox.h"
#include "Interface/PayIAP.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "ServerFixture.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Settings.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/net/HttpClient.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/LobbyLogin.h"
#include "support/RoomFixture.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;

const char kOrder[] =
    R"({"retcode":"ok","prepayid":"wx7","noncestr":"N1","timestamp":"1500000000","sign":"S1"})";

class LobbyPurchaseE2E : public e2etest::ServerFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(preparePurchases(configScript_, pay_.url("/wxpayRequst")));
        pay_.answer("/wxpayRequst", 200, kOrder);

        ASSERT_NO_FATAL_FAILURE(startServers());
        localserver::AccountInfo info = e2etest::accountOf("ann", 5, 1000);
        info.binding = "1";
        servers_->addAccount(info);
        logIn();
        ASSERT_NO_FATAL_FAILURE(enterHall());
        // The pending-credit check of the entry, answered "nothing".
        ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_CREDIT_CHECK, 1));
        driver_.step(5);
    }
    void logIn() {
        ASSERT_TRUE(lobbytest::logInAnn(driver_, scenes_, config_, player_, servers_->loginPort()));
        auto& handlers = *Singleton<cAutoFun>::mSingleton;
        handlers.clear();
        player_.setPassword("pw-ann");
    }

    hostkit::Node* overlay() const {
        return driver_.scene()->childByTag(LoadingLayer::kLoadingTag);
    }
    std::string goldShown() const {
        auto* t = dynamic_cast<hostkit::BitmapText*>(home()->getPanel()->findByName("youxibishu"));
        return t ? t->text() : "<none>";
    }
    std::string storedGold() {
        Levels* user = player_.getLevel("userdb", "userdb");
        return user ? user->getStrValue("Gold") : "<none>";
    }
    // The bound player's recharge button, the product, WeChat's "paid", the check 2 s later and
    // its answer handled.
    void buyAndPay(int goods, const char* logged) {
        GameShop* shop = dynamic_cast<GameShop*>(home()->childByTag(GameShop::kTag));
        if (shop == nullptr) {
            tap(home()->getHeadFrame()->childByName("youxibi")->childByName("chongzhi1"));
            driver_.step(30);
            shop = dynamic_cast<GameShop*>(home()->childByTag(GameShop::kTag));
        }
        ASSERT_NE(shop, nullptr) << "the recharge button of a bound player opens the shop";
        const size_t orders = pay_.requests().size();
        const size_t checks = servers_->receivedCount(kLoginServer, MSG_PAY_CHECK);
        tap(shop->getPanel()->findByName(std::to_string(goods)));
        ASSERT_TRUE(pay_.waitForRequests("/wxpayRequst", orders + 1));
        ASSERT_TRUE(hktest::stepUntil(
            driver_, [] { return hostkit::HttpClient::getInstance()->pendingCount() == 0; }));
        EXPECT_EQ(pay_.requests().back().body, "traceid=ann&goods=" + std::to_string(goods));
        const size_t waits = hostkit::Clock::get().waitsBegun();
        Java_org_hostkit_cpp_CommonNative_responsePayWXCode(&hostkit::JavaBridge::get(), nullptr,
                                                            0);
        hostkit::Clock::get().awaitWaitsBegun(waits + 1);
        driver_.advanceClock(2.0);
        ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PAY_CHECK, checks + 1));
        ASSERT_TRUE(driver_.pumpUntil([&] {
            for (const std::string& line : driver_.log())
                if (line.find(logged) != std::string::npos)
                    return true;
            return false;
        }));
        hostkit::clearLog();
        EXPECT_EQ(overlay(), nullptr);
        ASSERT_TRUE(driver_.pumpUntil([&] { return config_.payConfirmationsRunning() == 0; }));
    }

    hktest::ServiceScope services_;
    hktest::HttpTestServer pay_;
    cIndexManger index_;
    LevelManage configScript_;
};

TEST_F(LobbyPurchaseE2E, APurchaseFromTheHomePanelThroughEachPaymentResult) {
    ASSERT_EQ(goldShown(), "1000");

    // Paid: the server credits 60 and the panel shows it.
    ASSERT_TRUE(servers_->creditPending("ann", 60));
    buyAndPay(3, "充值成功...");
    EXPECT_EQ(goldShown(), "1060");
    EXPECT_EQ(storedGold(), "1060");
    EXPECT_EQ(promptText(), "<none>");

    // Nothing came in: the "NO_15" prompt, the gold as it was.
    buyAndPay(4, "没有充值...");
    EXPECT_EQ(promptText(), db_.getText2("NO_15", "Text_China"));
    EXPECT_EQ(goldShown(), "1060");
    if (hostkit::Node* prompt = driver_.scene()->childByTag(GamePromptLayer::kPromptTag))
        prompt->removeFromParent();

    // The check failed on the server.
    Hook failed;
    failed.action = HookAction::Replace;
    failed.replies = {localserver::Packet{"ann", MSG_PAY_CHECK_FAILED, localserver::kNoBody, ""}};
    servers_->setHook(kLoginServer, MSG_PAY_CHECK, failed);
    buyAndPay(6, "充值失败.我被T拉....");
    EXPECT_EQ(promptText(), "<none>");
    EXPECT_EQ(goldShown(), "1060");
    EXPECT_EQ(storedGold(), "1060");
    EXPECT_NE(home(), nullptr);
}

} // namespace
