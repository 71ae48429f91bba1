// The home panel on the game scene against the stand-in servers, tapped the way a player taps
// it: the player's name, id, room cards and gold, the notice, the pending-credit check on entry
// and the payment answers, the avatar download (a good account, an unsafe one, an address that
// is not http), logout, the hidden join dialog of a held room, and the dialogs it opens.

#include "Basic/sLevelManage.h"
#include "Basic/tool.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CreateRoomLayer.h"
#include "CommonUIFile/GameHelp.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/GameRecord.h"
#include "CommonUIFile/GameShop.h"
#include "CommonUIFile/InviteCodeInput.h"
#include "CommonUIFile/JoinGameLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ModeSelectLayer.h"
#include "CommonUIFile/PayWidget.h"
#include "CommonUIFile/SetLayer.h"
#include "CommonUIFile/UserInfoLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/XMessagebox.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "ServerFixture.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/LobbyLogin.h"
#include "support/RecordFixture.h"
#include "support/RoomFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using e2etest::pngOf;
using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;

class HomePanelE2E : public e2etest::ServerFixture {
protected:
    // The stand-in servers with ann, logged in on the login server as the login chain leaves
    // her; `head` is her avatar address ("" for the test's HTTP server's /ann.png).
    void start(const std::string& binding = "0", int pendingCredit = 0,
               const std::string& head = "") {
        ASSERT_NO_FATAL_FAILURE(prepare());
        ASSERT_NO_FATAL_FAILURE(startServers());
        localserver::AccountInfo info = e2etest::accountOf("ann", 12, 340);
        info.nickname = "Annabelle#7";
        info.binding = binding;
        info.pendingCredit = pendingCredit;
        servers_->addAccount(info);
        http_.answer("/ann.png", 200, pngOf(40, 40), "image/png");
        logIn();
        player_.setHeadUrl(head.empty() ? http_.url("/ann.png") : head);
    }
    void logIn() {
        ASSERT_TRUE(lobbytest::logInAnn(driver_, scenes_, config_, player_, servers_->loginPort()));
        auto& handlers = *Singleton<cAutoFun>::mSingleton;
        handlers.clear();
    }

    std::string shown(const char* name) const {
        hostkit::Node* n = home()->getPanel()->findByName(name);
        if (auto* t = dynamic_cast<hostkit::Text*>(n))
            return t->text();
        if (auto* b = dynamic_cast<hostkit::BitmapText*>(n))
            return b->text();
        return "<none>";
    }
    std::string storedGold() {
        Levels* user = player_.getLevel("userdb", "userdb");
        return user ? user->getStrValue("Gold") : "<none>";
    }
    hostkit::Node* coinButton(const char* name) const {
        return home()->getHeadFrame()->childByName("youxibi")->childByName(name);
    }
    void tapPanel(const char* name) { tap(home()->getPanel()->findByName(name)); }
    void tapMenu(const char* name) {
        tapPanel("caidan");
        tap(home()->getMenu()->findByName(name));
    }
    // The payment check as the pay-confirmation thread sends it, and its answer handled.
    void payCheck(int answerId) {
        const size_t before = servers_->receivedCount(kLoginServer, MSG_PAY_CHECK);
        bool handled = false;
        hostkit::clearLog();
        ASSERT_EQ(config_.Sends(MSG_PAY_CHECK, player_.getUserId()), 1);
        ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PAY_CHECK, before + 1));
        ASSERT_TRUE(driver_.pumpUntil([&] {
            for (const std::string& line : driver_.log())
                handled = handled ||
                          line.find(answerId == MSG_PAY_CHECK_CREDITED ? "充值成功" : "没有充值") !=
                              std::string::npos;
            return handled;
        }));
        hostkit::clearLog();
    }
    // A packet from the login server to ann, handled by the panel.
    void push(int id, int bodyType, const std::string& body) {
        const size_t logged = driver_.log().size();
        ASSERT_TRUE(
            servers_->push(kLoginServer, "ann", localserver::Packet{"srv", id, bodyType, body}));
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.log().size() > logged; }));
    }
    bool avatarShown(const std::string& path) const {
        auto* sprite =
            dynamic_cast<hostkit::Sprite*>(home()->getHeadFrame()->childByName("Sprite"));
        return sprite && sprite->pictureName() == path;
    }

    hktest::HttpTestServer http_;
};

