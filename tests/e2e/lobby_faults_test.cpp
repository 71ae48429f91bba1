// The lobby dialogs from the home panel when things go wrong: a game server that never answers
// the join, a dialog gone while its request is in flight, a create the player cannot pay for
// and one the server refuses for lack of room cards, and the home panel destroyed while its
// avatar download still runs.

#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CreateRoomLayer.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/JoinGameLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ModeSelectLayer.h"
#include "CommonUIFile/UserInfoLayer.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/XMessagebox.h"
#include "Interface/RoomLogic.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "ServerFixture.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/LobbyLogin.h"
#include "support/RoomFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using e2etest::pngOf;
using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;

class LobbyFaultsE2E : public e2etest::ServerFixture {
protected:
    void TearDown() override {
        hostkit::Director::get().setDesignResolution(design_.width, design_.height,
                                                     hostkit::ResolutionPolicy::ShowAll);
        ServerFixture::TearDown();
    }

    // Ann (with `cards` and `gold` on the server) logged in with the game-server table, as the
    // login chain leaves her; cy and bob for the other seats.
    void start(int cards = 10, int gold = 1000) {
        // The game's screen, so that the loading overlay covers it and takes its touches.
        design_ = hostkit::Director::get().designResolution();
        hostkit::Director::get().setDesignResolution(1136, 640, hostkit::ResolutionPolicy::ShowAll);
        ASSERT_NO_FATAL_FAILURE(prepare());
        ASSERT_NO_FATAL_FAILURE(startServers());
        servers_->addAccount(e2etest::accountOf("ann", cards, gold));
        addAccounts({"bob", "cy"}, 10, 1000);
        http_.answer("/ann.png", 200, pngOf(40, 40), "image/png");
        logIn();
        player_.setHeadUrl(http_.url("/ann.png"));
    }
    void logIn() {
        ASSERT_NO_FATAL_FAILURE(logInWithServerTable());
        Singleton<cAutoFun>::mSingleton->clear();
        player_.setPassword("pw-ann");
    }

    // "jiaru" on the home panel, and the number typed on the keypad.
    JoinGameLayer* joinByNumber(const std::string& room) {
        tapIn(home()->getPanel(), "jiaru");
        driver_.step(30); // the opening animation
        JoinGameLayer* join = home()->getJoinLayer();
        EXPECT_NE(join, nullptr);
        if (join == nullptr)
            return nullptr;
        for (char d : room)
            tapIn(join->getKeypad(), std::string(1, d));
        return join;
    }
    // "kaifang", the mode, the create dialog.
    CreateRoomLayer* openCreate(int mode) {
        tapIn(home()->getPanel(), "kaifang");
        tapIn(home()->getModeLayer(), std::to_string(mode));
        driver_.step(30);
        return home()->getCreateLayer();
    }
    // Cy's room on a game server, from a raw client; its number.
    std::string rawRoom(servertest::RawClient& owner, int server, int roomMode) {
        EXPECT_TRUE(rawLogin(owner, "cy", server));
        servertest::Answer a;
        EXPECT_TRUE(e2etest::rawCreate(owner, e2etest::roomFields(10, roomMode), a));
        return a.value("roomNumber");
    }

    hktest::HttpTestServer http_;
    cIndexManger index_;
    hostkit::Size design_;
};

// The game server takes the join and never answers: after 10 s the player is at the login
// scene, with the overlay gone with the hall.
TEST_F(LobbyFaultsE2E, AJoinAnswerWithheldEndsAtTheLoginSceneAfterTenSeconds) {
    start();
    enterHall();
    servertest::RawClient cy;
    const std::string room = rawRoom(cy, 1, 2);
    Hook withhold;
    withhold.action = HookAction::Withhold;
    servers_->setHook(1, MSG_JOIN_ROOM, withhold);
    joinByNumber(room);
    ASSERT_TRUE(driver_.pumpUntil([&] { return servers_->receivedCount(1, MSG_JOIN_ROOM) == 1; }));
    driver_.step(5);
    EXPECT_TRUE(loadingShown());
    EXPECT_NE(hall(), nullptr);
    driver_.advance(9.0);
    EXPECT_NE(hall(), nullptr) << "still waiting before 10 s";
    driver_.advance(1.5);
    ASSERT_TRUE(driver_.pumpUntil([&] { return login_ != nullptr && driver_.scene() == login_; }));
    EXPECT_TRUE(hostkit::Settings::get().getBool("CloseSocket", false));
}

