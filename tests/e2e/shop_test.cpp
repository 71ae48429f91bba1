// The shop and the invitation-code dialog on the game scene against the stand-in servers and a
// loopback pay server, tapped the way a player taps them: the code typed, erased and sent, each
// answer of the server (bound, no referrer, not allowed, failed, a broken body, an answer after
// the dialog has closed), the shop's bonus badges, and a purchase through every outcome of the
// pay server and of WeChat's payment.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GameShop.h"
#include "CommonUIFile/InviteCodeInput.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/PayWidget.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/EventControllerDispatcher.h"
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
#include "hostkit/scene/Director.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/LobbyLogin.h"
#include "support/RoomFixture.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays the invitation-code dialog, the shop and a purchase by taps and frames, then compares the
// player store, the dispatched events, the log and what the servers received. The fixture logs Ann
// in, enters the game scene and listens for two events, whose names and values collect in order in
// events_. Bindings travel to the login server, orders go to the loopback pay server over HTTP,
// and WeChat's result is injected by calling the native callback directly. Answers arrive
// asynchronously, so a test first waits for the server to receive a message and then runs frames
// until its answer has been handled.
const char kOrder[] =
    R"({"retcode":"ok","prepayid":"wx7","noncestr":"N1","timestamp":"1500000000","sign":"S1"})";
// The Java call expected for kOrder, with prepayid, noncestr, timestamp and sign as its four
// arguments in that order. The whole recorded call is compared, so a change to kOrder's values has
// to be made here too.
const char kPaid[] = "requestPay(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/"
                     "lang/String;)V \"wx7\" \"N1\" \"1500000000\" \"S1\"";
// Bob's user id is the code that binds Ann.
const char kBobsCode[] = "123456";

class ShopE2E : public e2etest::ServerFixture {
protected:
    void SetUp() override {
        // pay_ is a member and exists before SetUp runs, so its address can be written into the
        // configuration ahead of the login and the scene.
        ASSERT_NO_FATAL_FAILURE(preparePurchases(configScript_, pay_.url("/wxpayRequst")));

        ASSERT_NO_FATAL_FAILURE(startServers());
        // The 5 is the number of cards Ann holds at the start. The tests count from it: 5 after a
        // refusal, 8 after a gift of 3.
        servers_->addAccount(e2etest::accountOf("ann", 5, 1000));
        localserver::AccountInfo bob = e2etest::accountOf("bob", 5, 1000);
        bob.userId = kBobsCode;
        servers_->addAccount(bob);
        logIn();
        enterGameScene();
        ASSERT_NE(hall(), nullptr);
        // Registered after the login and the scene change, so events sent during those steps do
        // not end up in events_.
        for (const char* name : {"ADD_USER_MONEY_EVENT", "BIND_PAY"}) {
            const std::string event = name;
            // The name is captured by copy because event is a local of the loop body and the
            // listener outlives it. An entry reads like "ADD_USER_MONEY_EVENT 8".
            tokens_.push_back(bus().AddEventListener(event, [this, event](hostkit::Value v) {
                events_.push_back(event + " " + std::to_string(v.asInt()));
            }));
        }
    }
    // The listeners hold a pointer to this fixture while the dispatcher is a singleton, so they
    // are removed before the fixture goes away.
    void TearDown() override {
        for (const EventArg& t : tokens_)
            bus().RemoveEventListener(t.name, t.type, t.index);
        ServerFixture::TearDown();
    }
    static EventControllerDispatcher& bus() {
        return *Singleton<EventControllerDispatcher>::mSingleton;
    }
    static PayIAP& pay() { return *Singleton<PayIAP>::mSingleton; }

    // The login answer's player store and the game-server table, as the login chain leaves them.
    void logIn() {
        ASSERT_TRUE(lobbytest::logInAnn(driver_, scenes_, config_, player_, servers_->loginPort()));
        player_.setPassword("pw-ann");
    }