TEST_F(HomePanelE2E, ShowsThePlayerTheNoticeAndTheUnboundButton) {
    start();
    enterHall();
    // The hall's first ping comes at 10 s; when its answer lands on the manual clock depends on
    // the server thread, and a slow band would reopen the hall under this test's feet.
    config_.setPingSuspended(true);
    UserInfoLayer* panel = home();
    EXPECT_EQ(panel->tag(), HallLayer::kHomePanelTag);
    EXPECT_EQ(shown("mingcheng"), tool::getReallyString(player_.getPid()));
    EXPECT_EQ(shown("playerUid"), player_.getUserId());
    EXPECT_EQ(shown("fangkashu"), "12");
    EXPECT_EQ(shown("youxibishu"), "340");
    EXPECT_EQ(storedGold(), "340");
    // Unbound: the invitation-code button, and no pending-credit check.
    EXPECT_FALSE(coinButton("chongzhi")->isVisible());
    EXPECT_FALSE(coinButton("chongzhi1")->isVisible());
    EXPECT_TRUE(coinButton("chongzhi2")->isVisible());
    EXPECT_FALSE(panel->getMenu()->isVisible());
    // The notice runs in a clip on "gonggao", from the right edge leftwards.
    auto* notice = dynamic_cast<hostkit::Label*>(panel->getNoticeLabel());
    ASSERT_NE(notice, nullptr);
    LevelManage manifest;
    ASSERT_TRUE(manifest.loadScript2("Server.ini", false));
    ASSERT_NE(manifest.getLevels("Notice"), nullptr);
    EXPECT_EQ(notice->text(), manifest.getLevels("Notice")->getStrValue("text"));
    const float startX = notice->position().x;
    EXPECT_GT(startX, 0);
    driver_.advance(6.0);
    EXPECT_LT(notice->position().x, startX);
    driver_.advance(5.5);
    EXPECT_FLOAT_EQ(notice->position().x, startX) << "back at the start after 11 s";
    // "BIND_PAY": the bound button.
    Singleton<EventControllerDispatcher>::mSingleton->TriggerEvent("BIND_PAY", hostkit::Value(0));
    EXPECT_TRUE(coinButton("chongzhi1")->isVisible());
    EXPECT_FALSE(coinButton("chongzhi2")->isVisible());
    // Room cards follow the bus.
    Singleton<EventControllerDispatcher>::mSingleton->TriggerEvent("ADD_USER_MONEY_EVENT",
                                                                   hostkit::Value(15));
    EXPECT_EQ(shown("fangkashu"), "15");
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREDIT_CHECK), 0u);
}

TEST_F(HomePanelE2E, ABoundPlayerCollectsPendingCreditOncePerEntry) {
    start("778899", 30);
    enterHall();
    EXPECT_TRUE(coinButton("chongzhi1")->isVisible());
    EXPECT_FALSE(coinButton("chongzhi2")->isVisible());
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_CREDIT_CHECK, 1));
    ASSERT_TRUE(driver_.pumpUntil([&] { return shown("youxibishu") == "370"; }));
    EXPECT_EQ(storedGold(), "370");
    const auto checks = servers_->received();
    const auto it = std::find_if(checks.begin(), checks.end(),
                                 [](const auto& r) { return r.packet.id == MSG_CREDIT_CHECK; });
    ASSERT_NE(it, checks.end());
    EXPECT_EQ(it->packet.name, "ann");
    // A second entry asks again; nothing is pending now.
    game()->CloseHallLayer();
    game()->OpenHallLayer();
    driver_.step();
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_CREDIT_CHECK, 2));
    ASSERT_TRUE(driver_.pumpUntil([&] {
        for (const std::string& line : driver_.log())
            if (line.find("没有充值不需要刷新") != std::string::npos)
                return true;
        return false;
    }));
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREDIT_CHECK), 2u);
    EXPECT_EQ(shown("youxibishu"), "370");
}

