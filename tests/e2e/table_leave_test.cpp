// Leaving and dissolving a room through the table screen against the stand-in servers: ann
// joins cy's two-seat room through the join dialog; she leaves before the first deal with the
// exit button; once the room has started, cy asks to dissolve it and ann's vote prompt is
// answered yes, no, or by the table's timer after 300 s on the manual clock; and a finished
// room of one round is extended from the final result screen.

#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GameLayer.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/JoinGameLayer.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "Interface/RoomLogic.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "ServerFixture.h"
#include "hostkit/files/Settings.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/LoadedGames.h"
#include "support/LobbyLogin.h"
#include "support/RoomFixture.h"
#include "table/CardText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using localserver::LocalServers;
using roomtest::RecordingScene;
using servertest::Answer;
using servertest::RawClient;
using tabletest::arrangementText;
using tabletest::cards;

class TableLeaveE2E : public e2etest::ServerFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare());
        hktest::bindGamesAsLoaded();
        localserver::ServerOptions options;
        options.roundOptions = {1, 10, 20, 30};
        ASSERT_NO_FATAL_FAILURE(startServers(options));
        addAccounts({"ann", "cy"}, 10, 1000);
        ASSERT_NO_FATAL_FAILURE(logInWithServerTable());
        player_.setPassword("pw-ann");
        player_.setHeadUrl("http://127.0.0.1/ann.png");
        // The table is held for minutes of manual time: no ping may reopen the hall under it.
        config_.setPingSuspended(true);
        enterGameScene();
        ASSERT_NE(hall(), nullptr);
    }
    void TearDown() override {
        config_.setPingSuspended(false);
        config_.clear();
        cy_.close();
        ServerFixture::TearDown();
        e2etest::logic().clearMode();
    }

    GPoker::GameTableUI* table() const { return e2etest::tableOn(driver_.scene()); }
    // A button of the table's own panel (the seats hold pictures of the same names).
    void tapButton(const std::string& name) {
        hostkit::Node* panel = table() ? table()->findByName("base") : nullptr;
        tap(panel ? panel->childByName(name) : nullptr);
    }
    GamePromptLayer* namedPrompt(const char* name) const {
        return dynamic_cast<GamePromptLayer*>(driver_.scene()->childByName(name));
    }
    static void press(GamePromptLayer* prompt, const char* button) {
        auto* b = dynamic_cast<hostkit::Button*>(prompt->findByName(button));
        ASSERT_NE(b, nullptr);
        prompt->menuEventCallBack(b, hostkit::TouchPhase::Ended);
    }
    // Packets of that id the game server got from ann.
    size_t fromAnn(int id) const {
        size_t n = 0;
        for (const auto& r : servers_->received())
            n += r.server == 0 && r.packet.id == id && r.packet.name == "ann" ? 1 : 0;
        return n;
    }

    // Cy's two-seat room of `rounds` on server 0, joined by ann through the home panel's join
    // dialog; cy has seen her sit down. The room number.
    std::string joinCysRoom(int rounds = 10) {
        EXPECT_TRUE(rawLogin(cy_, "cy", 0));
        Answer a;
        EXPECT_TRUE(e2etest::rawCreate(cy_, e2etest::roomFields(rounds, 1), a));
        const std::string room = a.value("roomNumber");
        tap(homePanel(), "jiaru");
        driver_.step(30);
        JoinGameLayer* join = visibleChild<JoinGameLayer>(homePanel());
        EXPECT_NE(join, nullptr);
        if (join == nullptr)
            return room;
        for (char d : room)
            tap(join->getKeypad(), std::string(1, d));
        EXPECT_TRUE(driver_.pumpUntil([&] { return table() != nullptr && hall() == nullptr; }));
        EXPECT_TRUE(cy_.receiveId(MSG_PLAYER_SAT, a));
        return room;
    }
    // Both get ready; the deal reaches ann's table.
    void startRound() {
        tapButton("zhunbei");
        ASSERT_TRUE(cy_.send(MSG_READY, "cy", "Account,cy"));
        Answer a;
        ASSERT_TRUE(cy_.receiveId(MSG_DEAL, a));
        ASSERT_TRUE(
            driver_.pumpUntil([&] { return table() != nullptr && table()->getIsInGame(); }));
    }
    // Cy asks to dissolve the running room; ann's vote prompt opens.
    GamePromptLayer* cyAsksToDissolve() {
        EXPECT_TRUE(cy_.send(MSG_DISSOLVE, "cy"));
        Answer a;
        EXPECT_TRUE(cy_.receiveId(MSG_DISSOLVE_WAIT, a));
        EXPECT_TRUE(driver_.pumpUntil(
            [&] { return namedPrompt(GPoker::GameTableUI::kVotePromptName) != nullptr; }));
        GamePromptLayer* vote = namedPrompt(GPoker::GameTableUI::kVotePromptName);
        EXPECT_TRUE(vote && vote->getPromptType() == MSG_DISSOLVE_VOTE);
        EXPECT_TRUE(vote && vote->isTwoButtons());
        return vote;
    }
    // The room is gone: the hall is back, "OK_1" shown, the result screen in its dissolved form.
    void expectDissolved() {
        ASSERT_TRUE(driver_.pumpUntil([&] { return hall() != nullptr; }));
        EXPECT_EQ(table(), nullptr);
        EXPECT_EQ(player_.getSeats(), nullptr);
        auto* result = dynamic_cast<GPoker::GPokerResultUI*>(
            driver_.scene()->childByName(GPoker::GPokerResultUI::kName));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->localZ(), GPoker::GPokerResultUI::kZOrder);
        EXPECT_TRUE(result->findByName("jixuyouxi")->isVisible());
        EXPECT_FALSE(result->findByName("likaifangjian")->isVisible());
        EXPECT_EQ(promptText(), text("OK_1"));
        Answer a;
        EXPECT_TRUE(cy_.receiveId(MSG_DISSOLVE_DONE, a));
    }

    // Plays the room's one round: fixed hands, both arrange (ann's arrangement goes out as her
    // arrangement screen sends it), and the round's scores reach ann's table; then the round
    // result panel and the final result screen follow on the manual clock.
    GPoker::GPokerResultUI* playTheOnlyRound() {
        const char* const cyHand = e2etest::kBob;
        const char* const annHand = e2etest::kAnn;
        EXPECT_TRUE(servers_->setNextDeck(e2etest::deckOf({cyHand, annHand})));
        startRound();
        EXPECT_TRUE(cy_.send(MSG_ARRANGE, "cy", arrangementText(cards(cyHand)), 2));
        LevelManage own;
        EXPECT_TRUE(own.setBuffer(arrangementText(cards(annHand)).c_str(), true, BUFFER_TEXT));
        EXPECT_EQ(config_.Sends(&own, MSG_ARRANGE, "ann"), 1);
        Answer a;
        EXPECT_TRUE(cy_.receiveId(MSG_SCORES, a));
        // The showdown plays, then the round result panel; its button leads to the final result.
        hostkit::Node* round = nullptr;
        for (int step = 0; step < 120 && round == nullptr; ++step) {
            driver_.advance(0.5);
            round = table() ? table()->findByName("GameResult") : nullptr;
        }
        EXPECT_NE(round, nullptr);
        if (round == nullptr)
            return nullptr;
        driver_.advance(1.0);
        tap(round, "queding");
        driver_.step(2);
        return dynamic_cast<GPoker::GPokerResultUI*>(
            driver_.scene()->childByName(GPoker::GPokerResultUI::kName));
    }
    // The room of one round played, then extended by ann or by cy.
    void extendFinishedRoom(bool annExtends);
    void closeWithMoreQueued(int closing);

    cIndexManger index_;
    RawClient cy_;
};