    std::string store(const char* table, const char* key) const {
        Levels* group = player_.getLevel(table, table);
        return group ? group->getStrValue(key) : "<none>";
    }

    // The dialog as the home panel's recharge button opens it for an unbound player.
    InviteCodeInput* openInvite() {
        // The hall holds the dialog under kTag and the caller gets a plain pointer. Once the
        // dialog has closed, tests look it up by tag instead of using that pointer.
        auto* dialog = InviteCodeInput::create();
        hall()->add(dialog, 0, InviteCodeInput::kTag);
        driver_.step();
        return dialog;
    }
    GameShop* openShop() {
        auto* shop = GameShop::create();
        hall()->add(shop, 0, GameShop::kTag);
        driver_.step(30); // the opening animation
        return shop;
    }
    // One tap per character, since the digit keys are named by their digit: "129" makes three
    // taps. Keys with longer names, such as "shanchu", have to be tapped directly.
    void type(InviteCodeInput* dialog, const std::string& keys) {
        for (char k : keys)
            tap(dialog->getKeypad(), std::string(1, k));
    }
    // Picks the invitation messages out of the login server's traffic in order of arrival and
    // formats them as sender and code, for example "ann:123456".
    std::vector<std::string> bindingsSent() const {
        std::vector<std::string> out;
        for (const auto& r : servers_->received()) {
            if (r.server != kLoginServer || r.packet.id != MSG_INVITE_CODE)
                continue;
            // A fresh record for each message, so a field missing from one body cannot be filled
            // by the message before it.
            Levels fields;
            fields.setBuffer(r.packet.body.c_str(), BUFFER_TEXT);
            out.push_back(r.packet.name + ":" + fields.getStrValue("binding"));
        }
        return out;
    }
    // OK, then frames until the server's answer has been handled.
    void sendAndAwait(InviteCodeInput* dialog, int answers) {
        // The answers argument is the running total of invitation messages the login server has
        // received, not the number for this call: the second send of a test passes 2.
        tap(dialog->getKeypad(), "queding");
        ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_INVITE_CODE, answers));
        // Receipt by the server is not enough, because the answer still has to come back and be
        // dispatched by a frame. The wait ends when the handler has logged at least one line more
        // than at the last call.
        ASSERT_TRUE(driver_.pumpUntil([&] { return handled_ + 1 <= handledCount(); }));
        handled_ = handledCount();
    }
    // Log lines the answer handler writes, one per answer.
    size_t handledCount() const {
        // The marks are the handler's own log texts for success, unknown referrer, failure and
        // refusal, matched as substrings. If that wording changes in the handler, the waits built
        // on this count no longer end in success.
        size_t n = 0;
        for (const std::string& line : hostkit::logLines())
            for (const char* mark : {"绑定玩家成功...", "没有这个推荐人可绑定.....",
                                     "绑定失败.我被T拉....", "不允许绑定推荐人"})
                if (line.find(mark) != std::string::npos)
                    ++n;
        return n;
    }
    hostkit::Node* overlay() const {
        return driver_.scene()->childByTag(LoadingLayer::kLoadingTag);
    }
    // Taps the product and waits for the pay server's reply to be handled.
    void buy(GameShop* shop, int goods) {
        // Counted before the tap, as the pay server keeps earlier requests. With three already
        // made, the wait below is for the fourth.
        const size_t before = pay_.requests().size();
        hostkit::Node* product = shop->getPanel()->findByName(std::to_string(goods));
        ASSERT_NE(product, nullptr);
        // Checked before the next frame, which may already bring the reply.
        driver_.tap(hktest::FrameDriver::centreOf(product));
        EXPECT_NE(overlay(), nullptr) << "the overlay shows while the order is prepared";
        ASSERT_TRUE(pay_.waitForRequests("/wxpayRequst", before + 1));
        // The pay server has the request at this point, but the client may not have its reply yet.
        // Frames run until no request is pending, so callers can check the outcome at once.
        ASSERT_TRUE(hktest::stepUntil(
            driver_, [] { return hostkit::HttpClient::getInstance()->pendingCount() == 0; }));
    }

    hktest::ServiceScope services_;
    hktest::HttpTestServer pay_;
    cIndexManger index_;
    LevelManage configScript_;
    std::vector<EventArg> tokens_;
    std::vector<std::string> events_;
    // The number of handler log lines sendAndAwait has already consumed. Tests that send without
    // that helper compare handledCount() with 1 themselves.
    size_t handled_ = 0;
};