TEST_F(HomePanelE2E, PaymentAnswersOfEachKind) {
    start();
    enterHall();
    // Credited in the hall: the panel and the store.
    ASSERT_TRUE(servers_->creditPending("ann", 25));
    LoadingLayer::createLoading(driver_.scene(), "", "loading.png");
    payCheck(MSG_PAY_CHECK_CREDITED);
    EXPECT_EQ(shown("youxibishu"), "365");
    EXPECT_EQ(storedGold(), "365");
    EXPECT_FALSE(loadingShown());
    // Credited at a table: only the store, the panel shows it at the next entry.
    player_.setInGame(true);
    ASSERT_TRUE(servers_->creditPending("ann", 5));
    payCheck(MSG_PAY_CHECK_CREDITED);
    EXPECT_EQ(shown("youxibishu"), "365");
    EXPECT_EQ(storedGold(), "370");
    player_.setInGame(false);
    // Nothing credited after a shop payment: "NO_15".
    LoadingLayer::createLoading(driver_.scene(), "", "loading.png");
    payCheck(MSG_PAY_CHECK_NONE);
    EXPECT_EQ(promptText(), text("NO_15"));
    EXPECT_FALSE(loadingShown());
    driver_.scene()->removeByTag(GamePromptLayer::kPromptTag);
    // After the phone call-back's check: silent once, then "NO_15" again.
    config_.setSilentCheck(true);
    payCheck(MSG_PAY_CHECK_NONE);
    EXPECT_EQ(promptText(), "<none>");
    EXPECT_FALSE(config_.isSilentCheck());
    payCheck(MSG_PAY_CHECK_NONE);
    EXPECT_EQ(promptText(), text("NO_15"));
    driver_.scene()->removeByTag(GamePromptLayer::kPromptTag);
    // A failed check and credit answers without a usable "recharge" change nothing.
    LoadingLayer::createLoading(driver_.scene(), "", "loading.png");
    push(MSG_PAY_CHECK_FAILED, localserver::kNoBody, "");
    EXPECT_FALSE(loadingShown());
    push(MSG_PAY_CHECK_CREDITED, localserver::kNoBody, "");
    push(MSG_PAY_CHECK_CREDITED, localserver::kFieldsBody,
         localserver::fieldsText({{"other", "1"}}));
    push(MSG_CREDIT_CHECK_CREDITED, localserver::kFieldsBody,
         localserver::fieldsText({{"recharge", "12abc"}}));
    push(MSG_CREDIT_CHECK_FAILED, localserver::kNoBody, "");
    EXPECT_EQ(shown("youxibishu"), "365");
    EXPECT_EQ(storedGold(), "370");
    push(MSG_CREDIT_CHECK_CREDITED, localserver::kFieldsBody,
         localserver::fieldsText({{"recharge", "30"}}));
    EXPECT_EQ(shown("youxibishu"), "400");
    EXPECT_EQ(driver_.scene(), game()) << "still in the hall";

    // The table replaced the hall: the answers still reach the store, without a panel.
    game()->CloseHallLayer();
    driver_.step();
    ASSERT_EQ(game()->getHallLayer(), nullptr);
    player_.setInGame(true);
    ASSERT_TRUE(servers_->creditPending("ann", 7));
    payCheck(MSG_PAY_CHECK_CREDITED);
    EXPECT_EQ(storedGold(), "407");
    push(MSG_CREDIT_CHECK_CREDITED, localserver::kFieldsBody,
         localserver::fieldsText({{"recharge", "3"}}));
    EXPECT_EQ(storedGold(), "410");
}

// The link's logic thread drops what does not parse, so the announced-but-missing body is
// handed to the handlers as the pump would.
TEST_F(HomePanelE2E, AnAnswerWhoseBodyDoesNotParseSendsThePlayerToLogin) {
    start();
    enterHall();
    auto& handlers = *Singleton<cAutoFun>::mSingleton;
    for (int id : {MSG_PAY_CHECK_CREDITED, MSG_PAY_CHECK_NONE, MSG_PAY_CHECK_FAILED,
                   MSG_CREDIT_CHECK_CREDITED, MSG_CREDIT_CHECK_NONE, MSG_CREDIT_CHECK_FAILED}) {
        SCOPED_TRACE(id);
        std::unique_ptr<sMap> broken(roomtest::received(id, 3, "recharge,5", false));
        EXPECT_EQ(handlers.exec(id, broken.get()), -1);
        std::unique_ptr<sMap> empty(roomtest::received(id, 0, ""));
        EXPECT_EQ(handlers.exec(id, empty.get()), 1);
    }
    EXPECT_EQ(shown("youxibishu"), "340");
    EXPECT_EQ(storedGold(), "340");
}

