// The game scene against the stand-in servers: entered after a login to the login server, the
// hall opening, the ping answered (each latency band, on the manual clock) and unanswered (20 s,
// back to the login scene), the back key in the hall, lost login-server and game-server
// connections, the return to a room the player is still seated in, and the maintenance notice.

#include "Basic/EncryptKeys.h"
#include "Basic/NKTToolsEncrypt.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GameLayer.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "CommonUIFile/TipHelper.h"
#include "CommonUIFile/UserInfoLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "Interface/RoomLogic.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "Scene/LoadScene.h"
#include "Scene/LoginAccountLayer.h"
#include "Scene/LoginScene.h"
#include "ScriptFile.h"
#include "ServerFixture.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/LoadedGames.h"
#include "support/RoomFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;
using localserver::LocalServers;
using roomtest::RecordingScene;

const char* const kAccount = "ann";
const char* const kPassword = "pw-ann";

// Wall time (microseconds since 1970) of a local time; the notice reads local time.
hostkit::Micros localWall(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<hostkit::Micros>(std::mktime(&t)) * hostkit::kMicrosPerSecond;
}

using e2etest::putScript;

class GameSceneBase : public e2etest::ServerFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepare()); }

    hostkit::Sprite* signal() const {
        return dynamic_cast<hostkit::Sprite*>(driver_.scene()->childByName(GameScene::kPingName));
    }
    GamePromptLayer* prompt() const {
        return dynamic_cast<GamePromptLayer*>(
            driver_.scene()->childByTag(GamePromptLayer::kPromptTag));
    }
};

// Logged in to the stand-in login server through the game's own link, as the login chain
// leaves the player: the player store, the game-server table, the account and password.
class GameSceneE2E : public GameSceneBase {
protected:
    void SetUp() override {
        GameSceneBase::SetUp();
        ASSERT_NO_FATAL_FAILURE(startServers());
        addAccounts({kAccount}, 10, 0);
    }

    // Erases a test handler when the frame that registered it ends, however it ends.
    struct HandlerScope {
        explicit HandlerScope(int id) : id_(id) {}
        ~HandlerScope() { Singleton<cAutoFun>::mSingleton->erase(id_); }
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;
        int id_;
    };

    // The login chain's result, by hand: 1000 and 1002 into the player store, 1003 and 1004
    // into the game-server table.
    void logIn() {
        scenes_.witchScene(CCSceneList::SceneId_Login, false);
        driver_.step();
        config_.setRequestedClose(true);
        ASSERT_NE(config_.CilentOL("127.0.0.1", servers_->loginPort()), nullptr);
        std::string token;
        loginOnLink([&](sMap* packet) {
            std::string name;
            def* record = config_.getPack(packet, name);
            player_.insert(dynamic_cast<sLevelManage*>(record));
            token = name;
        });
        auto& handlers = *Singleton<cAutoFun>::mSingleton;
        bool answered = false;
        handlers.insert(MSG_SERVER_TABLE_ANSWER, [&](sMap* packet) {
            config_.setAllGameSrvIPData(dynamic_cast<sLevelManage*>(config_.getPack(packet)));
            answered = true;
            return 1;
        });
        // The handler holds this frame's locals: it must not outlive them.
        HandlerScope tableAnswer(MSG_SERVER_TABLE_ANSWER);
        ASSERT_EQ(config_.Sends(MSG_SERVER_TABLE, token), 1);
        ASSERT_TRUE(pumpUntil([&] { return answered; }));
        ASSERT_NE(config_.getAllGameSrvIPData(), nullptr);
        player_.setPassword(kPassword);
        ASSERT_EQ(player_.getAccount(), kAccount);
    }

    // Seated in a new two-seat room on game server 0, from another connection that then goes.
    void seatInARoom(std::string& room) {
        servertest::RawClient table;
        ASSERT_TRUE(rawLogin(table, kAccount, 0));
        servertest::Answer a;
        ASSERT_TRUE(
            e2etest::rawCreate(table,
                               e2etest::roomFields(10, 1, "SelectHorse,1,HorseSuit,4,HorsePoint,10",
                                                   "http://127.0.0.1/a.png"),
                               a));
        room = a.value("roomNumber");
    }
    // The game's link logged in to game server 0; with the record, that server is the current
    // game-server record as the room logic leaves it.
    void gameServerLogin(bool withRecord) {
        config_.setRequestedClose(true);
        ASSERT_NE(config_.CilentOL("127.0.0.1", servers_->gamePort(0)), nullptr);
        if (withRecord) {
            auto* record = new Levels();
            record->insert("IPv4", "127.0.0.1");
            record->insert("PORT", servers_->gamePort(0));
            config_.setCurrentGameSrv(record);
        }
        loginOnLink([](sMap*) {});
    }
    // The login 1000 on the game's link, up to its answer 1002.
    void loginOnLink(const std::function<void(sMap*)>& onAnswer) {
        bool answered = false;
        Singleton<cAutoFun>::mSingleton->insert(MSG_LOGIN_OK, [&](sMap* packet) {
            onAnswer(packet);
            answered = true;
            return 1;
        });
        HandlerScope loginAnswer(MSG_LOGIN_OK);
        Levels login;
        login.insert("name", kAccount);
        login.insert("pass", kPassword);
        ASSERT_EQ(config_.Sends(&login, MSG_LOGIN, kAccount), 1);
        ASSERT_TRUE(pumpUntil([&] { return answered; }));
    }