TEST_F(ShopE2E, TheTypedCodeBindsThePlayerAndOpensTheShopWithTheGift) {
    ASSERT_EQ(store("playerdb", "binding"), "0");
    InviteCodeInput* dialog = openInvite();
    EXPECT_EQ(digitsShown(dialog), "______");
    // An empty code is not sent.
    tap(dialog->getKeypad(), "queding");
    // Three digits, one erased, then the rest; the seventh is ignored.
    type(dialog, "129");
    // Erasing takes the last digit, so "129" becomes "12". Typing 34567 then fills the four free
    // places with 3456 and the 7 is dropped.
    tap(dialog->getKeypad(), "shanchu");
    EXPECT_EQ(digitsShown(dialog), "12____");
    type(dialog, "34567");
    EXPECT_EQ(dialog->getCode(), kBobsCode);
    EXPECT_EQ(digitsShown(dialog), "123456");

    sendAndAwait(dialog, 1);
    // A single entry also proves that OK on the empty code sent nothing.
    EXPECT_EQ(bindingsSent(), (std::vector<std::string>{"ann:123456"}));
    EXPECT_EQ(store("playerdb", "binding"), "1");
    // "GiveCard" 3 of the pack on the 5 held.
    EXPECT_EQ(store("userdb", "Card"), "8");
    // The binding event comes before the card event, and the card event carries the new total, 5 +
    // 3 = 8, rather than the gift.
    EXPECT_EQ(events_, (std::vector<std::string>{"BIND_PAY 0", "ADD_USER_MONEY_EVENT 8"}));
    // The server stores the referrer's code itself, while the client's "binding" field is just a 0
    // or 1 flag.
    EXPECT_EQ(servers_->account("ann")->binding, kBobsCode);
    // The shop opens inside the dialog, whose own layout hides.
    EXPECT_EQ(hall()->childByTag(InviteCodeInput::kTag), dialog);
    EXPECT_FALSE(dialog->getLayout()->isVisible());
    auto* shop = dynamic_cast<GameShop*>(dialog->childByTag(GameShop::kTag));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isVisible());
    tap(shop->getPanel(), "guanbi");
    EXPECT_EQ(dialog->childByTag(GameShop::kTag), nullptr);
}

TEST_F(ShopE2E, ARefusedCodeToastsAndStaysForCorrection) {
    InviteCodeInput* dialog = openInvite();
    type(dialog, "999");
    sendAndAwait(dialog, 1);
    EXPECT_EQ(toastOn(dialog), text("NO_13"));
    EXPECT_EQ(dialog->getCode(), "999");
    EXPECT_TRUE(dialog->getLayout()->isVisible());
    // Without this pause the next toastOn could still find the first refusal's toast.
    driver_.advance(5.0); // the toast goes

    // Ann's own user id may not be bound.
    tap(dialog->getKeypad(), "qingkong");
    EXPECT_EQ(digitsShown(dialog), "______");
    type(dialog, store("userdb", "Id"));
    sendAndAwait(dialog, 2);
    EXPECT_EQ(toastOn(dialog), text("NO_21"));
    // Checked after both refusals: neither the flag nor the cards moved, no event went out and no
    // shop opened.
    EXPECT_EQ(store("playerdb", "binding"), "0");
    EXPECT_EQ(store("userdb", "Card"), "5");
    EXPECT_THAT(events_, IsEmpty());
    EXPECT_EQ(dialog->childByTag(GameShop::kTag), nullptr);
}