TEST_F(TableLeaveE2E, LeavingBeforeTheFirstDealReturnsToTheHall) {
    const std::string room = joinCysRoom();
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(player_.getRoomNumber(), room);
    tapButton("tuichu");
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() != nullptr; }));
    EXPECT_EQ(table(), nullptr);
    EXPECT_EQ(fromAnn(MSG_LEAVE_ROOM), 1u);
    EXPECT_EQ(player_.getSeats(), nullptr);
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("roomNumber"), "0");
    Answer a;
    ASSERT_TRUE(cy_.receiveId(MSG_PLAYER_LEFT, a));
    EXPECT_EQ(a.value("Nameid"), "ann");
}

TEST_F(TableLeaveE2E, AVoteAcceptedDissolvesTheRoom) {
    joinCysRoom();
    startRound();
    GamePromptLayer* vote = cyAsksToDissolve();
    ASSERT_NE(vote, nullptr);
    EXPECT_EQ(vote->getContentText()->text(), text("Question_1"));
    press(vote, "Button_2");
    expectDissolved();
    EXPECT_EQ(fromAnn(MSG_DISSOLVE_AGREE), 1u);
    // The timer went with the table: nothing more is sent.
    driver_.advance(301);
    EXPECT_EQ(fromAnn(MSG_DISSOLVE_AGREE), 1u);
}