    // The room of the last join request a game server got.
    std::string lastJoinRoom(int server) const {
        std::string room;
        for (const auto& r : servers_->received()) {
            if (r.server == server && r.packet.id == MSG_JOIN_ROOM) {
                Levels fields;
                fields.setBuffer(r.packet.body.c_str(), BUFFER_TEXT);
                room = fields.getStrValue("roomNumber");
            }
        }
        return room;
    }

    // A ping sent now, answered after `delayMs` of manual time.
    void pingAnsweredAfter(int delayMs) {
        Hook slow;
        slow.delay = delayMs * 1000;
        slow.uses = 1;
        servers_->setHook(kLoginServer, MSG_PING, slow);
        const size_t before = servers_->receivedCount(kLoginServer, MSG_PING);
        const size_t waits = hostkit::Clock::get().waitsBegun();
        hostkit::Director::get().events().dispatchCustom("SENDPING");
        ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PING, before + 1));
        // The server's timer has taken its deadline once it waits on the clock.
        hostkit::Clock::get().awaitWaitsBegun(waits + 1);
        driver_.stepMicros(delayMs * 1000);
        ASSERT_TRUE(pumpUntil([&] { return !game()->isScheduled(GameScene::kWaitKey); }));
    }
};

TEST_F(GameSceneE2E, AfterLoginTheGameSceneOpensTheHall) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->tag(), CCSceneList::kGameSceneTag);
    ASSERT_NE(scene->getHomeRoot(), nullptr);
    EXPECT_EQ(db_.getDialogRoot(), scene->getHomeRoot());
    ASSERT_NE(scene->getHomeTimeline(), nullptr);
    EXPECT_TRUE(scene->getHomeTimeline()->isLooping());
    EXPECT_TRUE(scene->getHomeTimeline()->isPlaying());
    EXPECT_GE(scene->getHomeTimeline()->frameCount(), 951) << "frames 1 to 950 play";
    HallLayer* hall = scene->getHallLayer();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(scene->childByTag(GameScene::kHallTag), hall);
    EXPECT_EQ(scene->getGameLayer(), nullptr);
    ASSERT_NE(hall->getHomePanel(), nullptr);
    EXPECT_EQ(hall->childByTag(HallLayer::kHomePanelTag),
              static_cast<hostkit::Node*>(hall->getHomePanel()));
    // The hall registered the room answers, the scene the heartbeat echo.
    auto& handlers = *Singleton<cAutoFun>::mSingleton;
    EXPECT_TRUE(handlers.has(MSG_CREATE_ROOM_OK));
    EXPECT_TRUE(handlers.has(MSG_JOIN_ROOM_OK));
    EXPECT_TRUE(handlers.has(MSG_HEARTBEAT_ECHO));
    ASSERT_NE(signal(), nullptr);
    EXPECT_EQ(signal()->pictureName(), "home/pingGray.png");
    EXPECT_EQ(signal()->position(), hostkit::Point(35, 500));
    EXPECT_EQ(scene->pingBound(0), 100);
    EXPECT_EQ(scene->pingBound(2), 1000);
    EXPECT_TRUE(atLogin() == false);
    EXPECT_TRUE(driver_.messageBoxes().empty());
}