TEST_F(HomePanelE2E, TheAvatarIsDownloadedIntoTheWritableFolder) {
    start();
    enterHall();
    const std::string path = hostkit::Files::get().writablePath() + "ann.png";
    ASSERT_TRUE(driver_.pumpUntil([&] { return home()->downloadsInFlight() == 0; }));
    EXPECT_EQ(http_.requestCount("/ann.png"), 1u);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(player_.GetHeadPath(), path);
    EXPECT_TRUE(avatarShown(path));
    auto* sprite = home()->getHeadFrame()->childByName("Sprite");
    EXPECT_FLOAT_EQ(sprite->scaleX() * 40, home()->getHeadFrame()->contentSize().width);
    EXPECT_FLOAT_EQ(sprite->scaleY() * 40, home()->getHeadFrame()->contentSize().height);

    // The next entry: the server fails, the copy already here still serves.
    http_.failNext("/ann.png", 1, 500);
    game()->CloseHallLayer();
    game()->OpenHallLayer();
    driver_.step();
    ASSERT_TRUE(driver_.pumpUntil([&] { return home()->downloadsInFlight() == 0; }));
    EXPECT_EQ(http_.requestCount("/ann.png"), 2u);
    EXPECT_TRUE(avatarShown(path));

    // A stored avatar path of the writable folder is shown without a download.
    player_.setHeadUrl(path);
    game()->CloseHallLayer();
    game()->OpenHallLayer();
    driver_.step();
    EXPECT_EQ(home()->downloadsInFlight(), 0u);
    EXPECT_EQ(http_.requestCount("/ann.png"), 2u);
    EXPECT_TRUE(avatarShown(path));
}

TEST_F(HomePanelE2E, AFailedDownloadWithoutAFileKeepsTheOldAvatar) {
    start();
    http_.failNext("/ann.png", 1, 404);
    enterHall();
    auto* sprite = dynamic_cast<hostkit::Sprite*>(home()->getHeadFrame()->childByName("Sprite"));
    const std::string before = sprite->pictureName();
    ASSERT_TRUE(driver_.pumpUntil([&] { return home()->downloadsInFlight() == 0; }));
    EXPECT_EQ(sprite->pictureName(), before);
    EXPECT_EQ(player_.GetHeadPath(), "");
    EXPECT_FALSE(fs::exists(hostkit::Files::get().writablePath() + "ann.png"));
}

// Accounts come from the servers: one that would leave the folder fetches and reads nothing;
// nor does an address that is not http(s), or a local picture outside the writable folder.
TEST_F(HomePanelE2E, UnsafeAccountsAndAddressesFetchAndReadNothing) {
    const std::string writable = hostkit::Files::get().writablePath();
    const fs::path outside = fs::path(writable).parent_path().parent_path();
    for (const char* account : {"../evil", ".hidden", "a/b", "..", "x\\y"}) {
        SCOPED_TRACE(account);
        TearDown();
        start();
        player_.setAccount(account);
        enterHall();
        driver_.step(5);
        EXPECT_EQ(home()->downloadsInFlight(), 0u);
        EXPECT_EQ(http_.requestCount("/ann.png"), 0u);
        EXPECT_EQ(player_.GetHeadPath(), "");
    }
    EXPECT_FALSE(fs::exists(outside / "evil.png"));
    EXPECT_FALSE(fs::exists(fs::path(writable) / ".hidden.png"));

    // A picture that exists, but outside the writable folder.
    const std::string elsewhere =
        (outside / ("elsewhere-" + std::to_string(::getpid()) + ".png")).string();
    const std::string picture = pngOf(40, 40);
    ASSERT_TRUE(hostkit::Files::get().writeWhole(elsewhere, picture.data(), picture.size()));
    for (const std::string& head : {std::string("file://") + http_.url("/ann.png"),
                                    std::string("ftp://127.0.0.1/ann.png"), elsewhere}) {
        SCOPED_TRACE(head);
        TearDown();
        start("0", 0, head);
        enterHall();
        driver_.step(5);
        EXPECT_EQ(home()->downloadsInFlight(), 0u);
        EXPECT_EQ(player_.GetHeadPath(), "");
        EXPECT_FALSE(avatarShown(head));
    }
    EXPECT_EQ(http_.requestCount("/ann.png"), 0u);
    EXPECT_FALSE(fs::exists(writable + "ann.png"));
    fs::remove(elsewhere);
}