TEST_F(TableLeaveE2E, AVoteRefusedKeepsTheTableAndStopsTheAutomaticYes) {
    joinCysRoom();
    startRound();
    GamePromptLayer* vote = cyAsksToDissolve();
    ASSERT_NE(vote, nullptr);
    press(vote, "Button_1");
    ASSERT_TRUE(
        driver_.pumpUntil([&] { return namedPrompt("GAMESERVER_CTECT_QUIT_NO") != nullptr; }));
    EXPECT_EQ(namedPrompt("GAMESERVER_CTECT_QUIT_NO")->getContentText()->text(), text("NO_1"));
    EXPECT_EQ(namedPrompt(GPoker::GameTableUI::kVotePromptName), nullptr);
    Answer a;
    EXPECT_TRUE(cy_.receiveId(MSG_DISSOLVE_REFUSED, a));
    EXPECT_EQ(fromAnn(MSG_DISSOLVE_DISAGREE), 1u);
    ASSERT_NE(table(), nullptr);
    driver_.advance(301);
    driver_.step(5);
    EXPECT_EQ(fromAnn(MSG_DISSOLVE_AGREE), 0u);
    EXPECT_NE(table(), nullptr);
}

TEST_F(TableLeaveE2E, AVoteLeftUnansweredIsAgreedByTheTimerAfter300Seconds) {
    joinCysRoom();
    startRound();
    ASSERT_NE(cyAsksToDissolve(), nullptr);
    driver_.advance(299.9);
    driver_.step();
    EXPECT_EQ(fromAnn(MSG_DISSOLVE_AGREE), 0u);
    EXPECT_NE(namedPrompt(GPoker::GameTableUI::kVotePromptName), nullptr);
    driver_.advance(0.2);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_DISSOLVE_AGREE, 1));
    expectDissolved();
    EXPECT_EQ(fromAnn(MSG_DISSOLVE_AGREE), 1u);
}

// The message that closes ann's table arrives with more table messages queued behind it, in
// one read: they find no table (the controller went inside the first), and nothing of them
// shows or crashes; the hall is back with at most the dissolved room's result screen.
void TableLeaveE2E::closeWithMoreQueued(int closing) {
    joinCysRoom();
    startRound();
    GamePromptLayer* vote = cyAsksToDissolve();
    ASSERT_NE(vote, nullptr);
    const std::string cy = localserver::fieldsText({{"Nameid", "cy"}});
    localserver::Hook burst;
    burst.action = localserver::HookAction::Replace;
    burst.uses = 1;
    for (int id : {closing, MSG_PLAYER_LEFT, MSG_DISSOLVE_VOTE, MSG_DISSOLVE_DONE,
                   MSG_PLAYER_DROPPED, MSG_DISSOLVE_WAIT, MSG_ROOM_CLOSED, MSG_LEAVE_ROOM_OK}) {
        localserver::Packet p;
        p.name = "ann";
        p.id = id;
        if (id == MSG_PLAYER_LEFT || id == MSG_PLAYER_DROPPED) {
            p.bodyType = localserver::kFieldsBody;
            p.body = cy;
        }
        burst.replies.push_back(p);
    }
    servers_->setHook(0, MSG_DISSOLVE_AGREE, burst);
    press(vote, "Button_2");
    ASSERT_TRUE(driver_.pumpUntil([&] { return hall() != nullptr; }));
    driver_.step(10);
    EXPECT_EQ(table(), nullptr);
    EXPECT_EQ(player_.getSeats(), nullptr);
    EXPECT_EQ(namedPrompt(GPoker::GameTableUI::kVotePromptName), nullptr);
    EXPECT_EQ(namedPrompt("GAMESERVER_CTECT_QUIT_WAIT"), nullptr);
    size_t results = 0;
    for (hostkit::Node* child : driver_.scene()->children())
        results += dynamic_cast<GPoker::GPokerResultUI*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(results, closing == MSG_DISSOLVE_DONE ? 1u : 0u);
    driver_.advance(301);
    driver_.step(5);
    EXPECT_EQ(fromAnn(MSG_DISSOLVE_AGREE), 1u);
}

TEST_F(TableLeaveE2E, LeftWithMoreTableMessagesQueued) {
    closeWithMoreQueued(MSG_LEAVE_ROOM_OK);
}