TEST_F(GameSceneE2E, FirstPingTenSecondsAfterTheHallOpensAndTheAnswerShowsGreen) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    driver_.advance(9.9);
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_PING), 0u);
    // Frame by frame up to the one that sends; the answer then comes without time passing.
    for (int i = 0; i < 12 && !scene->isScheduled(GameScene::kWaitKey); ++i)
        driver_.step();
    ASSERT_TRUE(scene->isScheduled(GameScene::kWaitKey));
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PING, 1));
    for (const auto& r : servers_->received()) {
        if (r.packet.id == MSG_PING) {
            EXPECT_EQ(r.packet.name, kAccount);
            EXPECT_EQ(r.packet.bodyType, 0);
        }
    }
    ASSERT_TRUE(pumpUntil([&] { return !scene->isScheduled(GameScene::kWaitKey); }));
    ASSERT_NE(signal(), nullptr);
    EXPECT_EQ(signal()->pictureName(), "home/pingGreen.png");
    ASSERT_EQ(signal()->childCount(), 1u);
    auto* label = dynamic_cast<hostkit::Label*>(signal()->children()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "0ms");
    EXPECT_EQ(label->position(), hostkit::Point(65, 15));
}

TEST_F(GameSceneE2E, NoFirstPingWhilePingsAreSuspended) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    config_.setPingSuspended(true);
    driver_.advance(11);
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_PING), 0u);
    config_.setPingSuspended(false);
}

TEST_F(GameSceneE2E, LatencyBandsPickTheSignal) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    struct Case {
        int ms;
        const char* picture; // null: back to the hall, no signal of the answer
        bool fast;
    };
    const Case cases[] = {
        {100, "home/pingGreen.png", false},  {101, "home/pingYellow.png", false},
        {300, "home/pingYellow.png", false}, {301, "home/pingRed.png", true},
        {1000, "home/pingRed.png", true},    {50, "home/pingGreen.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        pingAnsweredAfter(c.ms);
        ASSERT_NE(signal(), nullptr);
        EXPECT_EQ(signal()->pictureName(), c.picture);
        EXPECT_EQ(config_.isFastPing(), c.fast);
        auto* label = dynamic_cast<hostkit::Label*>(signal()->children().at(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), std::to_string(c.ms) + "ms");
        if (c.fast) {
            // The slow link: the overlay, then after 3 s the toast in its place.
            EXPECT_NE(driver_.scene()->childByTag(LoadingLayer::kLoadingTag), nullptr);
            driver_.advance(3.1);
            EXPECT_EQ(driver_.scene()->childByTag(LoadingLayer::kLoadingTag), nullptr);
        }
    }
    EXPECT_EQ(scene, game());
}

TEST_F(GameSceneE2E, LatencyAboveTheLastBoundReturnsToTheHall) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    HallLayer* first = scene->getHallLayer();
    hostkit::RefPtr<HallLayer> keep(first);
    pingAnsweredAfter(1001);
    EXPECT_EQ(game(), scene) << "the scene stays";
    ASSERT_NE(scene->getHallLayer(), nullptr);
    EXPECT_NE(scene->getHallLayer(), first) << "a new hall panel";
    EXPECT_EQ(first->parent(), nullptr);
    ASSERT_NE(signal(), nullptr);
    EXPECT_EQ(signal()->pictureName(), "home/pingGray.png");
    EXPECT_EQ(signal()->childCount(), 0u);
}

TEST_F(GameSceneE2E, UnansweredPingGoesBackToTheLoginSceneAfterTwentySeconds) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    Hook silent;
    silent.action = HookAction::Withhold;
    servers_->setHook(kLoginServer, MSG_PING, silent);
    hostkit::Director::get().events().dispatchCustom("SENDPING");
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PING, 1));
    const int flushes = hostkit::Settings::get().flushCount();
    // The link pings again 15 s after the first ping; that one does not restart the wait.
    driver_.advance(15.1);
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PING, 2));
    driver_.advance(19.9 - 15.1);
    EXPECT_EQ(game(), scene);
    EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket"));
    driver_.advance(0.2);
    EXPECT_TRUE(atLogin());
    EXPECT_TRUE(hostkit::Settings::get().getBool("CloseSocket"));
    EXPECT_GT(hostkit::Settings::get().flushCount(), flushes);
    EXPECT_TRUE(config_.isRequestedClose());
}

TEST_F(GameSceneE2E, BackKeyInTheHallAsksBeforeQuitting) {
    logIn();
    ASSERT_NE(enterGameScene(), nullptr);
    driver_.pressBack();
    driver_.advance(0.3);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(promptText(), text("Question_3"));
    EXPECT_TRUE(prompt()->isTwoButtons());
    // A second back key closes only the prompt.
    driver_.pressBack();
    driver_.step();
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(hostkit::Director::get().hasEnded());
    // No keeps the game running.
    driver_.pressBack();
    driver_.advance(0.3);
    ASSERT_NE(prompt(), nullptr);
    ASSERT_TRUE(driver_.tapNode("Button_1"));
    driver_.advance(0.5);
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(hostkit::Director::get().hasEnded());
    EXPECT_NE(game(), nullptr);
    // Yes ends the application.
    driver_.pressBack();
    driver_.advance(0.3);
    ASSERT_NE(prompt(), nullptr);
    ASSERT_TRUE(driver_.tapNode("Button_2"));
    driver_.advance(0.5);
    EXPECT_TRUE(hostkit::Director::get().hasEnded());
}