TEST_F(ShopE2E, AFailedBindingCountsAsBoundWithoutGift) {
    Hook failed;
    // Replace makes the login server send the prepared packet instead of its own answer. The code
    // typed below is a valid one, so the failure comes from the hook alone.
    failed.action = HookAction::Replace;
    localserver::Packet answer;
    answer.name = "ann";
    answer.id = MSG_INVITE_CODE_FAILED;
    failed.replies = {answer};
    servers_->setHook(kLoginServer, MSG_INVITE_CODE, failed);
    InviteCodeInput* dialog = openInvite();
    type(dialog, kBobsCode);
    sendAndAwait(dialog, 1);
    // A failed answer still sets the flag and opens the shop, but it adds no cards and sends
    // neither event.
    EXPECT_EQ(store("playerdb", "binding"), "1");
    EXPECT_EQ(store("userdb", "Card"), "5");
    EXPECT_THAT(events_, IsEmpty());
    EXPECT_FALSE(dialog->getLayout()->isVisible());
    EXPECT_NE(dialog->childByTag(GameShop::kTag), nullptr);
}

TEST_F(ShopE2E, AnAnswerAfterTheDialogClosedStillBindsThePlayer) {
    Hook slow;
    slow.delay = 1000000; // one second on the manual clock
    servers_->setHook(kLoginServer, MSG_INVITE_CODE, slow);
    InviteCodeInput* dialog = openInvite();
    type(dialog, kBobsCode);
    // Taken before the code is sent, so that the server's delayed answer shows up as one more wait
    // on the manual clock.
    const size_t waits = hostkit::Clock::get().waitsBegun();
    tap(dialog->getKeypad(), "queding");
    tap(dialog->getKeypad(), "guanbi");
    // Frames for the close to take effect while the answer is still held back. From here on the
    // dialog pointer is not used.
    driver_.step(2);
    EXPECT_EQ(hall()->childByTag(InviteCodeInput::kTag), nullptr);
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_INVITE_CODE, 1));
    // The clock may move only after the server has begun its delay. Advanced earlier, the second
    // would pass before the wait began and the answer would stay held.
    hostkit::Clock::get().awaitWaitsBegun(waits + 1);
    driver_.advanceClock(1.0);
    ASSERT_TRUE(driver_.pumpUntil([&] { return handledCount() == 1; }));
    // The handler works on the player store and the event bus, so the binding and the gift do not
    // depend on an open dialog.
    EXPECT_EQ(store("playerdb", "binding"), "1");
    EXPECT_EQ(store("userdb", "Card"), "8");
    EXPECT_EQ(events_, (std::vector<std::string>{"BIND_PAY 0", "ADD_USER_MONEY_EVENT 8"}));
}

TEST_F(ShopE2E, AnAnswerWhoseBodyDoesNotParseChangesNothing) {
    openInvite();
    // The handlers are called directly, without the socket, so their return value can be checked:
    // -1 for a body that cannot be read, 1 for an answer that was handled.
    auto& handlers = *Singleton<cAutoFun>::mSingleton;
    for (int id : {MSG_INVITE_CODE_OK, MSG_INVITE_CODE_UNKNOWN, MSG_INVITE_CODE_FAILED,
                   MSG_INVITE_CODE_REFUSED}) {
        // A body announced and not there; then one that is not record text.
        std::unique_ptr<sMap> missing(roomtest::received(id, 3, "", false));
        EXPECT_EQ(handlers.exec(id, missing.get()), -1) << id;
        std::unique_ptr<sMap> garbled(roomtest::received(id, 3, "binding"));
        EXPECT_EQ(handlers.exec(id, garbled.get()), -1) << id;
    }
    // Even the success message left everything as it was, so an unreadable body is rejected before
    // any change is made.
    EXPECT_EQ(store("playerdb", "binding"), "0");
    EXPECT_EQ(store("userdb", "Card"), "5");
    EXPECT_THAT(events_, IsEmpty());
    // A header-only answer is handled.
    std::unique_ptr<sMap> bound(roomtest::received(MSG_INVITE_CODE_OK, 0, ""));
    EXPECT_EQ(handlers.exec(MSG_INVITE_CODE_OK, bound.get()), 1);
    EXPECT_EQ(store("playerdb", "binding"), "1");
}

