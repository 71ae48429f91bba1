// The table screen on the game scene against the stand-in servers, tapped the way a player
// taps it: the player enters a two-, three- and four-seat room through the join dialog, the
// others sit down and get ready from their own clients (or as bots), and the seats show at their
// mapped views; the avatar's information popup; the table panel around the screen; the sounds
// of ready, a phrase and the deal; the exit button outside and inside a round with the dissolve
// prompt and a refusal; ready after a return sends nothing; a room of another size is left at
// once; the first round's room-card cost rises over the owner's table.

#include "Basic/NKTFormat.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CreateRoomLayer.h"
#include "CommonUIFile/GameLayer.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/JoinGameLayer.h"
#include "CommonUIFile/ModeSelectLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "DBConfig/DBConfig.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/CardListBoard.h"
#include "GameTable/GPoker/CardUI.h"
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "GameTable/GPoker/GameResult.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "GameTable/GPoker/PlayerUI.h"
#include "Interface/RoomLogic.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "ServerFixture.h"
#include "hostkit/base/Clock.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/LoadedGames.h"
#include "support/LobbyLogin.h"
#include "support/LoopbackPeer.h"
#include "support/RoomFixture.h"
#include "support/ServiceRecorders.h"
#include "table/CardText.h"
#include "table/TableScreenView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using GPoker::GameTableUI;
using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;
using localserver::LocalServers;
using localserver::Packet;
using servertest::RawClient;
using Lines = std::vector<std::string>;

RoomLogic& logic() {
    return *RoomLogic::getSingletonPtr();
}

// The configuration whose connects can take their time on the manual clock, as over a slow
// network; it notes when each connect began.
class SlowConnectConfig : public CCConfig {
public:
    ccClinet* CilentOL(const std::string& host, int port) override {
        began.push_back(hostkit::Clock::get().now());
        ccClinet* made = CCConfig::CilentOL(host, port);
        if (takes > 0)
            hostkit::Clock::get().advance(takes);
        return made;
    }
    hostkit::Micros takes = 0;
    std::vector<hostkit::Micros> began;
};

class TableScreenE2E : public ::testing::Test {
protected:
    void SetUp() override {
        e2etest::recordLogin(scenes_, login_);
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        hktest::bindGamesAsLoaded();
        servers_ = std::make_unique<LocalServers>();
        std::string error;
        ASSERT_TRUE(servers_->start(&error)) << error;
        for (const char* name : {"ann", "bob", "cy"})
            servers_->addAccount(e2etest::accountOf(name, 10, 1000));
        std::string token;
        ASSERT_TRUE(
            lobbytest::logInAnn(driver_, scenes_, config_, player_, servers_->loginPort(), &token));
        ASSERT_TRUE(lobbytest::takeServerTable(driver_, config_, token));
        player_.setPassword("pw-ann");
        player_.setHeadUrl("http://127.0.0.1:1/ann.png");
        scenes_.witchScene(CCSceneList::SceneId_Game, false);
        driver_.step(2);
        ASSERT_NE(hall(), nullptr);
    }
    void TearDown() override {
        e2etest::closeDown(config_, servers_.get());
        logic().clearMode();
    }

    GameScene* game() const { return dynamic_cast<GameScene*>(driver_.scene()); }
    HallLayer* hall() const { return game() ? game()->getHallLayer() : nullptr; }
    hostkit::Node* homePanel() const {
        return hall() ? hall()->childByTag(HallLayer::kHomePanelTag) : nullptr;
    }
    GameTableUI* table() const { return e2etest::tableOn(driver_.scene()); }
    std::string text(const char* key) { return db_.getText2(key, "Text_China"); }

    void tap(hostkit::Node* node) { e2etest::tap(driver_, node); }
    void tapIn(hostkit::Node* parent, const std::string& name) {
        e2etest::tapIn(driver_, parent, name);
    }

    // Cy opens a room of that size on game server 0 from her own client; its number.
    std::string cyOpens(int size) {
        EXPECT_TRUE(e2etest::rawLogin(cy_, servers_->gamePort(0), "cy"));
        servertest::Answer a;
        EXPECT_TRUE(e2etest::rawCreate(
            cy_, e2etest::roomFields(10, size - 1, e2etest::kNoHorse, "http://127.0.0.1:1/c.png"),
            a));
        return a.value("roomNumber");
    }
    // Bob sits down in the room from his own client.
    void bobJoins(const std::string& room, int size) {
        ASSERT_TRUE(e2etest::rawLogin(bob_, servers_->gamePort(0), "bob"));
        servertest::Answer a;
        ASSERT_TRUE(e2etest::rawJoin(bob_, room, size - 1, a, "http://127.0.0.1:1/b.png"));
    }
    // The home panel's join button and the room's digits on the keypad; the table screen.
    GameTableUI* joinByNumber(const std::string& room) {
        tapIn(homePanel(), "jiaru");
        auto* join = e2etest::visibleChild<JoinGameLayer>(homePanel());
        EXPECT_NE(join, nullptr);
        if (join == nullptr)
            return nullptr;
        driver_.step(30);
        for (char d : room)
            tapIn(join->getKeypad(), std::string(1, d));
        EXPECT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr && table() != nullptr; }))
            << "the table in place of the hall";
        return table();
    }
    // The home panel's create button, the chooser's size, the dialog's confirm.
    GameTableUI* createRoom(int size) {
        tapIn(homePanel(), "kaifang");
        auto* chooser = e2etest::visibleChild<ModeSelectLayer>(homePanel());
        EXPECT_NE(chooser, nullptr);
        if (chooser == nullptr)
            return nullptr;
        tapIn(chooser, std::to_string(size));
        driver_.step(30);
        auto* dialog = e2etest::visibleChild<CreateRoomLayer>(homePanel());
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr)
            return nullptr;
        tapIn(dialog, "queding");
        EXPECT_TRUE(driver_.pumpUntil([&] { return hall() == nullptr && table() != nullptr; }))
            << "the table in place of the hall";
        return table();
    }
    bool seatsShow(const Lines& expected) {
        const bool shown = driver_.pumpUntil([&] {
            GameTableUI* t = table();
            return t != nullptr && tabletest::seatLines(*t) == expected;
        });
        if (!shown && table() != nullptr) {
            EXPECT_EQ(tabletest::seatLines(*table()), expected);
        }
        return shown;
    }
    // Frames covering `seconds`, each after the ping in flight (if any) was answered: its round
    // trip is timed on the manual clock, and time moved on under the answer would read as a
    // link too slow to play on, which leaves the table for the hall.
    void advancePingsAnswered(double seconds) {
        const auto pingInFlight = [&] {
            return game() != nullptr && game()->isScheduled(GameScene::kWaitKey);
        };
        auto left = static_cast<hostkit::Micros>(seconds * hostkit::kMicrosPerSecond);
        while (left > 0) {
            ASSERT_TRUE(driver_.pumpUntil([&] { return !pingInFlight(); })) << "the ping's answer";
            const hostkit::Micros dt = std::min(left, driver_.frameMicros());
            driver_.stepMicros(dt);
            left -= dt;
        }
    }
    // Every packet the player sent to the game server before this one has arrived too. The
    // keep-alive gets no answer: a ping's would reach the scene's ping handler, which times it
    // against the scene's own last ping.
    void sentBarrier() {
        const size_t sent = servers_->receivedCount(0, MSG_HEARTBEAT_PING);
        ASSERT_EQ(config_.Sends(MSG_HEARTBEAT_PING, "NULL"), 1);
        ASSERT_TRUE(servers_->awaitReceived(0, MSG_HEARTBEAT_PING, sent + 1));
    }
    GamePromptLayer* quitPrompt() const {
        return dynamic_cast<GamePromptLayer*>(
            driver_.scene()->childByName(GameTableUI::kQuitPromptName));
    }
    static bool played(const std::string& file) {
        const Lines effects = hktest::playedEffects();
        return std::any_of(effects.begin(), effects.end(), [&](const std::string& e) {
            return e.size() >= file.size() &&
                   e.compare(e.size() - file.size(), file.size(), file) == 0;
        });
    }
    // Everybody else ready: the raw clients say so, the bots are ready once the table is full.
    void othersReady(bool bob) {
        ASSERT_TRUE(cy_.send(MSG_READY, "cy", "Account,cy"));
        if (bob) {
            ASSERT_TRUE(bob_.send(MSG_READY, "bob", "Account,bob"));
        }
    }
    // Ann at cy's two-seat table as it shows them; the screen, or null with a failure.
    GameTableUI* atCysTwoSeatTable() {
        GameTableUI* screen = joinByNumber(cyOpens(2));
        return screen != nullptr && seatsShow(kTwoSeats) ? screen : nullptr;
    }
    // Ann at cy's three-seat table, then bob, as it shows them; the screen, kept from the moment
    // it showed, or none with a failure.
    hostkit::RefPtr<GameTableUI> atCysThreeSeatTable() {
        const std::string room = cyOpens(3);
        hostkit::RefPtr<GameTableUI> keep(joinByNumber(room));
        if (!keep)
            return {};
        bobJoins(room, 3);
        if (!seatsShow({"Nick-a... 0", "Nick-b... 0", "hidden", "Nick-c... 0 owner"}))
            return {};
        return keep;
    }
    // The others ready and ann's ready tapped: the deal.
    void roundStarts(GameTableUI* screen, bool bob) {
        othersReady(bob);
        tap(screen->getReadyButton());
        ASSERT_TRUE(driver_.pumpUntil([&] { return screen->getIsInGame(); })) << "the deal";
    }
    // Half a second of frames, after which the reconnect overlay has faded out.
    void overlayFades() {
        advancePingsAnswered(0.5);
        EXPECT_EQ(driver_.scene()->childByName(ReconnectLoading::kName), nullptr) << "faded out";
    }

    // Cy's two-seat room before the deal: ann, and cy as its owner.
    inline static const Lines kTwoSeats = {"Nick-a... 0", "hidden", "Nick-c... 0 owner", "hidden"};

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    CCSceneList scenes_;
    SlowConnectConfig config_;
    cPlayer player_;
    DBConfig db_;
    std::unique_ptr<LocalServers> servers_;
    roomtest::RecordingScene* login_ = nullptr;
    RawClient cy_;
    RawClient bob_;
};