TEST_F(GameSceneE2E, LostLoginServerGoesBackToTheLoginScene) {
    logIn();
    ASSERT_NE(enterGameScene(), nullptr);
    ASSERT_TRUE(servers_->dropClient(kLoginServer, kAccount));
    ASSERT_TRUE(pumpUntil([&] { return atLogin(); }));
    EXPECT_TRUE(hostkit::Settings::get().getBool("CloseSocket"));
    EXPECT_TRUE(config_.isRequestedClose());
}

TEST_F(GameSceneE2E, LostGameServerBringsTheHallBackInTheSameScene) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    // At a game server, as the room logic leaves the link.
    gameServerLogin(true);
    RoomLogic::getSingletonPtr()->SetGameSrvConnect(true);
    HallLayer* first = scene->getHallLayer();
    hostkit::RefPtr<HallLayer> keep(first);
    ASSERT_TRUE(servers_->dropClient(0, kAccount));
    ASSERT_TRUE(pumpUntil([&] { return config_.isPingSuspended(); }));
    EXPECT_EQ(game(), scene) << "the scene does not change";
    EXPECT_FALSE(RoomLogic::getSingletonPtr()->GetGameSrvConnect());
    ASSERT_NE(scene->getHallLayer(), nullptr);
    EXPECT_NE(scene->getHallLayer(), first);
    EXPECT_EQ(scene->getGameLayer(), nullptr);
    EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket"));
    // The hall entry started the road back: the overlay covers it while the game server is
    // connected again and logged in to; the login's answer ends the suspension and the overlay
    // fades out.
    EXPECT_NE(scene->childByName(ReconnectLoading::kName), nullptr);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LOGIN, 2));
    ASSERT_TRUE(pumpUntil([&] { return !config_.isPingSuspended(); }));
    EXPECT_TRUE(RoomLogic::getSingletonPtr()->GetGameSrvConnect());
    driver_.advance(0.5);
    EXPECT_EQ(scene->childByName(ReconnectLoading::kName), nullptr);
    // A hall entry while suspended closes an open reconnect prompt and starts the road again.
    config_.setPingSuspended(true);
    hostkit::Node* reconnectPrompt = hostkit::create<hostkit::Node>();
    scene->add(reconnectPrompt, 0, "GAMEPROMPT");
    scene->ReturnToHall();
    EXPECT_EQ(scene->childByName("GAMEPROMPT"), nullptr);
    EXPECT_NE(scene->childByName(ReconnectLoading::kName), nullptr);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LOGIN, 3));
    ASSERT_TRUE(pumpUntil([&] { return !config_.isPingSuspended(); }));
}

// The account seated in a room on game server 0 before it signs in: the login answer holds the
// room, and every hall entry offers the way back to it, three times at most.
TEST_F(GameSceneE2E, HallOffersTheReturnToTheHeldRoomThreeTimesThenSignsInAgain) {
    std::string room;
    seatInARoom(room);
    ASSERT_EQ(room.size(), 6u);

    logIn();
    ASSERT_NE(player_.getLevel("userdb", "userdb"), nullptr);
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("roomNumber"), room);
    config_.setReconnectOffers(0);
    config_.setJumpRoomId("1100001");
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(config_.getJumpRoomId(), "1100001") << "a held room wins; the invitation waits";
    RoomLogic& logic = *RoomLogic::getSingletonPtr();
    EXPECT_EQ(config_.getReconnectOffers(), 1);
    EXPECT_EQ(player_.getRoomNumber(), room);
    EXPECT_EQ(logic.GetGameNumber(), room);
    EXPECT_EQ(logic.getCurSelMode(), 2) << "the room's mode, from the login answer";
    ASSERT_NE(config_.getCurrentGameSrv(), nullptr) << "the server of the room's prefix";
    EXPECT_EQ(config_.getCurrentGameSrv()->getIntValue("PORT"), servers_->gamePort(0));

    scene->ReturnToHall();
    scene->ReturnToHall();
    EXPECT_EQ(config_.getReconnectOffers(), 3);
    EXPECT_EQ(game(), scene);
    // The fourth entry with the room still held gives up and signs in again.
    scene->ReturnToHall();
    driver_.step();
    EXPECT_EQ(config_.getReconnectOffers(), 0);
    EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
    EXPECT_EQ(config_.connection(), nullptr);
    EXPECT_TRUE(atLogin());
}