TEST_F(ShopE2E, AMissingGiftSettingGivesNothing) {
    // Removed from the loaded configuration after the login, so the binding itself succeeds and
    // just the gift lookup finds nothing.
    db_.getHttpUpAutoSpript("config")->getLevels("config")->delnode("GiveCard");
    InviteCodeInput* dialog = openInvite();
    type(dialog, kBobsCode);
    sendAndAwait(dialog, 1);
    EXPECT_EQ(store("playerdb", "binding"), "1");
    EXPECT_EQ(store("userdb", "Card"), "5");
    // The card event is still sent, with the unchanged total of 5 + 0 = 5.
    EXPECT_EQ(events_, (std::vector<std::string>{"BIND_PAY 0", "ADD_USER_MONEY_EVENT 5"}));
}

TEST_F(ShopE2E, TheReviewCodeIsSentOnlyWhenOneIsConfigured) {
    InviteCodeInput* dialog = openInvite();
    ASSERT_EQ(InviteCodeInput::getAuditCode(), "");
    dialog->addForAudit();
    InviteCodeInput::setAuditCode(kBobsCode);
    dialog->addForAudit();
    // The code is static and would carry over to later tests. It is put back before the waits,
    // because a failed ASSERT there would leave the test early.
    InviteCodeInput::setAuditCode("");
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_INVITE_CODE, 1));
    ASSERT_TRUE(driver_.pumpUntil([&] { return handledCount() == 1; }));
    // Two calls but one entry: the call made before a code was set sent nothing.
    EXPECT_EQ(bindingsSent(), (std::vector<std::string>{"ann:123456"}));
}

TEST_F(ShopE2E, BadgesShowTheConfiguredBonus) {
    // The pack: 0, 10, 20, 50, 99 and 100; the third is taken out.
    db_.getHttpUpAutoSpript("config")->getLevels("Zuan")->delnode("zuan3");
    GameShop* shop = openShop();
    // The shift is how far the text sits left of x = 50: two-digit bonuses are at 40, the
    // three-digit "100" stays at 50. Product 1 with a bonus of 0 and product 3 with no setting
    // both hide their badge.
    const struct {
        int goods;
        bool shown;
        const char* text;
        float shift;
    } cases[] = {{1, false, "", 0},   {2, true, "10", 10}, {3, false, "", 0},
                 {4, true, "50", 10}, {5, true, "99", 10}, {6, true, "100", 0}};
    for (const auto& c : cases) {
        hostkit::Node* product = shop->getPanel()->findByName(std::to_string(c.goods));
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->tag(), c.goods);
        hostkit::Node* badge = product->childByName("zeng");
        auto* bonus = dynamic_cast<hostkit::AtlasText*>(badge->childByName("text"));
        EXPECT_EQ(badge->isVisible(), c.shown) << c.goods;
        if (c.shown) {
            EXPECT_EQ(bonus->text(), c.text);
            EXPECT_FLOAT_EQ(bonus->position().x, 50.0f - c.shift) << c.goods;
        }
    }
}