struct SizeCase {
    int size;
    Lines seated;    // the seats once everybody sat down
    Lines ready;     // once the others are ready
    Lines arranging; // after the deal
    int cyView;
};

class EachTableSize : public TableScreenE2E, public ::testing::WithParamInterface<SizeCase> {};

// Ann takes seat 1 of cy's room; bob seat 2 and a bot seat 3 where the table has them. The
// others get ready; ann's tap on ready sends 20001 and the deal comes.
TEST_P(EachTableSize, TheOthersSitDownAndGetReadyAtTheirViews) {
    const SizeCase c = GetParam();
    const std::string room = cyOpens(c.size);
    ASSERT_EQ(room.size(), 6u);
    GameTableUI* screen = joinByNumber(room);
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    if (c.size >= 3)
        bobJoins(room, c.size);
    if (c.size == 4) {
        ASSERT_EQ(servers_->addBots(room), 1);
    }
    ASSERT_TRUE(seatsShow(c.seated));
    EXPECT_FALSE(screen->getInviteButton()->isVisible()) << "a full table";
    ASSERT_TRUE(screen->getReadyButton()->isVisible());
    EXPECT_EQ(screen->getSeatWidget(c.cyView)->GetUserAccount(), "cy");

    // The table panel around the screen.
    GameLayer* panel = game()->getGameLayer();
    auto* number = dynamic_cast<hostkit::Text*>(panel->findByName("hao"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), room);
    Lines labels;
    for (hostkit::Node* child : panel->getRoot()->children())
        if (auto* label = dynamic_cast<hostkit::Label*>(child))
            labels.push_back(label->text());
    EXPECT_EQ(labels, (Lines{"模式:", std::to_string(c.size) + "人", "局数:", "10局"}));

    othersReady(c.size >= 3);
    ASSERT_TRUE(seatsShow(c.ready));

    const size_t readies = servers_->receivedCount(0, MSG_READY);
    tap(screen->getReadyButton());
    EXPECT_FALSE(screen->getReadyButton()->isVisible());
    EXPECT_TRUE(played("click02.wav"));
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_READY, readies + 1));
    ASSERT_TRUE(driver_.pumpUntil([&] { return screen->getIsInGame(); })) << "the deal";
    EXPECT_TRUE(played("new.mp3"));
    EXPECT_FALSE(screen->getReadyButton()->isVisible());
    EXPECT_FALSE(screen->getInviteButton()->isVisible());
    ASSERT_NE(screen->getArrangement(), nullptr);
    // Everybody is arranging; a bot answers only a second after its deal.
    ASSERT_TRUE(seatsShow(c.arranging));
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EachTableSize,
    ::testing::Values(
        SizeCase{2,
                 {"Nick-a... 0", "hidden", "Nick-c... 0 owner", "hidden"},
                 {"Nick-a... 0", "hidden", "Nick-c... 0 owner ready", "hidden"},
                 {"Nick-a... 0 State_02", "hidden", "Nick-c... 0 owner State_02", "hidden"},
                 2},
        SizeCase{3,
                 {"Nick-a... 0", "Nick-b... 0", "hidden", "Nick-c... 0 owner"},
                 {"Nick-a... 0", "Nick-b... 0 ready", "hidden", "Nick-c... 0 owner ready"},
                 {"Nick-a... 0 State_02", "Nick-b... 0 State_02", "hidden",
                  "Nick-c... 0 owner State_02"},
                 3},
        SizeCase{4,
                 {"Nick-a... 0", "Nick-b... 0", "Bot4 0 ready", "Nick-c... 0 owner"},
                 {"Nick-a... 0", "Nick-b... 0 ready", "Bot4 0 ready", "Nick-c... 0 owner ready"},
                 {"Nick-a... 0 State_02", "Nick-b... 0 State_02", "Bot4 0 State_02",
                  "Nick-c... 0 owner State_02"},
                 3}),
    [](const ::testing::TestParamInfo<SizeCase>& size) {
        return std::to_string(size.param.size) + "Seats";
    });

// A tap on cy's avatar opens her information; a second tap closes it. A phrase of hers shows its
// bubble on her seat with its sounds.
TEST_F(TableScreenE2E, AvatarPopupPhraseAndAPlayerWhoDrops) {
    hostkit::RefPtr<GameTableUI> keep = atCysThreeSeatTable();
    ASSERT_TRUE(keep);
    GameTableUI* screen = keep.get();

    GPoker::PlayerUI* cy = screen->getSeatWidget(3);
    tapIn(cy->getSeatLayout(), "touxiang");
    auto* info = dynamic_cast<GPoker::GPokerPlayerInfoLayer*>(
        cy->parent()->childByName(GameTableUI::kPlayerInfoName));
    ASSERT_NE(info, nullptr);
    auto* name = dynamic_cast<hostkit::Text*>(info->findByName("wanjia1")->findByName("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Nick-c...");
    auto* address = dynamic_cast<hostkit::Text*>(info->findByName("ip")->findByName("Text"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), cy->getIPAddress());
    EXPECT_FALSE(cy->getIPAddress().empty());
    tapIn(cy->getSeatLayout(), "touxiang");
    EXPECT_EQ(cy->parent()->childByName(GameTableUI::kPlayerInfoName), nullptr);

    ASSERT_TRUE(cy_.send(MSG_CHAT, "cy", "Account,cy,ChatID,3,Sex,2"));
    hostkit::Node* bubble = cy->getSeatLayout()->findByName("liaotian");
    ASSERT_TRUE(driver_.pumpUntil([&] { return bubble->isVisible(); }));
    EXPECT_TRUE(played("chat_3_woman.wav"));
    EXPECT_TRUE(played("word3.mp3"));
    driver_.advance(2.2);
    EXPECT_FALSE(bubble->isVisible());

    // Between rounds a player whose link drops leaves the table.
    ASSERT_TRUE(servers_->dropClient(0, "bob"));
    ASSERT_TRUE(seatsShow({"Nick-a... 0", "hidden", "hidden", "Nick-c... 0 owner"}));
    EXPECT_TRUE(screen->getInviteButton()->isVisible());
}

// Between rounds exit leaves the room at once and the hall comes back.
TEST_F(TableScreenE2E, ExitBetweenRoundsLeavesAtOnce) {
    GameTableUI* screen = atCysTwoSeatTable();
    ASSERT_NE(screen, nullptr);
    config_.setResumeAnswer(new sLevelManage());
    tap(screen->getExitButton());
    EXPECT_EQ(quitPrompt(), nullptr);
    EXPECT_EQ(config_.getResumeAnswer(), nullptr);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LEAVE_ROOM, 1));
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() != nullptr; })) << "back in the hall";
    EXPECT_EQ(game()->getGameLayer(), nullptr);
    EXPECT_EQ(player_.getRoomNumber(), "nullptr");
    EXPECT_EQ(player_.getSeats(), nullptr);
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