TEST_F(GameSceneE2E, HallAtAGameServerAsksForTheHeldRoomThere) {
    std::string room;
    seatInARoom(room);

    logIn();
    // Logged in to the room's game server on the game's link.
    gameServerLogin(false);
    RoomLogic::getSingletonPtr()->SetGameSrvConnect(true);
    config_.setReconnectOffers(0);

    ASSERT_NE(enterGameScene(), nullptr);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_JOIN_ROOM, 1));
    EXPECT_EQ(lastJoinRoom(0), room);
    EXPECT_EQ(config_.getReconnectOffers(), 1);
    RoomLogic::getSingletonPtr()->SetGameSrvConnect(false);
}

TEST_F(GameSceneE2E, OpeningTheTableResumesTheRoundTheServerReportedAndPings) {
    hktest::bindGamesAsLoaded();
    logIn();
    struct Case {
        int state;
        int sentId;    // 0: none
        int tableSize; // the room's; the connected server serves three-seat rooms
    };
    const Case cases[] = {
        {1, MSG_RESUME_ARRANGING, 3}, {2, MSG_RESUME_SHOWDOWN, 3}, {0, 0, 3}, {1, 0, 4}};
    player_.setRoomNumber("201234");
    size_t pings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        SCOPED_TRACE(c.tableSize);
        auto* server = new Levels();
        server->insert("GameRoom", "201234");
        server->insert("GameType", "G13_Corvell_2");
        config_.setCurrentGameSrv(server);
        RoomLogic::getSingletonPtr()->setGameMode(c.tableSize);
        const int mismatches = config_.getModeMismatchCount();
        const size_t leaves = servers_->receivedCount(kLoginServer, MSG_LEAVE_ROOM);
        GameScene* scene = enterGameScene();
        ASSERT_NE(scene, nullptr);
        auto* answer = new sLevelManage();
        ASSERT_TRUE(answer->setBuffer(("[^RoomGameState=[GameState=RoundCount,20,RoundIndex,3,"
                                       "CurrGameState," +
                                       std::to_string(c.state) + "]^]")
                                          .c_str(),
                                      BUFFER_TEXT));
        config_.setResumeAnswer(answer);
        roomtest::LoadingEvents loading;
        const size_t arranging = servers_->receivedCount(kLoginServer, MSG_RESUME_ARRANGING);
        const size_t showdown = servers_->receivedCount(kLoginServer, MSG_RESUME_SHOWDOWN);
        scene->CloseHallLayer();
        EXPECT_EQ(scene->OpenGameLayer(), 1);
        EXPECT_EQ(player_.getRoundALL(), 20);
        EXPECT_EQ(config_.getResumedRound(), 3);
        EXPECT_EQ(loading.seen.size(), c.sentId == MSG_RESUME_ARRANGING ? 1u : 0u);
        // The resume request goes before the ping on the same link: it is there once the
        // ping is.
        ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PING, ++pings));
        EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_RESUME_ARRANGING),
                  arranging + (c.sentId == MSG_RESUME_ARRANGING ? 1 : 0));
        EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_RESUME_SHOWDOWN),
                  showdown + (c.sentId == MSG_RESUME_SHOWDOWN ? 1 : 0));
        // A room of another size is left on entry: no resume request, the answer dropped.
        const bool mismatch = c.tableSize != 3;
        EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_LEAVE_ROOM), leaves + mismatch);
        EXPECT_EQ(config_.getModeMismatchCount(), mismatches + mismatch);
        EXPECT_EQ(config_.getResumeAnswer() == nullptr, mismatch);
        ASSERT_NE(scene->getGameLayer(), nullptr);
        EXPECT_EQ(scene->childByTag(GameScene::kTableTag),
                  static_cast<hostkit::Node*>(scene->getGameLayer()));
        // The table screen is told it joins a running round.
        auto* screen = dynamic_cast<GPoker::GameTableUI*>(
            scene->getGameLayer()->childByName(GameLayer::kTableName));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getIsInGame(), !mismatch);
        // At the table the answer's signal sits top left, without its label.
        ASSERT_TRUE(pumpUntil([&] { return !scene->isScheduled(GameScene::kWaitKey); }));
        ASSERT_NE(signal(), nullptr);
        EXPECT_EQ(signal()->position(), hostkit::Point(30, 605));
        EXPECT_TRUE(signal()->children().empty());
        config_.setResumeAnswer(nullptr);
    }
    RoomLogic::getSingletonPtr()->clearMode();
}