TEST_F(HomePanelE2E, LogoutClosesTheLinkQuietlyAndForgetsTheStoredLogin) {
    start();
    enterHall();
    const std::string stored = hostkit::Files::get().writablePath() + "Information.txt";
    ASSERT_TRUE(hostkit::Files::get().writeWhole(stored, "x", 1));
    tapMenu("tuichu");
    driver_.step(2);
    EXPECT_EQ(driver_.scene(), login_);
    EXPECT_TRUE(config_.isSilentClose());
    EXPECT_TRUE(config_.isRequestedClose());
    EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
    EXPECT_EQ(player_.getAccount(), "");
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket"));
    EXPECT_EQ(config_.Sends(MSG_PAY_CHECK, "x"), 0) << "the link is closed";
}

TEST_F(HomePanelE2E, AHeldRoomKeepsAHiddenJoinDialogUntilJoinIsPressed) {
    start();
    player_.setRoomNumber("nullptr");
    enterHall();
    EXPECT_EQ(home()->getRoomNumberText(), "0");
    EXPECT_EQ(home()->getJoinLayer(), nullptr);
    game()->CloseHallLayer();
    player_.setRoomNumber("105432");
    game()->OpenHallLayer();
    driver_.step();
    JoinGameLayer* hidden = home()->getJoinLayer();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(home()->getRoomNumberText(), "105432");
    tapPanel("jiaru");
    driver_.step(30);
    JoinGameLayer* join = home()->getJoinLayer();
    ASSERT_NE(join, nullptr);
    // The hidden one is gone (the new one may reuse its address).
    EXPECT_TRUE(join->isVisible());
    EXPECT_EQ(home()->getRoomNumberText(), "0");
    int joins = 0;
    for (hostkit::Node* c : home()->children())
        joins += dynamic_cast<JoinGameLayer*>(c) != nullptr;
    EXPECT_EQ(joins, 1);
}

TEST_F(HomePanelE2E, TheButtonsOpenTheLobbyDialogs) {
    start();
    enterHall();
    // Create: the mode chooser, then the create dialog of the mode tapped.
    tapPanel("kaifang");
    ModeSelectLayer* chooser = home()->getModeLayer();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getPurpose(), ModeSelectLayer::kPurposeCreate);
    tap(chooser->getPanel()->findByName("3"));
    driver_.step(30);
    EXPECT_EQ(home()->getModeLayer(), nullptr);
    ASSERT_NE(home()->getCreateLayer(), nullptr);
    EXPECT_EQ(home()->getCreateLayer()->getRoomMode(), 3);
    home()->getCreateLayer()->removeFromParent();
    // The menu opens on "caidan" and closes on the panel.
    tapPanel("caidan");
    EXPECT_TRUE(home()->getMenu()->isVisible());
    tap(home()->getPanel()->findByName("gonggao"));
    EXPECT_FALSE(home()->getMenu()->isVisible());
    // Settings once, however often it is pressed; help.
    tapMenu("shezhi");
    tapMenu("shezhi");
    int settings = 0;
    for (hostkit::Node* c : home()->getPanel()->children())
        settings += dynamic_cast<SetLayer*>(c) != nullptr;
    EXPECT_EQ(settings, 1);
    home()->getPanel()->removeByName("SetLayer");
    tapMenu("bangzhu");
    bool help = false;
    for (hostkit::Node* c : home()->children())
        help = help || dynamic_cast<GameHelp*>(c) != nullptr;
    EXPECT_TRUE(help);
}

// Recharge: the invitation code until one is bound, the shop after; the bus's "BIND_PAY"
// switches the button that leads there.
TEST_F(HomePanelE2E, RechargeLeadsToTheInvitationCodeThenToTheShop) {
    start();
    enterHall();
    tap(coinButton("chongzhi2"));
    auto* code = dynamic_cast<InviteCodeInput*>(home()->childByTag(InviteCodeInput::kTag));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(home()->childByTag(GameShop::kTag), nullptr);
    home()->remove(code, true);
    // Bound now, as the invitation-code answer leaves it.
    player_.getLevel("playerdb", "playerdb")->changeStrValue("binding", "778899");
    Singleton<EventControllerDispatcher>::mSingleton->TriggerEvent("BIND_PAY", hostkit::Value(0));
    tap(coinButton("chongzhi1"));
    auto* shop = dynamic_cast<GameShop*>(home()->childByTag(GameShop::kTag));
    ASSERT_NE(shop, nullptr);
    home()->remove(shop, true);
    tapMenu("chongzhi");
    EXPECT_NE(dynamic_cast<GameShop*>(home()->childByTag(GameShop::kTag)), nullptr);
    // The pay-method dialog shows itself over the running scene.
    home()->OpenShop(nullptr, hostkit::TouchPhase::Ended);
    bool pay = false;
    for (hostkit::Node* c : driver_.scene()->children())
        pay = pay || dynamic_cast<PayWidget*>(c) != nullptr;
    EXPECT_TRUE(pay);
}

} // namespace