TEST_F(TableLeaveE2E, DissolvedWithMoreTableMessagesQueued) {
    closeWithMoreQueued(MSG_DISSOLVE_DONE);
}

TEST_F(TableLeaveE2E, ClosedWithMoreTableMessagesQueued) {
    closeWithMoreQueued(MSG_ROOM_CLOSED);
}

// The game server is lost while cy's vote waits on ann's table: the table goes and its vote
// prompt with it (its answers would reach nobody), and the automatic yes never fires.
TEST_F(TableLeaveE2E, TheVotePromptGoesWithTheTableWhenTheGameServerIsLost) {
    joinCysRoom();
    startRound();
    ASSERT_NE(cyAsksToDissolve(), nullptr);
    ASSERT_TRUE(servers_->dropClient(0, "ann"));
    ASSERT_TRUE(driver_.pumpUntil([&] { return table() == nullptr; }));
    driver_.step(5);
    EXPECT_EQ(namedPrompt(GPoker::GameTableUI::kVotePromptName), nullptr);
    driver_.advance(301);
    driver_.step(5);
    EXPECT_EQ(fromAnn(MSG_DISSOLVE_AGREE), 0u);
}

// A finished room of one round, extended from the final result screen: by ann (she becomes
// the owner, her screen offers to continue, and a new game record starts) or by cy (ann's screen
// says so over the final result and offers to continue).
void TableLeaveE2E::extendFinishedRoom(bool annExtends) {
    // One round costs one room card here.
    Levels* price = db_.getHttpUpAutoSpript("config")->getLevels("config2");
    ASSERT_NE(price, nullptr);
    price->changeIntValue("Round1", 1);
    price->changeIntValue("NeedCard1", 1);
    const std::string room = joinCysRoom(1);
    EXPECT_EQ(player_.getRoundALL(), 1);
    GPoker::GPokerResultUI* result = playTheOnlyRound();
    ASSERT_NE(result, nullptr);
    hostkit::RefPtr<GPoker::GPokerResultUI> keep(result);
    ASSERT_NE(table(), nullptr);
    Answer a;
    if (annExtends) {
        hostkit::Node* extend = result->findByName("fangjianxufei");
        ASSERT_NE(extend, nullptr);
        ASSERT_TRUE(extend->isVisible());
        tap(extend);
        ASSERT_TRUE(cy_.receiveId(MSG_PLAYER_EXTENDED, a));
        EXPECT_EQ(a.value("Account"), "ann");
        ASSERT_TRUE(driver_.pumpUntil([&] {
            const Levels* own = player_.getSeats() ? player_.getSeats()->getPlayer("ann") : nullptr;
            return own != nullptr && own->getStrValue("Master") == "true";
        }));
        EXPECT_EQ(player_.getSeats()->getPlayer("cy")->getStrValue("Master"), "false");
        EXPECT_EQ(fromAnn(MSG_EXTEND), 1u);
    } else {
        ASSERT_TRUE(cy_.send(MSG_EXTEND, "cy"));
        ASSERT_TRUE(cy_.receiveId(MSG_EXTEND_OK, a));
        ASSERT_TRUE(
            driver_.pumpUntil([&] { return result->childByName("Tag_TipLayout") != nullptr; }));
        EXPECT_EQ(player_.getSeats()->getPlayer("cy")->getStrValue("Master"), "true");
        EXPECT_FALSE(table()->getIsInGame());
        EXPECT_EQ(fromAnn(MSG_EXTEND), 0u);
    }
    driver_.step(2);
    EXPECT_TRUE(result->findByName("jixuyouxi")->isVisible());
    EXPECT_FALSE(result->findByName("fangjianxufei")->isVisible());
    // The extended room is a new game record, starting without a result.
    LevelManage record;
    EXPECT_TRUE(record.loadScript2("ann.2-" + room + "#2.db", true));
    ASSERT_NE(record.getLevels("1"), nullptr);
    EXPECT_EQ(record.getLevels("1")->getStrValue("Data"), "NULL");
}

// A finished room of one round, extended by ann from the final result screen: she becomes the
// owner, her screen offers to continue, and a new game record starts.
TEST_F(TableLeaveE2E, AFinishedRoomExtendedFromTheFinalResultScreen) {
    extendFinishedRoom(true);
}

// Extended by cy: ann's final result screen says so and offers to continue.
TEST_F(TableLeaveE2E, AFinishedRoomExtendedByAnotherPlayer) {
    extendFinishedRoom(false);
}

} // namespace