// Exit pressed twice between rounds, before the server answered: both leave requests are
// answered, the first closes the table and the second finds none; the hall stays, with nothing
// over it.
TEST_F(TableScreenE2E, ExitPressedTwiceBetweenRounds) {
    GameTableUI* screen = atCysTwoSeatTable();
    ASSERT_NE(screen, nullptr);
    const hostkit::Point exit = hktest::FrameDriver::centreOf(screen->getExitButton());
    driver_.tap(exit);
    driver_.tap(exit);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LEAVE_ROOM, 2));
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() != nullptr; })) << "back in the hall";
    HallLayer* back = hall();
    sentBarrier();
    driver_.step(5);
    EXPECT_EQ(hall(), back);
    EXPECT_EQ(game()->getGameLayer(), nullptr);
    EXPECT_EQ(quitPrompt(), nullptr);
    for (hostkit::Node* child : driver_.scene()->children())
        EXPECT_EQ(dynamic_cast<GamePromptLayer*>(child), nullptr);
    EXPECT_TRUE(hostkit::messageBoxes().empty());
    EXPECT_EQ(player_.getRoomNumber(), "nullptr");
}

// In a round exit asks first ("Question_7" with others online): once however often it is
// pressed, no sends nothing, yes asks to dissolve; a player's refusal leaves the table as it was.
TEST_F(TableScreenE2E, ExitInARoundAsksToDissolve) {
    hostkit::RefPtr<GameTableUI> keep = atCysThreeSeatTable();
    ASSERT_TRUE(keep);
    GameTableUI* screen = keep.get();
    ASSERT_NO_FATAL_FAILURE(roundStarts(screen, true));

    tap(screen->getExitButton());
    ASSERT_NE(quitPrompt(), nullptr);
    EXPECT_EQ(quitPrompt()->getContentText()->text(), text("Question_7"));
    tap(screen->getExitButton());
    size_t prompts = 0;
    for (hostkit::Node* child : driver_.scene()->children())
        prompts += dynamic_cast<GamePromptLayer*>(child) != nullptr;
    EXPECT_EQ(prompts, 1u) << "one prompt however often it is pressed";
    tapIn(quitPrompt(), "Button_1"); // no
    driver_.advance(0.3);
    EXPECT_EQ(quitPrompt(), nullptr);
    sentBarrier();
    EXPECT_EQ(servers_->receivedCount(0, MSG_DISSOLVE), 0u);
    EXPECT_EQ(servers_->receivedCount(0, MSG_LEAVE_ROOM), 0u);

    tap(screen->getExitButton());
    tapIn(quitPrompt(), "Button_2"); // yes
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_DISSOLVE, 1));
    servertest::Answer vote;
    ASSERT_TRUE(bob_.receiveId(MSG_DISSOLVE_VOTE, vote));
    ASSERT_TRUE(bob_.send(MSG_DISSOLVE_DISAGREE, "bob"));
    servertest::Answer refused;
    ASSERT_TRUE(cy_.receiveId(MSG_DISSOLVE_REFUSED, refused));
    sentBarrier();
    driver_.step(5);
    EXPECT_EQ(table(), screen) << "the room goes on";
    EXPECT_TRUE(screen->getIsInGame());
    EXPECT_NE(game(), nullptr) << "still on the game scene";
}

// Ann's link to the game server drops in a round: the hall comes back under the reconnect
// overlay, the road back logs in again and rejoins, the resume answer brings the table back in
// the running round and the overlay fades; ready there sends nothing.
TEST_F(TableScreenE2E, TheLinkDropsInARoundAndTheRoadLeadsBack) {
    GameTableUI* screen = atCysTwoSeatTable();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(roundStarts(screen, false));
    const size_t logins = servers_->receivedCount(0, MSG_LOGIN);
    const size_t joins = servers_->receivedCount(0, MSG_JOIN_ROOM);

    ASSERT_TRUE(servers_->dropClient(0, "ann"));
    ASSERT_TRUE(driver_.pumpUntil([&] {
        return driver_.scene()->childByName(ReconnectLoading::kName) != nullptr;
    })) << "the overlay over the hall";
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LOGIN, logins + 1));
    ASSERT_TRUE(driver_.pumpUntil([&] {
        return servers_->receivedCount(0, MSG_JOIN_ROOM) == joins + 1;
    })) << "the login's answer sends the join";
    ASSERT_TRUE(driver_.pumpUntil([&] {
        return hall() == nullptr && table() != nullptr && config_.getResumeAnswer() != nullptr;
    })) << "back at the table";
    GameTableUI* back = table();
    hostkit::RefPtr<GameTableUI> keep(back);
    EXPECT_NE(back, screen);
    EXPECT_TRUE(back->getIsInGame()) << "a running round";
    EXPECT_FALSE(config_.isPingSuspended());
    EXPECT_TRUE(logic().GetGameSrvConnect());
    overlayFades();

    const size_t readies = servers_->receivedCount(0, MSG_READY);
    back->showReadyButton(true);
    tap(back->getReadyButton());
    EXPECT_FALSE(back->getReadyButton()->isVisible());
    sentBarrier();
    EXPECT_EQ(servers_->receivedCount(0, MSG_READY), readies);
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

// The exit prompt is up when the link to the game server drops: the table goes and the prompt
// with it, and the road back finds no dissolve question from the table before.
TEST_F(TableScreenE2E, TheExitPromptGoesWithTheTableWhenTheLinkDrops) {
    GameTableUI* screen = atCysTwoSeatTable();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(roundStarts(screen, false));
    tap(screen->getExitButton());
    ASSERT_NE(quitPrompt(), nullptr);
    EXPECT_EQ(quitPrompt()->getContentText()->text(), text("Question_7"));

    ASSERT_TRUE(servers_->dropClient(0, "ann"));
    ASSERT_TRUE(driver_.pumpUntil([&] { return table() == nullptr; })) << "the table goes";
    driver_.step();
    EXPECT_EQ(quitPrompt(), nullptr);
    ASSERT_TRUE(driver_.pumpUntil([&] {
        return table() != nullptr && config_.getResumeAnswer() != nullptr;
    })) << "back at the table";
    hostkit::RefPtr<GameTableUI> keep(table());
    EXPECT_EQ(quitPrompt(), nullptr);
    sentBarrier();
    EXPECT_EQ(servers_->receivedCount(0, MSG_DISSOLVE), 0u);
}

// Back in a running round (the resume answer cached) ready only hides the button.
TEST_F(TableScreenE2E, ReadyAfterAReturnSendsNothing) {
    GameTableUI* screen = atCysTwoSeatTable();
    ASSERT_NE(screen, nullptr);
    config_.setResumeAnswer(new sLevelManage());
    screen->showReadyButton(true);
    tap(screen->getReadyButton());
    EXPECT_FALSE(screen->getReadyButton()->isVisible());
    EXPECT_FALSE(screen->getSelfReady());
    sentBarrier();
    EXPECT_EQ(servers_->receivedCount(0, MSG_READY), 0u);
    config_.setResumeAnswer(nullptr);
}

// A table opened for a room of another size than the server's leaves it at once: the server
// lets the player go and the hall comes back, counting the mismatch. The new table panel
// replaces the open one, whose controller goes only after the new one bound the table's ids.
TEST_F(TableScreenE2E, ARoomOfAnotherSizeIsLeftAtOnce) {
    const std::string room = cyOpens(3);
    ASSERT_NE(joinByNumber(room), nullptr);
    EXPECT_EQ(servers_->receivedCount(0, MSG_LEAVE_ROOM), 0u) << "the room is served here";
    const int mismatches = config_.getModeMismatchCount();
    logic().setGameMode(4);
    game()->OpenGameLayer();
    EXPECT_EQ(config_.getModeMismatchCount(), mismatches + 1);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LEAVE_ROOM, 1));
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() != nullptr; })) << "back in the hall";
    const auto left = servers_->room(room);
    ASSERT_TRUE(left.has_value());
    for (const auto& seat : left->seats)
        EXPECT_NE(seat.account, "ann");
}

// The owner's first deal costs a room card: "-1" and "-0" rise 300 points over 2 s and go.
TEST_F(TableScreenE2E, TheFirstRoundsCostRisesOverTheOwnersTable) {
    GameTableUI* screen = createRoom(2);
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    const std::string room = player_.getRoomNumber();
    bobJoins(room, 2);
    ASSERT_TRUE(seatsShow({"Nick-a... 0 owner", "hidden", "Nick-b... 0", "hidden"}));
    ASSERT_TRUE(bob_.send(MSG_READY, "bob", "Account,bob"));
    ASSERT_TRUE(seatsShow({"Nick-a... 0 owner", "hidden", "Nick-b... 0 ready", "hidden"}));
    const size_t before = driver_.scene()->children().size();
    tap(screen->getReadyButton());
    ASSERT_TRUE(driver_.pumpUntil([&] { return screen->getIsInGame(); })) << "the deal";

    hostkit::Node* notice = nullptr;
    for (hostkit::Node* child : driver_.scene()->children()) {
        auto* plate = child->children().empty()
                          ? nullptr
                          : dynamic_cast<hostkit::Sprite*>(child->children().front());
        if (plate != nullptr && plate->pictureName() == "home/Roomcard_02.png")
            notice = child;
    }
    ASSERT_NE(notice, nullptr) << driver_.scene()->children().size() - before;
    hostkit::RefPtr<hostkit::Node> hold(notice);
    Lines amounts;
    for (hostkit::Node* plate : notice->children())
        if (auto* count = dynamic_cast<hostkit::BitmapText*>(plate->children().back()))
            amounts.push_back(count->text());
    EXPECT_EQ(amounts, (Lines{"-1", "-0"}));
    const hostkit::Point start = notice->position();
    EXPECT_EQ(start, hostkit::Point(575, 105));
    driver_.advance(1.0);
    EXPECT_EQ(notice->position(), hostkit::Point(575, 255));
    driver_.advance(1.0);
    EXPECT_EQ(notice->parent(), nullptr);
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getIntValue("Card"), 9);
}