namespace {

// The records button opens the records screen over the rooms the game stored for ann: the
// newest room first with its players' totals, its rounds when tapped, back, and closed.
TEST_F(HomePanelE2E, TheRecordsButtonOpensTheStoredRoomsAndTheirRounds) {
    recordtest::ZoneScope zone("CST-8");
    start();
    cIndexManger& index = *Singleton<cIndexManger>::mSingleton;
    recordtest::writeRooms(
        index, "ann",
        {{"2",
          "123456",
          "Annabelle",
          1500000000,
          {{1, recordtest::line(1, "Annabelle", {{"Annabelle", 6}, {"Bob", -6}})},
           {2, recordtest::line(2, "Annabelle", {{"Annabelle", -2}, {"Bob", 2}})}}},
         {"3",
          "654321",
          "Cy",
          1500000000 + 86400,
          {{1, recordtest::line(1, "Cy", {{"Annabelle", 1}, {"Bob", 1}, {"Cy", -2}})}}}});
    enterHall();
    config_.setPingSuspended(true);
    tapMenu("zhanji");
    GameRecord* records = nullptr;
    for (hostkit::Node* c : home()->children())
        records = records ? records : dynamic_cast<GameRecord*>(c);
    ASSERT_NE(records, nullptr);
    hostkit::ListView* rooms = records->getRoomList();
    ASSERT_EQ(rooms->itemCount(), 2u);
    auto shown = [](hostkit::Node* row, const char* holder, const char* name) {
        auto* a = dynamic_cast<hostkit::AtlasText*>(row->childByName(holder)->childByName(name));
        return a ? a->text() : "<none>";
    };
    auto player = [](hostkit::Node* row, int slot) {
        hostkit::Node* p = row->childByName("wanjia" + std::to_string(slot));
        auto* name = dynamic_cast<hostkit::Text*>(p->childByName("name"));
        auto* score = dynamic_cast<hostkit::Text*>(p->findByName("jifenshu"));
        return (p->isVisible() ? "" : "hidden ") + name->text() +
               (name->childByName("fangzhu")->isVisible() ? "* " : " ") + score->text();
    };
    EXPECT_EQ(shown(rooms->itemAt(0), "fangjianhao", "shuzi"), "654321");
    EXPECT_EQ(shown(rooms->itemAt(0), "fangjianhao", "shijian"), "2017/07/15");
    EXPECT_EQ(player(rooms->itemAt(0), 3), "Cy* -2");
    EXPECT_EQ(shown(rooms->itemAt(1), "fangjianhao", "shuzi"), "123456");
    EXPECT_EQ(player(rooms->itemAt(1), 1), "Annabelle* 4");
    EXPECT_EQ(player(rooms->itemAt(1), 2), "Bob -4");
    EXPECT_FALSE(rooms->itemAt(1)->childByName("wanjia3")->isVisible());

    tap(rooms->itemAt(1));
    hostkit::ListView* rounds = records->getRoundList();
    ASSERT_NE(rounds, nullptr);
    ASSERT_EQ(rounds->itemCount(), 2u);
    EXPECT_EQ(shown(rounds->itemAt(1), "jushu", "shuzi"), "2");
    EXPECT_EQ(player(rounds->itemAt(1), 1), "Annabelle* -2");
    EXPECT_EQ(player(rounds->itemAt(1), 2), "Bob 2");
    tap(records->getRoot()->findByName("fanhui"));
    ASSERT_NE(records->getRoomList(), nullptr);
    EXPECT_EQ(records->getRoomList()->itemAt(0)->name(), "654321#1");
    hostkit::RefPtr<GameRecord> keep(records);
    tap(records->getRoot()->findByName("fanhui"));
    EXPECT_EQ(records->parent(), nullptr);
}

} // namespace