TEST_F(ShopE2E, APurchaseThroughEachOutcomeOfThePayServerAndOfWeChat) {
    GameShop* shop = openShop();
    // The pay server refuses, fails, or answers what is not an order: nothing is paid.
    const struct {
        // The 500 reply carries a valid order, which shows that the status counts and not just the
        // body.
        int status;
        const char* body;
    } refused[] = {{200, R"({"retcode":"fail"})"}, {500, kOrder}, {200, "<html>busy</html>"}};
    for (const auto& r : refused) {
        pay_.answer("/wxpayRequst", r.status, r.body);
        buy(shop, 2);
        EXPECT_THAT(hktest::javaCalls(), IsEmpty()) << r.body;
        EXPECT_EQ(overlay(), nullptr) << r.body;
    }

    // A prepared order goes to WeChat; a cancelled or failed payment only takes the overlay.
    pay_.answer("/wxpayRequst", 200, kOrder);
    for (int code : {-2, -1}) {
        // Earlier calls are dropped so that ElementsAre sees this purchase's call alone.
        hostkit::JavaBridge::get().clearCalls();
        buy(shop, 4);
        EXPECT_THAT(hktest::javaCalls(), ElementsAre(kPaid));
        EXPECT_NE(overlay(), nullptr) << "waits for WeChat's result";
        // Stands for the Java side reporting WeChat's result: 0 is paid, -1 an error, -2 cancelled
        // by the user.
        Java_org_hostkit_cpp_CommonNative_responsePayWXCode(&hostkit::JavaBridge::get(), nullptr,
                                                            code);
        EXPECT_EQ(overlay(), nullptr) << code;
        EXPECT_EQ(config_.payConfirmationsRunning(), 0u) << code;
    }
    // A find result of 0 means the body starts with this text. The loop covers the refused orders
    // as well as the cancelled and failed ones.
    for (const auto& request : pay_.requests())
        EXPECT_EQ(request.body.find("traceid=ann&goods="), 0u) << request.body;
    EXPECT_EQ(pay_.requests().back().body, "traceid=ann&goods=4");

    // A paid order: the payment check goes to the server 2 s later, named by the player id.
    hostkit::JavaBridge::get().clearCalls();
    buy(shop, 6);
    EXPECT_EQ(pay_.requests().back().body, "traceid=ann&goods=6");
    // Taken after the purchase and before the result, so the next wait to begin is the payment
    // check's 2 s delay.
    const size_t waits = hostkit::Clock::get().waitsBegun();
    Java_org_hostkit_cpp_CommonNative_responsePayWXCode(&hostkit::JavaBridge::get(), nullptr, 0);
    hostkit::Clock::get().awaitWaitsBegun(waits + 1);
    // The delay has begun but the clock has not moved, so a check received here would have been
    // sent too early.
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_PAY_CHECK), 0u);
    driver_.advanceClock(2.0);
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PAY_CHECK, 1));
    std::vector<std::string> names;
    for (const auto& r : servers_->received())
        if (r.packet.id == MSG_PAY_CHECK)
            names.push_back(r.packet.name);
    EXPECT_EQ(names, (std::vector<std::string>{store("userdb", "Id")}));
    // The confirmation has to finish before the test ends, so that teardown does not meet one
    // still running.
    ASSERT_TRUE(driver_.pumpUntil([&] { return config_.payConfirmationsRunning() == 0; }));
}

TEST_F(ShopE2E, ThePayMethodDialogShowsItselfOverEverythingAndCloses) {
    // Creating the dialog is enough to show it: it attaches itself to the running scene, so the
    // test adds it nowhere.
    auto* dialog = hostkit::create<PayWidget>();
    ASSERT_NE(dialog, nullptr);
    hostkit::Scene* scene = driver_.scene();
    EXPECT_EQ(dialog->parent(), scene);
    EXPECT_EQ(dialog->localZ(), PayWidget::kZOrder);
    EXPECT_FALSE(dialog->findByName("zhifubao")->isVisible());
    driver_.step();
    tap(dialog, "guanbi");
    driver_.step();
    // The closed dialog may already be destroyed, so its pointer is only compared with the scene's
    // children and not followed.
    EXPECT_EQ(std::count(scene->children().begin(), scene->children().end(), dialog), 0);
    // Touching beside the choices closes it too.
    auto* again = hostkit::create<PayWidget>();
    ASSERT_NE(again, nullptr);
    driver_.step();
    driver_.tap(hostkit::Point(5, 5));
    driver_.step();
    EXPECT_EQ(std::count(scene->children().begin(), scene->children().end(), again), 0);
}

} // namespace