// Where a round stands when ann's link to the game server drops.
enum class Lost { Waiting, Arranging, Arranged, Showdown, Result };

// The road back to cy's room after ann's link to the game server drops.
class TableReturnBase : public TableScreenE2E {
protected:
    // Back, middle, front = cards 0-4, 5-9, 10-12; cy's seat is dealt first.
    inline static const char* const kCyHand = e2etest::kBob;
    inline static const char* const kAnnHand = e2etest::kAnn;
    // Ann takes the back row only.
    inline static const Lines kRoundRows = {"Nick-c... +1", "Nick-a... -1"};

    // Cy's two-seat room with ann at the table; the next deal is the fixed hands.
    GameTableUI* seated() {
        room_ = cyOpens(2);
        GameTableUI* screen = joinByNumber(room_);
        EXPECT_TRUE(seatsShow(kTwoSeats));
        EXPECT_TRUE(servers_->setNextDeck(e2etest::deckOf({kCyHand, kAnnHand})));
        return screen;
    }
    void dealt(GameTableUI* screen) {
        othersReady(false);
        tap(screen->getReadyButton());
        ASSERT_TRUE(driver_.pumpUntil([&] { return screen->getArrangement() != nullptr; }));
    }
    // The screen let go (kept alive, its controller would still answer the room's messages),
    // then ann's link to the game server drops.
    void dropAnn(hostkit::RefPtr<GameTableUI>& keep) {
        keep.reset();
        ASSERT_TRUE(servers_->dropClient(0, "ann"));
    }
    // The game server refuses that many logins.
    void refuseLogins(int uses) {
        Hook refuse;
        refuse.action = HookAction::Replace;
        refuse.replies = {Packet{"ann", MSG_LOGIN_REFUSED, localserver::kNoBody, ""}};
        refuse.uses = uses;
        servers_->setHook(0, MSG_LOGIN, refuse);
    }
    // Frames until a prompt shows (the last one over the scene), then the two that draw it: the
    // connect prompt, kept; none with a failure.
    hostkit::RefPtr<GamePromptLayer> connectPrompt() {
        GamePromptLayer* prompt = nullptr;
        const bool shown = driver_.pumpUntil([&] {
            for (hostkit::Node* child : driver_.scene()->children())
                if (auto* p = dynamic_cast<GamePromptLayer*>(child))
                    prompt = p;
            return prompt != nullptr;
        });
        if (!shown) {
            ADD_FAILURE() << "the connect prompt";
            return {};
        }
        hostkit::RefPtr<GamePromptLayer> kept(prompt);
        driver_.step(2);
        EXPECT_EQ(prompt->getContentText()->text(), text("Question_8"));
        return kept;
    }
    void dealtAndArranged(GameTableUI* screen) {
        dealt(screen);
        annArranges(screen);
    }
    // Ann's rows go out as her arrangement screen sends them; the server takes them.
    void annArranges(GameTableUI* screen) {
        LevelManage own;
        ASSERT_TRUE(own.setBuffer(tabletest::arrangementText(tabletest::cards(kAnnHand)).c_str(),
                                  true, BUFFER_TEXT));
        ASSERT_EQ(config_.Sends(&own, MSG_ARRANGE, "ann"), 1);
        ASSERT_TRUE(driver_.pumpUntil([&] { return screen->getArrangement() == nullptr; }));
    }
    void cyArranges() {
        ASSERT_TRUE(
            cy_.send(MSG_ARRANGE, "cy", tabletest::arrangementText(tabletest::cards(kCyHand)), 2));
    }
    // The hands and scores come over the network: frames run until they are there.
    bool showdownOn(GameTableUI* screen) {
        return driver_.pumpUntil([&] { return screen->getShowdown() != nullptr; });
    }
    // The showdown on the screen, then the round result panel after it.
    void showdownThenResult(GameTableUI* screen) {
        ASSERT_TRUE(showdownOn(screen)) << "the showdown";
        hostkit::Node* round = nullptr;
        for (int step = 0; step < 120 && round == nullptr; ++step) {
            advancePingsAnswered(0.5);
            round = screen->findByName("GameResult");
        }
        EXPECT_NE(round, nullptr) << "the round result";
    }
    // Cy's rows go out too: the showdown, then the round result.
    void roundEnds(GameTableUI* screen) {
        cyArranges();
        showdownThenResult(screen);
    }
    // The round result's rows as "name points", in the panel's order.
    static Lines roundRows(GameTableUI* screen) {
        Lines rows;
        auto* round = dynamic_cast<GPoker::GameResult*>(screen->findByName("GameResult"));
        hostkit::Node* panel = round ? round->getPanel()->childByName("ImagePanel") : nullptr;
        for (int k = 1; panel != nullptr && k <= 4; ++k) {
            hostkit::Node* row = panel->childByName("wanjia" + std::to_string(k));
            if (row == nullptr || !row->isVisible())
                continue;
            auto* name = dynamic_cast<hostkit::Text*>(row->findByName("name"));
            auto* points = dynamic_cast<hostkit::BitmapText*>(row->findByName("jifenshu"));
            rows.push_back((name ? name->text() : "?") + " " + (points ? points->text() : "?"));
        }
        return rows;
    }
    // The link drops: the hall under the overlay, then a new table screen for the room. The old
    // screen is let go first: kept alive, its controller would still answer the room's messages.
    GameTableUI* dropAndReturn(hostkit::RefPtr<GameTableUI>& old) {
        old.reset();
        EXPECT_TRUE(servers_->dropClient(0, "ann"));
        EXPECT_TRUE(driver_.pumpUntil([&] {
            return table() == nullptr &&
                   driver_.scene()->childByName(ReconnectLoading::kName) != nullptr;
        })) << "the overlay over the hall";
        EXPECT_TRUE(driver_.pumpUntil([&] { return table() != nullptr; })) << "back at the table";
        return table();
    }
    std::string room_;
};

class TableReturnE2E : public TableReturnBase, public ::testing::WithParamInterface<Lost> {};