TEST_F(GameSceneE2E, InvitationFromJavaIsTriedOnceOnAHallEntry) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    struct Case {
        const char* id;
        const char* after;
        int server; // the server that gets the login, -1 for none
    };
    const Case cases[] = {
        {"", "", -1},         {"0", "0", -1},        {"-1", "-1", -1},     {"12345", "-1", -1},
        {"12a456", "-1", -1}, {"9900001", "-1", -1}, {"1100001", "-1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const size_t logins = servers_->receivedCount(1, MSG_LOGIN);
        roomtest::LoadingEvents loading;
        config_.setJumpRoomId(c.id);
        scene->ReturnToHall();
        EXPECT_EQ(config_.getJumpRoomId(), c.after);
        if (c.server < 0) {
            EXPECT_TRUE(loading.seen.empty());
            continue;
        }
        // Its first two digits chose the server: connected and logging in there.
        ASSERT_TRUE(servers_->awaitReceived(c.server, MSG_LOGIN, logins + 1));
        ASSERT_NE(config_.getCurrentGameSrv(), nullptr);
        EXPECT_EQ(config_.getCurrentGameSrv()->getIntValue("PORT"), servers_->gamePort(c.server));
        EXPECT_EQ(RoomLogic::getSingletonPtr()->getRequestedRoomNumber(), c.id);
        EXPECT_EQ(player_.getRoomNumber(), c.id);
        EXPECT_EQ(loading.seen, std::vector<std::string>{"HallEvent.CREATE.LOADING"});
    }
    // Logged in there, a room of the same server is asked for on the same connection.
    ASSERT_TRUE(pumpUntil([] { return RoomLogic::getSingletonPtr()->GetGameSrvConnect(); }));
    // The login answer went on to the join of the invitation's room.
    ASSERT_TRUE(servers_->awaitReceived(1, MSG_JOIN_ROOM, 1));
    EXPECT_EQ(lastJoinRoom(1), "1100001");
    const size_t logins = servers_->receivedCount(1, MSG_LOGIN);
    const size_t joins = servers_->receivedCount(1, MSG_JOIN_ROOM);
    // The refused join of 1100001 forgot the room, as the join dialog's refusal does; else the
    // requested room counts as held and the invitation waits.
    config_.ResetData();
    config_.setJumpRoomId("1100002");
    scene->ReturnToHall();
    ASSERT_TRUE(servers_->awaitReceived(1, MSG_JOIN_ROOM, joins + 1));
    EXPECT_EQ(servers_->receivedCount(1, MSG_LOGIN), logins);
    EXPECT_EQ(config_.getJumpRoomId(), "-1");
    EXPECT_EQ(lastJoinRoom(1), "1100002");
    RoomLogic::getSingletonPtr()->SetGameSrvConnect(false);
}

TEST_F(GameSceneE2E, ModeMismatchLeftByTheTableIsToldOnceThenSignsInAgain) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    config_.setModeMismatchCount(1);
    scene->ReturnToHall();
    bool toast = false;
    for (hostkit::Node* child : scene->getHallLayer()->children())
        toast = toast || dynamic_cast<TipLayout*>(child) != nullptr;
    EXPECT_TRUE(toast) << "NO_19 on the hall";
    driver_.step();
    EXPECT_EQ(game(), scene);
    config_.setModeMismatchCount(2);
    scene->ReturnToHall();
    driver_.step();
    EXPECT_TRUE(atLogin());
    EXPECT_EQ(config_.connection(), nullptr);
    EXPECT_EQ(config_.getModeMismatchCount(), 0) << "cleared with the link";
    EXPECT_FALSE(RoomLogic::getSingletonPtr()->GetGameSrvConnect());
}

TEST_F(GameSceneE2E, GivingTheHeldRoomUpForgetsItAndTellsTheServer) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    RoomLogic::getSingletonPtr()->setRequestedRoomNumber("100001");
    scene->getHallLayer()->reconnectCancel();
    EXPECT_EQ(RoomLogic::getSingletonPtr()->getRequestedRoomNumber(), "-1");
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_GIVE_UP_ROOM, 1));
    for (const auto& r : servers_->received()) {
        if (r.packet.id == MSG_GIVE_UP_ROOM) {
            EXPECT_EQ(r.packet.name, kAccount);
            EXPECT_EQ(r.packet.bodyType, 0);
        }
    }
}