// The player taps "guanbi" while the join is in flight: the loading overlay takes the touch, so
// the dialog stays to take the answer and the room is entered.
TEST_F(LobbyFaultsE2E, ADialogClosedWhileItsJoinIsInFlight) {
    start();
    enterHall();
    servertest::RawClient cy;
    const std::string room = rawRoom(cy, 1, 2);
    Hook slow;
    slow.action = HookAction::Answer;
    slow.delay = 2 * 1000 * 1000;
    servers_->setHook(1, MSG_JOIN_ROOM, slow);
    JoinGameLayer* join = joinByNumber(room);
    ASSERT_NE(join, nullptr);
    ASSERT_TRUE(driver_.pumpUntil([&] { return servers_->receivedCount(1, MSG_JOIN_ROOM) == 1; }));
    EXPECT_TRUE(loadingShown());
    tapIn(join->getPanel(), "guanbi");
    driver_.step(30);
    ASSERT_EQ(home()->getJoinLayer(), join);
    EXPECT_NE(join->parent(), nullptr) << "the overlay took the touch";
    driver_.advance(2.5);
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr; }));
    EXPECT_EQ(player_.getRoomNumber(), room);
}

// What the player cannot pay for is refused before anything is sent; what the server refuses
// for lack of room cards shows "NO_9" under the dialog and takes the overlay down.
TEST_F(LobbyFaultsE2E, ACreateRefusedForLackOfRoomCards) {
    start(/*cards=*/0, /*gold=*/0);
    Levels* user = player_.getLevel("userdb", "userdb");
    ASSERT_NE(user, nullptr);
    enterHall();
    CreateRoomLayer* dialog = openCreate(2);
    ASSERT_NE(dialog, nullptr);
    tapIn(dialog, "queding");
    driver_.step(2);
    EXPECT_EQ(promptText(), text("NO_9"));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREATE_SERVER), 0u);
    for (int s = 0; s < servers_->gameServerCount(); ++s)
        EXPECT_EQ(servers_->receivedCount(s, MSG_LOGIN), 0u);

    // The store says the player can pay; the server knows better.
    user->changeStrValue("Card", "50");
    if (auto* prompt = driver_.scene()->childByTag(GamePromptLayer::kPromptTag))
        prompt->removeFromParent();
    driver_.step();
    tapIn(dialog, "queding");
    ASSERT_TRUE(driver_.pumpUntil([&] { return toastOn(dialog->getTipParent()) == text("NO_9"); }));
    driver_.step(2);
    EXPECT_FALSE(loadingShown());
    EXPECT_NE(hall(), nullptr);
    EXPECT_EQ(home()->getCreateLayer(), dialog);
}

// The hall goes (logout) while the avatar download is held by the server; the download is
// dropped with the panel and writes nothing when the server answers later.
TEST_F(LobbyFaultsE2E, TheHomePanelDestroyedWhileItsAvatarDownloads) {
    start();
    http_.hold("/ann.png");
    enterHall();
    ASSERT_TRUE(http_.waitForRequests("/ann.png", 1));
    tapIn(home()->getPanel(), "caidan");
    tapIn(home()->getMenu(), "tuichu");
    ASSERT_TRUE(driver_.pumpUntil([&] { return login_ != nullptr && driver_.scene() == login_; }));
    http_.release("/ann.png");
    driver_.advance(2.0);
    driver_.step(20);
    EXPECT_FALSE(driver_.folder().has("ann.png"));
    EXPECT_FALSE(driver_.folder().has("ann.png.tmp"));
    EXPECT_NE(player_.GetHeadPath(), driver_.folder().path() + "ann.png");
}

} // namespace

namespace {

// Two servers of the type and no "GameType" request template: nothing can be asked of the
// hall, so the overlay raised for the request comes down again at once.
TEST_F(LobbyFaultsE2E, ACreateWithoutItsRequestTemplateTakesTheOverlayDown) {
    start();
    enterHall();
    ASSERT_NE(db_.getdatatoC()->getLevels("GameType"), nullptr);
    db_.getdatatoC()->delLevels("GameType");
    CreateRoomLayer* dialog = openCreate(3);
    ASSERT_NE(dialog, nullptr);
    roomtest::LoadingEvents loading;
    tapIn(dialog, "queding");
    driver_.step(5);
    EXPECT_EQ(loading.seen,
              (std::vector<std::string>{"HallEvent.CREATE.LOADING", "HallEvent.REMOVE.LOADING"}));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_CREATE_SERVER), 0u);
    EXPECT_NE(hall(), nullptr);
}

} // namespace