// The room comes back as it stood: before the deal a plain rejoin whose ready starts the round;
// while arranging the own deal again into the arrangement screen, or the own rows shown done;
// during the showdown or over the round result one request for the round's hands and scores,
// whose showdown and round result show again, and continue goes on to the next deal.
TEST_P(TableReturnE2E, TheServerDropsTheLinkAndTheTableComesBackInItsState) {
    const Lost lost = GetParam();
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    if (lost != Lost::Waiting)
        dealt(screen);
    if (lost >= Lost::Arranged)
        annArranges(screen);
    if (lost == Lost::Showdown) {
        cyArranges();
        ASSERT_TRUE(showdownOn(screen)) << "the showdown";
    }
    if (lost == Lost::Result) {
        roundEnds(screen);
        EXPECT_EQ(roundRows(screen), kRoundRows);
    }

    GameTableUI* back = dropAndReturn(keep);
    ASSERT_NE(back, nullptr);
    hostkit::RefPtr<GameTableUI> keepBack(back);
    EXPECT_FALSE(config_.isPingSuspended());
    EXPECT_TRUE(logic().GetGameSrvConnect());
    if (lost == Lost::Arranging || lost == Lost::Arranged) {
        EXPECT_TRUE(servers_->awaitReceived(0, MSG_RESUME_ARRANGING, 1));
    }
    switch (lost) {
    case Lost::Waiting: {
        EXPECT_EQ(config_.getResumeAnswer(), nullptr) << "a plain rejoin";
        ASSERT_TRUE(seatsShow(kTwoSeats));
        EXPECT_FALSE(back->getIsInGame());
        ASSERT_TRUE(back->getReadyButton()->isVisible());
        othersReady(false);
        tap(back->getReadyButton());
        ASSERT_TRUE(driver_.pumpUntil([&] { return back->getArrangement() != nullptr; }))
            << "ready there starts the round";
        break;
    }
    case Lost::Arranging: {
        ASSERT_TRUE(driver_.pumpUntil([&] { return back->getArrangement() != nullptr; }))
            << "the own deal again";
        EXPECT_EQ(servers_->receivedCount(0, MSG_RESEND_CARDS), 1u);
        advancePingsAnswered(2.0);
        std::vector<POKER> fan;
        back->getArrangement()->getCardList()->getLeftCardToPoker(fan);
        EXPECT_TRUE(tabletest::sameCards(fan, tabletest::cards(kAnnHand))) << tabletest::text(fan);
        EXPECT_TRUE(back->getIsInGame());
        // The room goes on from here.
        annArranges(back);
        roundEnds(back);
        break;
    }
    case Lost::Arranged: {
        sentBarrier();
        driver_.step(5);
        EXPECT_EQ(back->getArrangement(), nullptr) << "the own rows are done";
        EXPECT_EQ(servers_->receivedCount(0, MSG_RESEND_CARDS), 0u);
        EXPECT_TRUE(back->getIsInGame());
        roundEnds(back);
        break;
    }
    case Lost::Showdown:
    case Lost::Result: {
        // The round's hands and scores again: its showdown, then its round result.
        EXPECT_TRUE(servers_->awaitReceived(0, MSG_RESUME_SHOWDOWN, 1));
        EXPECT_NE(config_.getResumeAnswer(), nullptr);
        EXPECT_TRUE(back->getIsInGame());
        showdownThenResult(back);
        EXPECT_EQ(roundRows(back), kRoundRows);
        sentBarrier();
        EXPECT_EQ(servers_->receivedCount(0, MSG_RESUME_SHOWDOWN), 1u) << "one request per return";
        // The room goes on from here: continue asks for the next round, which deals.
        auto* round = dynamic_cast<GPoker::GameResult*>(back->findByName("GameResult"));
        ASSERT_NE(round, nullptr);
        const size_t readies = servers_->receivedCount(0, MSG_READY);
        tap(round->getPanel()->childByName("queding"));
        ASSERT_TRUE(servers_->awaitReceived(0, MSG_READY, readies + 1));
        othersReady(false);
        ASSERT_TRUE(driver_.pumpUntil([&] { return back->getArrangement() != nullptr; }))
            << "the next deal";
        break;
    }
    }
    overlayFades();
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

std::string lostName(const ::testing::TestParamInfo<Lost>& state) {
    static const char* const kNames[] = {"Waiting", "Arranging", "Arranged", "Showdown", "Result"};
    return kNames[static_cast<int>(state.param)];
}

INSTANTIATE_TEST_SUITE_P(States, TableReturnE2E,
                         ::testing::Values(Lost::Waiting, Lost::Arranging, Lost::Arranged,
                                           Lost::Showdown, Lost::Result),
                         lostName);

// The game server refuses the resume login twice: the first refusal logs in again quietly, the
// second opens the countdown prompt (60 down to 0, retry usable at the tick after 0); retry logs
// in again and the road leads back to the table. A ping lost with the link ends nothing meanwhile.
TEST_F(TableReturnE2E, TheRefusedResumeLoginCountsDownAndRetries) {
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    const size_t logins = servers_->receivedCount(0, MSG_LOGIN);
    refuseLogins(2);
    // A ping is on its way when the link drops: its answer never comes.
    Hook lost;
    lost.action = HookAction::Withhold;
    lost.uses = 1;
    servers_->setHook(0, MSG_PING, lost);
    const size_t pings = servers_->receivedCount(0, MSG_PING);
    hostkit::Director::get().events().dispatchCustom("SENDPING");
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_PING, pings + 1));
    ASSERT_TRUE(servers_->dropClient(0, "ann"));
    auto prompt = [&] {
        return dynamic_cast<GamePromptLayer*>(
            driver_.scene()->childByName(RoomLogic::kReconnectPrompt));
    };
    ASSERT_TRUE(driver_.pumpUntil([&] { return prompt() != nullptr; }));
    EXPECT_EQ(servers_->receivedCount(0, MSG_LOGIN), logins + 2) << "one quiet retry first";
    const std::string format = text("NO_25");
    auto shown = [&](int n) { return NKTFormat(format.c_str(), n); };
    EXPECT_EQ(prompt()->getContentText()->text(), shown(60));
    auto* retry = dynamic_cast<hostkit::Button*>(prompt()->findByName("Button_2"));
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_NE(driver_.scene()->childByName(ReconnectLoading::kName), nullptr);
    driver_.advance(1.0);
    EXPECT_EQ(prompt()->getContentText()->text(), shown(59));
    driver_.advance(59.0);
    ASSERT_NE(prompt(), nullptr) << "the lost ping's wait ends nothing";
    EXPECT_EQ(prompt()->getContentText()->text(), shown(0));
    EXPECT_FALSE(retry->isEnabled());
    driver_.advance(1.0);
    ASSERT_TRUE(retry->isEnabled()) << "the tick after 0";
    EXPECT_NE(game(), nullptr) << "refusals never lead to the login scene by themselves";

    tap(retry);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LOGIN, logins + 3));
    ASSERT_TRUE(driver_.pumpUntil([&] { return table() != nullptr && table() != screen; }))
        << "back at the table";
    EXPECT_FALSE(config_.isPingSuspended());
    ASSERT_TRUE(seatsShow(kTwoSeats));
    overlayFades();
    EXPECT_EQ(prompt(), nullptr);
}

// The room's game server cannot be reached (a closed port) and each connect takes `takes` of
// manual time before it fails; ann's link drops.
void dropWithTheServerUnreachable(LocalServers& servers, SlowConnectConfig& config,
                                  hostkit::Micros takes) {
    Levels* server = config.getCurrentGameSrv();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(server->changeStrValue("PORT", std::to_string(hktest::LoopbackPeer::closedPort())),
              0);
    config.takes = takes;
    config.began.clear();
    ASSERT_TRUE(servers.dropClient(0, "ann"));
}

struct SlowConnect {
    const char* name;
    hostkit::Micros takes; // until each connect fails
    bool toLogin;          // the road ends at the login scene
};

void PrintTo(const SlowConnect& c, std::ostream* os) {
    *os << c.name;
}

class SlowResumeConnectE2E : public TableReturnBase,
                             public ::testing::WithParamInterface<SlowConnect> {};

// A connect that fails later than 15,000 ms after it began ends the road at the login scene,
// without a retry or a prompt. One that fails at 15,000 ms is an ordinary failure: a quiet
// retry, then the connect prompt with retry usable, whose yes (the server reachable again)
// connects, logs in and leads back to the table.
TEST_P(SlowResumeConnectE2E, TheFifteenSecondRuleDecides) {
    const SlowConnect& c = GetParam();
    ASSERT_NE(seated(), nullptr);
    const size_t logins = servers_->receivedCount(0, MSG_LOGIN);
    dropWithTheServerUnreachable(*servers_, config_, c.takes);
    if (c.toLogin) {
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.scene() == login_; }));
        EXPECT_EQ(config_.began.size(), 1u) << "no retry";
        EXPECT_EQ(logic().getReconnectFailures(), 0);
        return;
    }
    auto prompt = [&]() -> GamePromptLayer* {
        for (hostkit::Node* child : driver_.scene()->children())
            if (auto* p = dynamic_cast<GamePromptLayer*>(child))
                return p;
        return nullptr;
    };
    ASSERT_TRUE(driver_.pumpUntil([&] { return prompt() != nullptr; }));
    // The frame that draws the prompt: it also takes the 30 s the connects blocked for.
    driver_.step();
    EXPECT_EQ(config_.began.size(), 2u) << "one quiet retry first";
    EXPECT_EQ(logic().getReconnectFailures(), 2);
    EXPECT_NE(game(), nullptr) << "still on the game scene";
    EXPECT_EQ(prompt()->getContentText()->text(), text("Question_8"));
    auto* retry = dynamic_cast<hostkit::Button*>(prompt()->findByName("Button_2"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_NE(driver_.scene()->childByName(ReconnectLoading::kName), nullptr);

    // The server answers again.
    Levels* server = config_.getCurrentGameSrv();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(server->changeStrValue("PORT", std::to_string(servers_->gamePort(0))), 0);
    config_.takes = 0;
    tap(retry);
    EXPECT_EQ(config_.began.size(), 3u) << "yes connects again";
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_LOGIN, logins + 1));
    ASSERT_TRUE(driver_.pumpUntil([&] { return table() != nullptr; })) << "back at the table";
    hostkit::RefPtr<GameTableUI> keep(table());
    ASSERT_TRUE(seatsShow(kTwoSeats));
    EXPECT_FALSE(config_.isPingSuspended());
    EXPECT_EQ(logic().getReconnectFailures(), 0);
    advancePingsAnswered(0.5);
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_EQ(driver_.scene()->childByName(ReconnectLoading::kName), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Connects, SlowResumeConnectE2E,
                         ::testing::Values(SlowConnect{"MoreThanFifteenSeconds", 15001000, true},
                                           SlowConnect{"FifteenSeconds", 15000000, false}),
                         [](const ::testing::TestParamInfo<SlowConnect>& c) {
                             return std::string(c.param.name);
                         });