// Without servers: the notice, a resume record and the scenes nothing asks for.
class GameSceneAlone : public GameSceneBase {
protected:
    void setLocalTime(int year, int month, int day, int hour, int minute) {
        hostkit::Clock& clock = hostkit::Clock::get();
        clock.useManual(clock.now(), localWall(year, month, day, hour, minute));
    }
    bool noticeShown() const { return prompt() != nullptr && promptText() == notice_; }

    std::string notice_ = "The servers are down for maintenance in a few minutes.";
};

TEST_F(GameSceneAlone, MaintenanceNoticeWithinHalfAnHourOfItsTime) {
    struct Case {
        const char* time; // "Updatetime" / "time"; null: the sample pack's 2017-6-1-10-15
        int day, hour, minute;
        bool shown;
    };
    const Case cases[] = {
        {nullptr, 1, 10, 45, true},          {nullptr, 1, 9, 45, true},
        {nullptr, 1, 10, 46, false},         {nullptr, 1, 9, 44, false},
        {nullptr, 1, 11, 0, false},          {nullptr, 2, 10, 15, false},
        {"2017-6-1-10-50", 1, 11, 20, true}, {"2017-6-1-10-50", 1, 11, 21, false},
    };
    const std::string written = hostkit::Files::get().writablePath() + "/Server.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + " " + std::to_string(c.hour) + ":" +
                     std::to_string(c.minute) + (c.time ? c.time : ""));
        std::filesystem::remove(written);
        if (c.time != nullptr)
            putScript(written, std::string("[Updatetime]\ntime=") + c.time + ";\ntext=" + notice_ +
                                   ";\n[end]\n");
        setLocalTime(2017, 6, c.day, c.hour, c.minute);
        GameScene* scene = enterGameScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(noticeShown(), c.shown);
        EXPECT_EQ(scene->isScheduled(GameScene::kNowTimeKey), !c.shown);
        EXPECT_EQ(scene->isScheduled(GameScene::kShowTipKey), c.shown);
        scenes_.witchScene(CCSceneList::SceneId_Login, false);
        driver_.step();
    }
    std::filesystem::remove(written);
}

TEST_F(GameSceneAlone, MaintenanceCheckEveryMinuteThenTheNoticeEveryFiveMinutes) {
    setLocalTime(2017, 6, 1, 9, 44);
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(noticeShown());
    driver_.advance(61);
    ASSERT_TRUE(noticeShown()) << "09:45";
    EXPECT_FALSE(scene->isScheduled(GameScene::kNowTimeKey));
    driver_.scene()->remove(prompt());
    driver_.advance(290);
    EXPECT_FALSE(noticeShown());
    driver_.advance(15);
    EXPECT_TRUE(noticeShown());
}

TEST_F(GameSceneAlone, NoServerIniMakesNoScene) {
    hostkit::Files::get().setSearchPaths({"no-such-folder"});
    GameScene* made = dynamic_cast<GameScene*>(scenes_.getNextScene(CCSceneList::SceneId_Game));
    EXPECT_EQ(made, nullptr);
    scenes_.witchScene(CCSceneList::SceneId_Login, false);
    driver_.step();
    scenes_.witchScene(CCSceneList::SceneId_Game, false);
    driver_.step();
    EXPECT_TRUE(atLogin());
}

TEST_F(GameSceneAlone, PicturesTheSceneShowsAreInThePack) {
    for (const char* f :
         {"home/pingGray.png", "home/pingGreen.png", "home/pingYellow.png", "home/pingRed.png",
          "loading.png", "Home.csb", "LoadScene.csb", "Server.ini"})
        EXPECT_NE(hostkit::Files::get().fullPath(f), "") << f;
}

TEST_F(GameSceneAlone, HeldRoomFromTheSeatOrTheRequestedRoomAtAGameServer) {
    RoomLogic& logic = *RoomLogic::getSingletonPtr();
    auto* tables = new sLevelManage();
    ASSERT_TRUE(tables->setBuffer("[^userdb=[userdb=name,ann,SeatPos,-1,roomNumber,0,RoomMode,2]^]",
                                  BUFFER_TEXT));
    player_.insert(tables);
    auto* record = new Levels();
    record->insert("IPv4", "127.0.0.1");
    config_.setCurrentGameSrv(record);
    logic.setRequestedRoomNumber("123456");
    EXPECT_EQ(logic.verifyReconnect(), 123456);
    EXPECT_EQ(logic.getCurSelMode(), 3) << "RoomMode 2";
    logic.setRequestedRoomNumber("-1");
    EXPECT_EQ(logic.verifyReconnect(), -1);
    EXPECT_EQ(logic.getCurSelMode(), -1);
    config_.setCurrentGameSrv(nullptr);
    logic.setRequestedRoomNumber("123456");
    EXPECT_EQ(logic.verifyReconnect(), -1) << "no game server";
    tables = new sLevelManage();
    ASSERT_TRUE(tables->setBuffer(
        "[^userdb=[userdb=name,ann,SeatPos,1,roomNumber,200123,RoomMode,0]^]", BUFFER_TEXT));
    player_.insert(tables);
    EXPECT_EQ(logic.verifyReconnect(), 200123) << "seated";
    logic.setRequestedRoomNumber("-1");
    player_.insert(nullptr);
}