// Where the link drops a second time on the way back to the room's round result.
enum class Again { AtTheLogin, AtTheJoin, AtTheHandsRequest, InTheReplayedShowdown, OverTheResult };

struct DropAgain {
    const char* name;
    Again when;
    size_t handsRequests; // the requests for the round's hands and scores in all
};

void PrintTo(const DropAgain& c, std::ostream* os) {
    *os << c.name;
}

class TableReturnDropsAgainE2E : public TableReturnBase,
                                 public ::testing::WithParamInterface<DropAgain> {
protected:
    // The server closes ann's link when the request of that id comes, once.
    void closeOn(int id) {
        Hook close;
        close.action = HookAction::Close;
        close.uses = 1;
        servers_->setHook(0, id, close);
    }
    // Frames until a table shows the round's showdown, after that many hands requests.
    GameTableUI* showdownAfter(size_t requests) {
        EXPECT_TRUE(driver_.pumpUntil([&] {
            return servers_->receivedCount(0, MSG_RESUME_SHOWDOWN) == requests &&
                   table() != nullptr && table()->getShowdown() != nullptr;
        })) << "the showdown again";
        return table();
    }
};

// A second loss anywhere on the road back (the login, the join, the request for the hands, the
// replayed showdown, the round result shown again) starts the road over; the room comes back in
// its round result once, with one request for the hands per table that came back.
TEST_P(TableReturnDropsAgainE2E, TheRoadStartsOverAndTheRoundResultComesBack) {
    const DropAgain c = GetParam();
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    dealtAndArranged(screen);
    roundEnds(screen);
    const size_t logins = servers_->receivedCount(0, MSG_LOGIN);
    if (c.when == Again::AtTheLogin)
        closeOn(MSG_LOGIN);
    if (c.when == Again::AtTheJoin)
        closeOn(MSG_JOIN_ROOM);
    if (c.when == Again::AtTheHandsRequest)
        closeOn(MSG_RESUME_SHOWDOWN);

    ASSERT_NE(dropAndReturn(keep), nullptr);
    hostkit::RefPtr<GameTableUI> back(showdownAfter(c.when == Again::AtTheHandsRequest ? 2 : 1));
    ASSERT_NE(back, nullptr);
    if (c.when == Again::InTheReplayedShowdown || c.when == Again::OverTheResult) {
        if (c.when == Again::OverTheResult) {
            showdownThenResult(back.get());
            EXPECT_EQ(roundRows(back.get()), kRoundRows);
        }
        ASSERT_NE(dropAndReturn(back), nullptr);
        back = showdownAfter(2);
        ASSERT_NE(back, nullptr);
    }
    showdownThenResult(back.get());
    EXPECT_EQ(roundRows(back.get()), kRoundRows);
    sentBarrier();
    driver_.step(5);
    EXPECT_EQ(servers_->receivedCount(0, MSG_RESUME_SHOWDOWN), c.handsRequests);
    EXPECT_EQ(table(), back.get()) << "one table came back and stays";
    EXPECT_FALSE(config_.isPingSuspended());
    EXPECT_TRUE(logic().GetGameSrvConnect());
    EXPECT_EQ(logic().getReconnectFailures(), 0);
    EXPECT_GE(servers_->receivedCount(0, MSG_LOGIN), logins + 2);
    EXPECT_EQ(driver_.scene()->childByName(RoomLogic::kReconnectPrompt), nullptr);
    overlayFades();
    EXPECT_NE(game(), nullptr);
    EXPECT_TRUE(hostkit::messageBoxes().empty());

    // The room goes on from here.
    auto* round = dynamic_cast<GPoker::GameResult*>(back->findByName("GameResult"));
    ASSERT_NE(round, nullptr);
    tap(round->getPanel()->childByName("queding"));
    othersReady(false);
    ASSERT_TRUE(driver_.pumpUntil([&] { return back->getArrangement() != nullptr; }))
        << "the next deal";
}

INSTANTIATE_TEST_SUITE_P(
    Again, TableReturnDropsAgainE2E,
    ::testing::Values(DropAgain{"AtTheLogin", Again::AtTheLogin, 1},
                      DropAgain{"AtTheJoin", Again::AtTheJoin, 1},
                      DropAgain{"AtTheHandsRequest", Again::AtTheHandsRequest, 2},
                      DropAgain{"InTheReplayedShowdown", Again::InTheReplayedShowdown, 2},
                      DropAgain{"OverTheResult", Again::OverTheResult, 2}),
    [](const ::testing::TestParamInfo<DropAgain>& c) { return std::string(c.param.name); });

// A seat record of cy's two-seat room as the game server writes it, with fields replaced.
localserver::Fields seatFields(const std::string& seat, const std::string& nickname,
                               const std::string& master, const localserver::Fields& changed = {}) {
    localserver::Fields f = {
        {"SeatNum", seat},       {"NickName", nickname},    {"head", "http://127.0.0.1:1/c.png"},
        {"Master", master},      {"Online", "1"},           {"TotalPoint", "0"},
        {"LastTotalPoint", "0"}, {"TRPToNow", "0"},         {"StartType", "0"},
        {"SartType", "false"},   {"SelectHorse", "0"},      {"HorseSuit", "4"},
        {"HorsePoint", "10"},    {"MchState", "1"},         {"RoundCount", "10"},
        {"UserID", "1"},         {"strIPAddr", "127.0.0.1"}};
    for (const auto& [key, value] : changed)
        for (auto& field : f)
            if (field.first == key)
                field.second = value;
    return f;
}

localserver::Groups roomSeats(const localserver::Fields& annChanged = {},
                              const localserver::Fields& cyChanged = {}) {
    return {{"cy", seatFields("0", "Nick-cy", "true", cyChanged)},
            {"ann", seatFields("1", "Nick-ann", "false", annChanged)}};
}

localserver::Groups roomState(const localserver::Fields& changed = {}) {
    localserver::Fields f = {{"RoundCount", "10"}, {"RoundIndex", "1"}, {"CurrGameState", "1"}};
    for (const auto& [key, value] : changed)
        for (auto& field : f)
            if (field.first == key)
                field.second = value;
    return {{"GameState", f}};
}

enum class Resumed { Gone, AtTheTable, Unreadable };

struct OddResume {
    const char* name;
    localserver::Managers answer;
    Resumed outcome;
};

void PrintTo(const OddResume& c, std::ostream* os) {
    *os << c.name;
}

class OddResumeAnswerE2E : public TableReturnBase,
                           public ::testing::WithParamInterface<OddResume> {};

// The game server's resume answer comes without what the table needs (the seats, the round)
// or with damaged fields: an answer that cannot be entered is taken as the room gone (the
// overlay goes, the tip that the room is over, the hall stays, nothing more is asked); damaged
// fields are read as they can be, and the table comes back without a fault; an answer that
// cannot be read at all leaves the join unanswered, whose wait ends at the login scene.
TEST_P(OddResumeAnswerE2E, TheRoadEndsOrTheTableComesBack) {
    const OddResume c = GetParam();
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    dealtAndArranged(screen);
    Hook odd;
    odd.action = c.outcome == Resumed::Unreadable ? HookAction::Malformed : HookAction::Replace;
    odd.replies = {Packet{"ann", MSG_RESUME_ROOM, localserver::kManagersBody,
                          localserver::managersText(c.answer)}};
    odd.malformedBodyType = localserver::kManagersBody;
    odd.uses = 1;
    servers_->setSendHook(0, MSG_RESUME_ROOM, odd);
    const size_t joins = servers_->receivedCount(0, MSG_JOIN_ROOM);
    ASSERT_NO_FATAL_FAILURE(dropAnn(keep));
    ASSERT_TRUE(
        driver_.pumpUntil([&] { return servers_->receivedCount(0, MSG_JOIN_ROOM) == joins + 1; }));
    if (c.outcome == Resumed::Unreadable) {
        // Nothing readable answered the join: its wait runs out.
        sentBarrier();
        driver_.step(5);
        EXPECT_NE(game(), nullptr);
        EXPECT_TRUE(game()->isScheduled(RoomLogic::kWaitTimer));
        advancePingsAnswered(10.5);
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.scene() == login_; }))
            << "the login scene";
        EXPECT_EQ(config_.getResumeAnswer(), nullptr);
        return;
    }
    if (c.outcome == Resumed::Gone) {
        ASSERT_TRUE(driver_.pumpUntil([&] {
            return hall() != nullptr && driver_.scene()->findByName("Tag_TipLayout") != nullptr;
        })) << "the tip that the room is over";
        EXPECT_EQ(table(), nullptr);
        EXPECT_EQ(config_.getResumeAnswer(), nullptr);
        EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("SeatPos"), "-1");
        sentBarrier();
        advancePingsAnswered(1.0);
        EXPECT_EQ(servers_->receivedCount(0, MSG_JOIN_ROOM), joins + 1) << "nothing more asked";
        EXPECT_EQ(servers_->receivedCount(0, MSG_RESUME_ARRANGING), 0u);
        EXPECT_NE(hall(), nullptr);
    } else {
        ASSERT_TRUE(driver_.pumpUntil([&] { return table() != nullptr; })) << "at the table";
        hostkit::RefPtr<GameTableUI> back(table());
        sentBarrier();
        advancePingsAnswered(1.0);
        EXPECT_EQ(table(), back.get());
    }
    EXPECT_EQ(driver_.scene()->childByName(ReconnectLoading::kName), nullptr);
    EXPECT_EQ(driver_.scene()->childByName(RoomLogic::kReconnectPrompt), nullptr);
    EXPECT_NE(game(), nullptr);
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OddResumeAnswerE2E,
    ::testing::Values(
        OddResume{"Unreadable", {}, Resumed::Unreadable},
        OddResume{"WithoutSeats", {{"RoomGameState", roomState()}}, Resumed::Gone},
        OddResume{"BareSeats",
                  {{"RoomSeatInfo", {{"cy", {{"SeatNum", "0"}}}, {"ann", {{"SeatNum", "1"}}}}},
                   {"RoomGameState", roomState()}},
                  Resumed::AtTheTable},
        OddResume{"WithoutState", {{"RoomSeatInfo", roomSeats()}}, Resumed::Gone},
        OddResume{"WithoutRound",
                  {{"RoomSeatInfo", roomSeats()}, {"RoomGameState", {{"Other", {{"a", "1"}}}}}},
                  Resumed::Gone},
        OddResume{
            "SeatOutOfRange",
            {{"RoomSeatInfo", roomSeats({}, {{"SeatNum", "7"}})}, {"RoomGameState", roomState()}},
            Resumed::AtTheTable},
        OddResume{
            "NegativeOwnSeat",
            {{"RoomSeatInfo", roomSeats({{"SeatNum", "-3"}})}, {"RoomGameState", roomState()}},
            Resumed::AtTheTable},
        OddResume{"SeatNotANumber",
                  {{"RoomSeatInfo", roomSeats({{"SeatNum", "x"}}, {{"SeatNum", "x"}})},
                   {"RoomGameState", roomState()}},
                  Resumed::AtTheTable},
        OddResume{
            "UnknownGameState",
            {{"RoomSeatInfo", roomSeats()}, {"RoomGameState", roomState({{"CurrGameState", "9"}})}},
            Resumed::AtTheTable},
        OddResume{
            "DamagedRound",
            {{"RoomSeatInfo", roomSeats()},
             {"RoomGameState", roomState({{"RoundCount", "abc"}, {"RoundIndex", "99999999999"}})}},
            Resumed::AtTheTable},
        OddResume{"WithoutOwnSeat",
                  {{"RoomSeatInfo", {{"cy", seatFields("0", "Nick-cy", "true")}}},
                   {"RoomGameState", roomState()}},
                  Resumed::AtTheTable}),
    [](const ::testing::TestParamInfo<OddResume>& c) { return std::string(c.param.name); });

// The room is dissolved while ann is away (she is offline, so she agrees): the game server then
// answers her join with the room gone, and the road ends with the room's final totals over the
// hall in their lost-link form, whose continue leaves the hall free; the room is forgotten.
TEST_F(TableReturnE2E, TheRoomEndsWhileAwayAndItsFinalTotalsShow) {
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    dealt(screen);
    // The resume login is answered a second late: the room ends meanwhile.
    Hook late;
    late.delay = hostkit::kMicrosPerSecond;
    late.uses = 1;
    servers_->setHook(0, MSG_LOGIN, late);
    const size_t logins = servers_->receivedCount(0, MSG_LOGIN);
    const size_t joins = servers_->receivedCount(0, MSG_JOIN_ROOM);
    ASSERT_NO_FATAL_FAILURE(dropAnn(keep));
    ASSERT_TRUE(
        driver_.pumpUntil([&] { return servers_->receivedCount(0, MSG_LOGIN) == logins + 1; }));
    ASSERT_TRUE(cy_.send(MSG_DISSOLVE, "cy"));
    servertest::Answer done;
    ASSERT_TRUE(cy_.receiveId(MSG_DISSOLVE_DONE, done));
    ASSERT_FALSE(servers_->room(room_).has_value());
    advancePingsAnswered(1.0);
    const auto finalTotals = [&]() -> GPoker::GPokerResultUI* {
        for (hostkit::Node* child : driver_.scene()->children())
            if (auto* shown = dynamic_cast<GPoker::GPokerResultUI*>(child))
                return shown;
        return nullptr;
    };
    ASSERT_TRUE(driver_.pumpUntil([&] { return finalTotals() != nullptr; })) << "the final totals";
    EXPECT_EQ(servers_->receivedCount(0, MSG_JOIN_ROOM), joins + 1);
    GPoker::GPokerResultUI* final = finalTotals();
    hostkit::RefPtr<GPoker::GPokerResultUI> keepFinal(final);
    EXPECT_EQ(final->localZ(), GPoker::GPokerResultUI::kZOrder);
    EXPECT_TRUE(final->getContinueButton()->isVisible());
    EXPECT_FALSE(final->getLeaveButton()->isVisible());
    EXPECT_FALSE(final->getRebuyButton()->isVisible());
    Lines rows;
    for (int k = 1; k <= 4; ++k) {
        hostkit::Node* row = final->getRenderImg()
                                 ->childByName("ImagePanel")
                                 ->childByName("wanjia" + std::to_string(k));
        if (row == nullptr || !row->isVisible())
            continue;
        auto* name = dynamic_cast<hostkit::Text*>(row->findByName("name"));
        rows.push_back(name ? name->text() : "?");
    }
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(driver_.scene()->findByName("Tag_TipLayout"), nullptr);
    EXPECT_NE(hall(), nullptr);
    EXPECT_EQ(table(), nullptr);
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("TotalRoundPoint"), "0")
        << "the room is forgotten";
    overlayFades();
    tap(final->getContinueButton());
    EXPECT_EQ(finalTotals(), nullptr);
    EXPECT_NE(hall(), nullptr);
    EXPECT_EQ(logic().verifyReconnect(), -1) << "nothing held any more";
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

// A resume answer the server sends while the table shows (no join asked for it): the table
// stays and the round goes on to its showdown and round result.
class StrayResumeAnswerE2E : public TableReturnBase, public ::testing::WithParamInterface<int> {};