TEST_F(GameSceneAlone, ScenesThreeAndFourAreTheTaggedGameScene) {
    for (int id : {3, 4}) {
        hostkit::Scene* made = scenes_.getNextScene(id);
        ASSERT_NE(dynamic_cast<GameScene*>(made), nullptr) << id;
        EXPECT_EQ(made->tag(), CCSceneList::kGameSceneTag);
    }
    EXPECT_EQ(scenes_.getNextScene(2), nullptr);
}

TEST_F(GameSceneAlone, LoadingSceneShowsItsLayoutThenTheStoredScene) {
    scenes_.witchScene(CCSceneList::SceneId_Game, true);
    driver_.step(2);
    EXPECT_EQ(scenes_.getSceneId(), CCSceneList::SceneId_Game);
    ASSERT_EQ(driver_.scene()->childCount(), 1u);
    auto* layer = dynamic_cast<LoadScene*>(driver_.scene()->children()[0]);
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->findByName("LoadScene"), nullptr);
    EXPECT_EQ(game(), nullptr);
    driver_.advance(0.6);
    driver_.step();
    ASSERT_NE(game(), nullptr);
    EXPECT_TRUE(driver_.messageBoxes().empty());
}

TEST_F(GameSceneAlone, HandlerResultMinusOneGoesToTheLoginScene) {
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->InAnalogMessage(1));
    driver_.step();
    EXPECT_EQ(game(), scene);
    EXPECT_TRUE(scene->InAnalogMessage(-1));
    driver_.step();
    EXPECT_TRUE(atLogin());
}

} // namespace

// What the player sees after an unanswered ping: the login scene's account panel with the
// lost-connection prompt "NO_24", naming the account, shown once.
TEST_F(GameSceneE2E, AnUnansweredPingEndsInTheLostConnectionPromptOfTheNextAccountPanel) {
    logIn();
    ASSERT_NE(enterGameScene(), nullptr);
    // The game's own login scene this time, entered as after a login attempt.
    scenes_.setSceneMaker(CCSceneList::SceneId_Login, nullptr);
    config_.setLoginAttempted(true);
    Hook silent;
    silent.action = HookAction::Withhold;
    servers_->setHook(kLoginServer, MSG_PING, silent);
    hostkit::Director::get().events().dispatchCustom("SENDPING");
    ASSERT_TRUE(servers_->awaitReceived(kLoginServer, MSG_PING, 1));
    driver_.advance(20.1);
    driver_.step(3);
    ASSERT_NE(dynamic_cast<LoginScene*>(driver_.scene()), nullptr);
    hostkit::Node* prompt = driver_.scene()->childByName(LoginAccountLayer::kClosePrompt);
    ASSERT_NE(prompt, nullptr);
    auto* layer = dynamic_cast<GamePromptLayer*>(prompt);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentText()->text(), text("NO_24"));
    bool named = false;
    for (hostkit::Node* child : prompt->children())
        if (auto* label = dynamic_cast<hostkit::Label*>(child))
            named = label->text() == "SN:" + Singleton<cPlayer>::mSingleton->getAccount();
    EXPECT_TRUE(named);
    EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket")) << "shown once";
}

// A hall entry that sends the player to sign in again goes no further: a pending invitation is
// neither consumed nor tried over a connection the login scene closes at once; it waits for the
// next hall entry.
TEST_F(GameSceneE2E, AHallEntryThatSignsInAgainLeavesThePendingInvitationForLater) {
    logIn();
    GameScene* scene = enterGameScene();
    ASSERT_NE(scene, nullptr);
    const size_t logins = servers_->receivedCount(1, MSG_LOGIN);
    config_.setJumpRoomId("1100001");
    config_.setModeMismatchCount(2);
    scene->ReturnToHall();
    driver_.step();
    EXPECT_TRUE(atLogin());
    EXPECT_EQ(config_.getJumpRoomId(), "1100001");
    EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
    EXPECT_EQ(config_.connection(), nullptr);
    EXPECT_EQ(servers_->receivedCount(1, MSG_LOGIN), logins);
}