TEST_P(StrayResumeAnswerE2E, TheTableStaysAndTheRoundGoesOn) {
    const int id = GetParam();
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    dealt(screen);
    Packet stray{"ann", id, localserver::kNoBody, ""};
    if (id == MSG_RESUME_ROOM) {
        stray.bodyType = localserver::kManagersBody;
        stray.body = localserver::managersText(
            {{"RoomSeatInfo", roomSeats({{"MchState", "0"}}, {{"MchState", "0"}})},
             {"RoomGameState", roomState()}});
    }
    const size_t logins = servers_->receivedCount(0, MSG_LOGIN);
    ASSERT_TRUE(servers_->push(0, "ann", stray));
    sentBarrier();
    advancePingsAnswered(0.5);
    EXPECT_EQ(table(), screen);
    EXPECT_EQ(hall(), nullptr);
    EXPECT_NE(screen->getArrangement(), nullptr);
    annArranges(screen);
    roundEnds(screen);
    EXPECT_EQ(roundRows(screen), kRoundRows);
    EXPECT_EQ(table(), screen);
    EXPECT_EQ(servers_->receivedCount(0, MSG_LOGIN), logins) << "no road was taken";
    EXPECT_EQ(driver_.scene()->childByName(RoomLogic::kReconnectPrompt), nullptr);
    EXPECT_TRUE(hostkit::messageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Ids, StrayResumeAnswerE2E,
                         ::testing::Values(MSG_RESUME_ROOM, MSG_RESUME_ROOM_GONE,
                                           MSG_RESUME_ROOM_ENDED),
                         [](const ::testing::TestParamInfo<int>& id) {
                             return "Id" + std::to_string(id.param);
                         });

// The resume login is refused three times: the quiet retry, the countdown prompt, and after its
// retry the prompt once more, counting from 60 again with retry disabled; its retry then leads
// back to the table.
TEST_F(TableReturnE2E, AThirdRefusalOpensTheCountdownAgain) {
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    const size_t logins = servers_->receivedCount(0, MSG_LOGIN);
    refuseLogins(3);
    ASSERT_NO_FATAL_FAILURE(dropAnn(keep));
    const std::string format = text("NO_25");
    auto prompts = [&] {
        std::vector<GamePromptLayer*> found;
        for (hostkit::Node* child : driver_.scene()->children())
            if (auto* p = dynamic_cast<GamePromptLayer*>(child))
                found.push_back(p);
        return found;
    };
    hostkit::RefPtr<GamePromptLayer> prompt;
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(driver_.pumpUntil([&] {
            return servers_->receivedCount(0, MSG_LOGIN) == logins + round + 1 &&
                   !prompts().empty() && prompts().back() != prompt.get();
        })) << "prompt "
            << round;
        sentBarrier();
        driver_.step(2);
        ASSERT_EQ(prompts().size(), 1u) << "one prompt at a time";
        prompt = prompts().front();
        EXPECT_EQ(prompt->name(), RoomLogic::kReconnectPrompt);
        EXPECT_EQ(prompt->getContentText()->text(), NKTFormat(format.c_str(), 60));
        auto* retry = dynamic_cast<hostkit::Button*>(prompt->findByName("Button_2"));
        ASSERT_NE(retry, nullptr);
        EXPECT_FALSE(retry->isEnabled());
        driver_.advance(60.0);
        EXPECT_EQ(prompt->getContentText()->text(), NKTFormat(format.c_str(), 0));
        EXPECT_FALSE(retry->isEnabled());
        driver_.advance(1.0);
        ASSERT_TRUE(retry->isEnabled());
        EXPECT_NE(game(), nullptr);
        tap(retry);
    }
    ASSERT_TRUE(driver_.pumpUntil([&] { return table() != nullptr; })) << "back at the table";
    hostkit::RefPtr<GameTableUI> back(table());
    EXPECT_EQ(servers_->receivedCount(0, MSG_LOGIN), logins + 4);
    ASSERT_TRUE(seatsShow(kTwoSeats));
    advancePingsAnswered(1.5);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(driver_.scene()->childByName(ReconnectLoading::kName), nullptr);
    EXPECT_EQ(logic().getReconnectFailures(), 0);
}

struct Stall {
    const char* name;
    int id;       // the request the game server never answers
    bool dropsIt; // it closes the link at each instead
};

void PrintTo(const Stall& c, std::ostream* os) {
    *os << c.name;
}

class StalledReturnE2E : public TableReturnBase, public ::testing::WithParamInterface<Stall> {};

// A game server that never answers the resume login or the join: the road ends 10 s after the
// request, at the login scene. One that closes the link at every try: one quiet try more, then
// the connect prompt, whose yes (the server sound again) leads back to the table.
TEST_P(StalledReturnE2E, TheRoadEndsOrAsks) {
    const Stall c = GetParam();
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    dealt(screen);
    Hook stall;
    stall.action = c.dropsIt ? HookAction::Close : HookAction::Withhold;
    servers_->setHook(0, c.id, stall);
    const size_t sent = servers_->receivedCount(0, c.id);
    ASSERT_NO_FATAL_FAILURE(dropAnn(keep));
    if (!c.dropsIt) {
        ASSERT_TRUE(
            driver_.pumpUntil([&] { return servers_->receivedCount(0, c.id) == sent + 1; }));
        advancePingsAnswered(9.5);
        EXPECT_NE(game(), nullptr) << "still waiting";
        if (c.id == MSG_LOGIN) {
            EXPECT_NE(driver_.scene()->childByName(ReconnectLoading::kName), nullptr);
        }
        advancePingsAnswered(0.6);
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.scene() == login_; }))
            << "the login scene";
        EXPECT_TRUE(hostkit::Settings::get().getBool("CloseSocket", false));
        EXPECT_EQ(servers_->receivedCount(0, c.id), sent + 1);
        return;
    }
    hostkit::RefPtr<GamePromptLayer> prompt = connectPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(servers_->receivedCount(0, c.id), sent + 2) << "one quiet try more";
    auto* retry = dynamic_cast<hostkit::Button*>(prompt->findByName("Button_2"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_NE(game(), nullptr);
    servers_->clearHooks();
    tap(retry);
    ASSERT_TRUE(driver_.pumpUntil([&] { return table() != nullptr; })) << "back at the table";
    hostkit::RefPtr<GameTableUI> back(table());
    ASSERT_TRUE(driver_.pumpUntil([&] { return back->getArrangement() != nullptr; }))
        << "the own deal again";
    EXPECT_EQ(logic().getReconnectFailures(), 0);
    overlayFades();
}

INSTANTIATE_TEST_SUITE_P(Servers, StalledReturnE2E,
                         ::testing::Values(Stall{"LoginNeverAnswered", MSG_LOGIN, false},
                                           Stall{"JoinNeverAnswered", MSG_JOIN_ROOM, false},
                                           Stall{"LinkClosedAtEveryLogin", MSG_LOGIN, true},
                                           Stall{"LinkClosedAtEveryJoin", MSG_JOIN_ROOM, true}),
                         [](const ::testing::TestParamInfo<Stall>& c) {
                             return std::string(c.param.name);
                         });

// The game server accepts the resume login without the player's record: the road cannot go on
// and ends at the login scene, without a join.
TEST_F(TableReturnE2E, AResumeLoginWithoutThePlayersRecordEndsAtTheLoginScene) {
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    Hook bare;
    bare.action = HookAction::Replace;
    bare.replies = {
        Packet{"ann", MSG_LOGIN_OK, localserver::kManagersBody,
               localserver::managersText({{"playerdb", {{"playerdb", {{"name", "ann"}}}}}})}};
    bare.uses = 1;
    servers_->setHook(0, MSG_LOGIN, bare);
    const size_t joins = servers_->receivedCount(0, MSG_JOIN_ROOM);
    ASSERT_NO_FATAL_FAILURE(dropAnn(keep));
    ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.scene() == login_; }));
    EXPECT_EQ(servers_->receivedCount(0, MSG_JOIN_ROOM), joins);
}

struct StateAsk {
    const char* name;
    int id; // the request for the room's state that the server answers by closing the link
};

void PrintTo(const StateAsk& c, std::ostream* os) {
    *os << c.name;
}

class StateRequestDroppedE2E : public TableReturnBase,
                               public ::testing::WithParamInterface<StateAsk> {};

// A game server that closes the link at every request for the room's state (the arranging
// states, or the round's hands and scores): the table comes back and goes again once more
// quietly, then the connect prompt stops the round trips; its yes, the server sound again,
// leads back to the table in its state.
TEST_P(StateRequestDroppedE2E, TheRoundTripsEndAtThePrompt) {
    const StateAsk c = GetParam();
    GameTableUI* screen = seated();
    ASSERT_NE(screen, nullptr);
    hostkit::RefPtr<GameTableUI> keep(screen);
    dealtAndArranged(screen);
    if (c.id == MSG_RESUME_SHOWDOWN) {
        roundEnds(screen);
    }
    Hook close;
    close.action = HookAction::Close;
    servers_->setHook(0, c.id, close);
    ASSERT_NO_FATAL_FAILURE(dropAnn(keep));
    hostkit::RefPtr<GamePromptLayer> prompt = connectPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(servers_->receivedCount(0, c.id), 2u) << "one quiet round trip more";
    EXPECT_EQ(table(), nullptr);
    servers_->clearHooks();
    tap(prompt->findByName("Button_2"));
    ASSERT_TRUE(driver_.pumpUntil([&] {
        return table() != nullptr && servers_->receivedCount(0, c.id) == 3u;
    })) << "back at the table";
    hostkit::RefPtr<GameTableUI> back(table());
    if (c.id == MSG_RESUME_SHOWDOWN) {
        showdownThenResult(back.get());
        EXPECT_EQ(roundRows(back.get()), kRoundRows);
    } else {
        roundEnds(back.get());
    }
    EXPECT_EQ(logic().getReconnectFailures(), 0);
    overlayFades();
}

INSTANTIATE_TEST_SUITE_P(States, StateRequestDroppedE2E,
                         ::testing::Values(StateAsk{"ArrangingStates", MSG_RESUME_ARRANGING},
                                           StateAsk{"HandsAndScores", MSG_RESUME_SHOWDOWN}),
                         [](const ::testing::TestParamInfo<StateAsk>& c) {
                             return std::string(c.param.name);
                         });

} // namespace
