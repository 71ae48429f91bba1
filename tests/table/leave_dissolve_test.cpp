// Leaving, dissolving and extending a room through the controller and the scene's pump, with a
// recording table screen: the answers to a leave, players leaving and dropping out, the room
// closed, the dissolve vote and its prompts, the dissolved room's result screen, the extension
// answers, the prompt answers after the table is gone, and the local cost of an extension.

#include "TableFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GPoker::GPokerResultUI;
using Lines = std::vector<std::string>;

class LeaveDissolve : public tabletest::TableTest {
public:
    // The own player at logical seat 1 (the owner), acc2 at 2 and acc3 at 0; the screen open.
    void seatThree() {
        player_.makeSeats()->insertPlayer(kOwn, "Ann", "http://h/acc1.png", 1, 0, true);
        open();
        logic_->loadUser(false);
        ASSERT_EQ(deliverRecord(MSG_PLAYER_SAT, sitDown("acc2", "Bo", 2, 5, false)), 1);
        ASSERT_EQ(deliverRecord(MSG_PLAYER_SAT, sitDown("acc3", "Cy", 0, 7, false)), 1);
        table_.take();
    }
    // A fresh table in the same test; the registry goes first, as it holds the old scripts.
    void restart() {
        TearDown();
        player_.deleteSeats();
        table_.afterCall = nullptr;
        table_.calls.clear();
        table_.inGame = false;
        table_.selfReady = false;
        config_.sent.clear();
        while (!prompts().empty())
            prompts().front()->removeFromParent();
        SetUp();
    }
    // The screen closes the table on exitRoom, as the table screen does: the controller goes.
    void closeOnExit() {
        table_.afterCall = [this] {
            if (!table_.calls.empty() && table_.calls.back() == "exitRoom")
                logic_.reset();
        };
    }

    hostkit::Scene* scene() const { return hostkit::Director::get().runningScene(); }
    std::vector<GamePromptLayer*> prompts() const {
        std::vector<GamePromptLayer*> out;
        for (hostkit::Node* child : scene()->children()) {
            if (auto* prompt = dynamic_cast<GamePromptLayer*>(child))
                out.push_back(prompt);
        }
        return out;
    }
    GamePromptLayer* prompt(const std::string& name) const {
        return dynamic_cast<GamePromptLayer*>(scene()->childByName(name));
    }
    GamePromptLayer* lastPrompt() const {
        auto all = prompts();
        return all.empty() ? nullptr : all.back();
    }
    static std::string content(GamePromptLayer* p) {
        return p && p->getContentText() ? p->getContentText()->text() : "<none>";
    }
    // Presses the prompt's yes (or, with two buttons, its no) button.
    static void press(GamePromptLayer* p, bool yes = true) {
        const char* name = !p->isTwoButtons() ? "Button_3" : yes ? "Button_2" : "Button_1";
        auto* button = dynamic_cast<hostkit::Button*>(p->findByName(name));
        ASSERT_NE(button, nullptr);
        p->menuEventCallBack(button, hostkit::TouchPhase::Ended);
    }
    std::vector<int> sentIds() const {
        std::vector<int> ids;
        for (const tabletest::Sent& s : config_.sent)
            ids.push_back(s.id);
        return ids;
    }
    GPokerResultUI* openResult() {
        auto* result = hostkit::create<GPokerResultUI>();
        EXPECT_NE(result, nullptr);
        if (result != nullptr)
            scene()->add(result, GPokerResultUI::kZOrder, GPokerResultUI::kName);
        return result;
    }
    GPokerResultUI* resultScreen() const {
        return dynamic_cast<GPokerResultUI*>(scene()->childByName(GPokerResultUI::kName));
    }
    static bool shown(hostkit::Node* root, const char* name) {
        hostkit::Node* node = root ? root->findByName(name) : nullptr;
        return node != nullptr && node->isVisible();
    }
    bool owns(const std::string& account) const {
        const Levels* seat = player_.getSeats()->getPlayer(account);
        return seat != nullptr && seat->getStrValue("Master") == "true";
    }
    // Every text of the subtree, depth first.
    static std::vector<std::string> textsOf(hostkit::Node* node) {
        std::vector<std::string> out;
        if (auto* t = dynamic_cast<hostkit::Text*>(node))
            out.push_back(t->text());
        for (hostkit::Node* child : node->children()) {
            auto more = textsOf(child);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
    std::string text(const char* key) { return db_.getText2(key, "Text_China"); }
};

TEST_F(LeaveDissolve, LeavingAcceptedRefusedAndAsked) {
    seatThree();
    player_.getLevel("userdb", "userdb")->changeStrValue("roomNumber", "201234");
    closeOnExit();
    EXPECT_EQ(deliver(MSG_LEAVE_ROOM_OK, 0, ""), 1);
    EXPECT_EQ(table_.take(), (Lines{"exitRoom"}));
    EXPECT_EQ(logic_, nullptr);
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("roomNumber"), "0");
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("SeatPos"), "-1");

    // Refused: a prompt whose button does nothing.
    table_.afterCall = nullptr;
    open();
    EXPECT_EQ(deliver(MSG_LEAVE_ROOM_REFUSED, 0, ""), 1);
    GamePromptLayer* refused = lastPrompt();
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->getPromptType(), MSG_LEAVE_ROOM_REFUSED);
    EXPECT_EQ(content(refused), text("Error_6"));
    EXPECT_FALSE(refused->isTwoButtons());
    press(refused);
    driver_.step();
    EXPECT_TRUE(config_.sent.empty());
    EXPECT_TRUE(table_.calls.empty());

    // The server asks the player to leave: the leave request goes out.
    EXPECT_EQ(deliver(MSG_LEAVE_ASKED, 0, ""), 1);
    ASSERT_EQ(config_.sent.size(), 1u);
    EXPECT_EQ(config_.sent[0].id, MSG_LEAVE_ROOM);
    EXPECT_EQ(config_.sent[0].name, kOwn);
    EXPECT_EQ(config_.sent[0].groups, nullptr);
}

// Each row: who leaves or drops out, and whether a game runs; then the screen's calls and
// whether the seat record is gone. acc2 sits at view 1, acc3 at view 3 (own seat 1 of three).
TEST_F(LeaveDissolve, PlayersLeavingAndDroppingOut) {
    struct Case {
        int id;
        const char* account;
        bool inGame;
        Lines calls;
        bool recordGone;
    };
    const Lines reload = {"addUser 0 acc1 Ann 0 owner state1",
                          "addUser 1 acc2 Bo 0 state1",
                          "setSelfReady 0",
                          "ShowInvitation 1",
                          "setSelfReady 0",
                          "ShowInvitation 1"};
    auto withReload = [&](Lines first) {
        Lines all = std::move(first);
        all.insert(all.end(), reload.begin(), reload.end());
        return all;
    };
    const Case cases[] = {
        {MSG_PLAYER_LEFT, "acc3", false, withReload({"removeUser 3"}), true},
        {MSG_PLAYER_LEFT,
         "acc3",
         true,
         {"removeUser 3", "addUser 0 acc1 Ann 0 owner state1", "addUser 1 acc2 Bo 0 state1",
          "ShowInvitation 0", "showReadyButton 0", "ShowInvitation 0", "showReadyButton 0"},
         true},
        // An account without a seat takes no one's seat away.
        {MSG_PLAYER_LEFT, "nobody", false, {}, false},
        {MSG_PLAYER_DROPPED,
         "acc3",
         true,
         {"setUserOutLine 3", "ShowInvitation 0", "showReadyButton 0"},
         true},
        {MSG_PLAYER_DROPPED, "acc3", false, withReload({"removeUser 3"}), true},
        {MSG_PLAYER_DROPPED, "nobody", true, {"ShowInvitation 0", "showReadyButton 0"}, false},
        {MSG_PLAYER_DROPPED,
         "nobody",
         false,
         {"addUser 0 acc1 Ann 0 owner state1", "addUser 1 acc2 Bo 0 state1",
          "addUser 3 acc3 Cy 0 state1", "ShowInvitation 0", "ShowInvitation 0"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.account + (c.inGame ? " in game" : ""));
        restart();
        seatThree();
        table_.inGame = c.inGame;
        EXPECT_EQ(deliverRecord(c.id, std::string("Nameid,") + c.account), 1);
        Lines calls = table_.take();
        // Seat order follows the registry's hash order: compare as sets of lines.
        std::sort(calls.begin(), calls.end());
        Lines expected = c.calls;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(player_.getSeats()->getPlayer("acc3") == nullptr, c.recordGone);
    }

    // Without a seat registry nothing happens.
    restart();
    open();
    EXPECT_EQ(deliverRecord(MSG_PLAYER_LEFT, "Nameid,acc2"), 1);
    EXPECT_EQ(deliverRecord(MSG_PLAYER_DROPPED, "Nameid,acc2"), 1);
    EXPECT_TRUE(table_.calls.empty());
}

TEST_F(LeaveDissolve, TheRoomClosedTurnsAnOpenResultScreenIntoItsDissolvedForm) {
    for (bool withResult : {false, true}) {
        SCOPED_TRACE(withResult);
        restart();
        seatThree();
        GPokerResultUI* result = withResult ? openResult() : nullptr;
        if (result != nullptr)
            result->showContinueBtn();
        closeOnExit();
        EXPECT_EQ(deliver(MSG_ROOM_CLOSED, 0, ""), 1);
        EXPECT_EQ(table_.take(), (Lines{"exitRoom"}));
        EXPECT_EQ(logic_, nullptr);
        EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("roomNumber"), "0");
        EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("SeatPos"), "-1");
        GamePromptLayer* closed = lastPrompt();
        ASSERT_NE(closed, nullptr);
        EXPECT_EQ(closed->getPromptType(), MSG_LEAVE_ROOM_OK);
        EXPECT_EQ(content(closed), text("Error_7"));
        if (result != nullptr) {
            EXPECT_TRUE(shown(result, "jixuyouxi"));
            EXPECT_FALSE(shown(result, "fangjianxufei"));
            EXPECT_FALSE(shown(result, "likaifangjian"));
        }
    }
}

TEST_F(LeaveDissolve, TheVoteOfAnotherPlayer) {
    seatThree();
    // The own request's prompt, as the table screen shows it, gives way to the vote.
    GamePromptLayer* own = GamePromptLayer::createWithTwo();
    own->init(MSG_DISSOLVE, "own", "");
    own->setName("GAMESERVER_CTECT_QUIT");

    EXPECT_EQ(deliver(MSG_DISSOLVE_VOTE, 0, ""), 1);
    EXPECT_EQ(prompt("GAMESERVER_CTECT_QUIT"), nullptr);
    GamePromptLayer* vote = prompt("GAMESERVER_CTECT_CLIENT_QUIT");
    ASSERT_NE(vote, nullptr);
    EXPECT_EQ(vote->getPromptType(), MSG_DISSOLVE_VOTE);
    EXPECT_TRUE(vote->isTwoButtons());
    EXPECT_EQ(content(vote), text("Question_1"));
    EXPECT_EQ(table_.take(), (Lines{"startScheduleAgreeClientClose"}));

    // A second request while the prompt is open: no second prompt, no second timer.
    EXPECT_EQ(deliver(MSG_DISSOLVE_VOTE, 0, ""), 1);
    EXPECT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(table_.take().empty());

    press(vote, true);
    driver_.advance(1.0);
    EXPECT_EQ(table_.take(), (Lines{"closeScheduleAgreeClientClose"}));
    EXPECT_EQ(sentIds(), (std::vector<int>{MSG_DISSOLVE_AGREE}));
    EXPECT_EQ(config_.sent[0].name, kOwn);

    // Refused this time.
    config_.sent.clear();
    EXPECT_EQ(deliver(MSG_DISSOLVE_VOTE, 0, ""), 1);
    table_.take();
    press(prompt("GAMESERVER_CTECT_CLIENT_QUIT"), false);
    driver_.step();
    EXPECT_EQ(table_.take(), (Lines{"closeScheduleAgreeClientClose"}));
    EXPECT_EQ(sentIds(), (std::vector<int>{MSG_DISSOLVE_DISAGREE}));

    // The vote prompt goes with the table whose controller its answers call; one answered
    // after the table has closed sends nothing.
    config_.sent.clear();
    EXPECT_EQ(deliver(MSG_DISSOLVE_VOTE, 0, ""), 1);
    hostkit::RefPtr<GamePromptLayer> held(prompt("GAMESERVER_CTECT_CLIENT_QUIT"));
    ASSERT_NE(held.get(), nullptr);
    logic_.reset();
    EXPECT_EQ(prompt("GAMESERVER_CTECT_CLIENT_QUIT"), nullptr);
    press(held.get(), true);
    driver_.step();
    EXPECT_TRUE(config_.sent.empty());

    // So the vote of the next table (the room entered again) gets its prompt and its timer.
    open();
    table_.take();
    EXPECT_EQ(deliver(MSG_DISSOLVE_VOTE, 0, ""), 1);
    EXPECT_EQ(table_.take(), (Lines{"startScheduleAgreeClientClose"}));
    ASSERT_NE(prompt("GAMESERVER_CTECT_CLIENT_QUIT"), nullptr);
    press(prompt("GAMESERVER_CTECT_CLIENT_QUIT"), true);
    driver_.step();
    EXPECT_EQ(sentIds(), (std::vector<int>{MSG_DISSOLVE_AGREE}));
    config_.sent.clear();
    logic_.reset();

    // Only the vote's answers send anything.
    open();
    table_.take();
    for (int id : {MSG_LEAVE_ROOM_REFUSED, MSG_EXTEND_NOTICE, MSG_DISSOLVE_REFUSED, 0}) {
        logic_->mOK(id);
        logic_->mCancel(id);
    }
    EXPECT_TRUE(config_.sent.empty());
    EXPECT_TRUE(table_.calls.empty());
}

TEST_F(LeaveDissolve, TheOwnRequestWaitsAndIsRefused) {
    seatThree();
    EXPECT_EQ(deliver(MSG_DISSOLVE_WAIT, 0, ""), 1);
    EXPECT_EQ(deliver(MSG_DISSOLVE_WAIT, 0, ""), 1);
    EXPECT_EQ(prompts().size(), 1u);
    GamePromptLayer* wait = prompt("GAMESERVER_CTECT_QUIT_WAIT");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->getPromptType(), MSG_DISSOLVE_WAIT);
    EXPECT_EQ(content(wait), text("Question_6"));

    // Another player's vote is open too when the refusal comes: both prompts go, and so does
    // the automatic yes, which would otherwise agree to a vote that is over.
    EXPECT_EQ(deliver(MSG_DISSOLVE_VOTE, 0, ""), 1);
    table_.take();
    EXPECT_EQ(deliver(MSG_DISSOLVE_REFUSED, 0, ""), 1);
    EXPECT_EQ(deliver(MSG_DISSOLVE_REFUSED, 0, ""), 1);
    EXPECT_EQ(prompt("GAMESERVER_CTECT_QUIT_WAIT"), nullptr);
    EXPECT_EQ(prompt("GAMESERVER_CTECT_CLIENT_QUIT"), nullptr);
    EXPECT_EQ(prompts().size(), 1u);
    GamePromptLayer* no = prompt("GAMESERVER_CTECT_QUIT_NO");
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(no->getPromptType(), MSG_DISSOLVE_REFUSED);
    EXPECT_EQ(content(no), text("NO_1"));
    EXPECT_EQ(table_.take(),
              (Lines{"closeScheduleAgreeClientClose", "closeScheduleAgreeClientClose"}));
    press(no);
    driver_.step();
    EXPECT_TRUE(config_.sent.empty());
}

// The room is dissolved: the table closes (and the controller with it), and the result screen
// shows every player of the copy table, also one who left before.
TEST_F(LeaveDissolve, ADissolvedRoomShowsTheResultScreenFromTheSeatCopy) {
    seatThree();
    EXPECT_EQ(deliverRecord(MSG_PLAYER_LEFT, "Nameid,acc3"), 1);
    EXPECT_EQ(player_.getSeats()->getPlayer("acc3"), nullptr);
    EXPECT_EQ(deliver(MSG_DISSOLVE_WAIT, 0, ""), 1);
    GamePromptLayer* refusedBefore = GamePromptLayer::createWithOne();
    refusedBefore->init(MSG_DISSOLVE_REFUSED, "no", "");
    refusedBefore->setName("GAMESERVER_CTECT_QUIT_NO");
    config_.setResumeAnswer(new Levels());
    table_.take();
    closeOnExit();
    EXPECT_EQ(deliver(MSG_DISSOLVE_DONE, 0, ""), 1);
    EXPECT_EQ(table_.take(), (Lines{"closeScheduleAgreeClientClose", "exitRoom"}));
    EXPECT_EQ(logic_, nullptr);
    EXPECT_EQ(config_.getResumeAnswer(), nullptr);
    EXPECT_EQ(prompt("GAMESERVER_CTECT_QUIT_WAIT"), nullptr);
    EXPECT_EQ(prompt("GAMESERVER_CTECT_QUIT_NO"), nullptr);
    GamePromptLayer* done = lastPrompt();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->getPromptType(), MSG_DISSOLVE_DONE);
    EXPECT_EQ(content(done), text("OK_1"));

    GPokerResultUI* result = resultScreen();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->localZ(), GPokerResultUI::kZOrder);
    std::vector<std::string> names;
    for (int k = 1; k <= 3; ++k) {
        hostkit::Node* row = result->findByName("wanjia" + std::to_string(k));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isVisible()) << k;
        names.push_back(dynamic_cast<hostkit::Text*>(row->findByName("name"))->text());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bo", "Cy"}));
    EXPECT_TRUE(shown(result, "jixuyouxi"));
    EXPECT_FALSE(shown(result, "fangjianxufei"));
    EXPECT_FALSE(shown(result, "likaifangjian"));
}

// Dissolved while the room's own final result is open (a vote that ended after the last
// round): that screen offers to extend, continue or leave a room that is gone, so only the
// dissolved room's screen stays.
TEST_F(LeaveDissolve, ADissolvedRoomReplacesAnOpenResultScreen) {
    seatThree();
    hostkit::RefPtr<GPokerResultUI> before(openResult());
    ASSERT_NE(before.get(), nullptr);
    before->showContinueBtn();
    closeOnExit();
    EXPECT_EQ(deliver(MSG_DISSOLVE_DONE, 0, ""), 1);
    EXPECT_EQ(logic_, nullptr);
    std::vector<GPokerResultUI*> screens;
    for (hostkit::Node* child : scene()->children())
        if (auto* r = dynamic_cast<GPokerResultUI*>(child))
            screens.push_back(r);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0], before.get());
    EXPECT_EQ(before->parent(), nullptr);
    EXPECT_TRUE(shown(screens[0], "jixuyouxi"));
    EXPECT_FALSE(shown(screens[0], "likaifangjian"));
}

// Dissolved with no seat registry at all: the result screen comes without rows.
TEST_F(LeaveDissolve, ADissolvedRoomWithoutSeatsStillEndsTheTable) {
    open();
    EXPECT_EQ(deliver(MSG_DISSOLVE_DONE, 0, ""), 1);
    EXPECT_TRUE(table_.saw("exitRoom"));
    ASSERT_NE(resultScreen(), nullptr);
    EXPECT_FALSE(shown(resultScreen(), "wanjia1"));
}

TEST_F(LeaveDissolve, TheOwnExtensionMakesThePlayerTheOwner) {
    for (bool withResult : {false, true}) {
        SCOPED_TRACE(withResult);
        restart();
        player_.makeSeats()->insertPlayer(kOwn, "Ann", "http://h/acc1.png", 1, 0, false);
        open();
        logic_->loadUser(false);
        ASSERT_EQ(deliverRecord(MSG_PLAYER_SAT, sitDown("acc2", "Bo", 2, 5, true)), 1);
        player_.getSeats()->setLastTotalPoint("acc2", 9);
        GPokerResultUI* result = withResult ? openResult() : nullptr;
        table_.take();
        EXPECT_EQ(deliver(MSG_EXTEND_OK, 0, ""), 1);
        EXPECT_TRUE(owns(kOwn));
        EXPECT_EQ(player_.getSeats()->getPlayer("acc2")->getStrValue("Master"), "false");
        EXPECT_EQ(player_.getSeats()->getLastTotalPoint("acc2"), 0);
        const Lines calls = table_.take();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "setIsContinue"), withResult ? 0 : 1);
        if (result != nullptr) {
            EXPECT_TRUE(shown(result, "jixuyouxi"));
            EXPECT_FALSE(shown(result, "fangjianxufei"));
        }
        // A new record of the room starts: round 1 without a result yet.
        LevelManage file;
        ASSERT_TRUE(file.loadScript2("acc1.3-201234#1.db", true));
        ASSERT_NE(file.getLevels("1"), nullptr);
        EXPECT_EQ(file.getLevels("1")->getStrValue("Data"), "NULL");
    }
}

TEST_F(LeaveDissolve, AnotherPlayersExtension) {
    for (bool withResult : {false, true}) {
        SCOPED_TRACE(withResult);
        restart();
        seatThree();
        table_.inGame = true;
        player_.setInGame(true);
        for (const char* name : {"GAMESERVER_CTECT_QUIT", "GAMESERVER_CTECT_CLIENT_QUIT",
                                 "GAMESERVER_CTECT_QUIT_WAIT"}) {
            GamePromptLayer* open = GamePromptLayer::createWithOne();
            open->init(1, name, "");
            open->setName(name);
        }
        GPokerResultUI* result = withResult ? openResult() : nullptr;
        EXPECT_EQ(deliverRecord(MSG_PLAYER_EXTENDED, "Account,acc2,NickName,Bo"), 1);
        EXPECT_TRUE(owns("acc2"));
        EXPECT_FALSE(owns(kOwn));
        EXPECT_FALSE(player_.getInGame());
        EXPECT_TRUE(prompts().empty());
        const Lines calls = table_.take();
        EXPECT_EQ(calls.front(), "setIsInGame 0");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "closeScheduleAgreeClientClose"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "setIsContinue"), withResult ? 0 : 1);
        hostkit::Node* toastParent = withResult ? static_cast<hostkit::Node*>(result) : scene();
        hostkit::Node* toast = toastParent->childByName("Tag_TipLayout");
        ASSERT_NE(toast, nullptr);
        const auto texts = textsOf(toast);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Bo" + text("NO_11")), texts.end());
        if (result != nullptr) {
            EXPECT_TRUE(shown(result, "jixuyouxi"));
        }
        LevelManage file;
        EXPECT_TRUE(file.loadScript2("acc1.3-201234#1.db", true));
    }

    // Without a record: only the index line and the seat check.
    restart();
    seatThree();
    EXPECT_EQ(deliver(MSG_PLAYER_EXTENDED, 0, ""), 1);
    EXPECT_TRUE(owns(kOwn));
    EXPECT_FALSE(table_.saw("setIsContinue"));
    LevelManage file;
    EXPECT_TRUE(file.loadScript2("acc1.3-201234#1.db", true));
}

TEST_F(LeaveDissolve, AnExtensionNoticeAndOtherIds) {
    seatThree();
    EXPECT_EQ(deliverRecord(MSG_EXTEND_NOTICE, "NickName,Bo"), 1);
    GamePromptLayer* notice = lastPrompt();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getPromptType(), MSG_EXTEND_NOTICE);
    EXPECT_EQ(content(notice), text("NO_12") + " Bo" + text("NO_11"));
    press(notice);
    driver_.step();
    EXPECT_TRUE(config_.sent.empty());
    EXPECT_EQ(logic_->dealRebuy(MSG_EXTEND, nullptr), 0);
    EXPECT_EQ(logic_->dealRebuy(MSG_EXTEND_OK - 1, nullptr), 0);
}

// The local cost of an extension: "Round<i>" that equals the room's rounds picks "NeedCard<i>"
// (1 when none does), paid from room cards, then gold at "oneCard2Gold" per missing card.
TEST_F(LeaveDissolve, TheLocalCostOfAnExtension) {
    struct Case {
        const char* config; // the mode's group
        int rounds;
        const char* cards;
        const char* gold;
        bool paid;
        const char* cardsAfter;
        const char* goldAfter;
    };
    const Case cases[] = {
        {"Round1,8,NeedCard1,1,Round2,16,NeedCard2,2,oneCard2Gold,100", 16, "5", "300", true, "3",
         "300"},
        {"Round1,8,NeedCard1,1,Round2,16,NeedCard2,2,oneCard2Gold,100", 16, "1", "100", true, "0",
         "0"},
        {"Round1,8,NeedCard1,1,Round2,16,NeedCard2,2,oneCard2Gold,100", 16, "1", "99", false, "1",
         "99"},
        // No round count matches: one card.
        {"Round1,8,NeedCard1,3,oneCard2Gold,100", 5, "1", "0", true, "0", "0"},
        // A rate of 0 buys nothing with gold, and does not divide by zero.
        {"Round1,8,NeedCard1,2,oneCard2Gold,0", 8, "1", "500", false, "1", "500"},
        {"Round1,8,NeedCard1,2,oneCard2Gold,0", 8, "2", "500", true, "0", "500"},
        // A price that is not configured is not charged.
        {"Round1,8,oneCard2Gold,100", 8, "5", "300", false, "5", "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " cards " + c.cards + " gold " + c.gold);
        LevelManage* block = db_.getHttpUpAutoSpript("config");
        ASSERT_NE(block, nullptr);
        block->delLevels("config3");
        auto* mode = new Levels();
        ASSERT_TRUE(mode->setBuffer(c.config, BUFFER_TEXT));
        block->insert("config3", mode);
        Levels* user = player_.getLevel("userdb", "userdb");
        user->changeStrValue("Card", c.cards);
        user->changeStrValue("Gold", c.gold);
        player_.setRoundALL(c.rounds);
        open();
        EXPECT_EQ(logic_->reBuyToDeductMoney(), c.paid);
        EXPECT_EQ(user->getStrValue("Card"), c.cardsAfter);
        EXPECT_EQ(user->getStrValue("Gold"), c.goldAfter);
    }
    // Without the player's money the cost is not paid.
    player_.getLevel("userdb", "userdb")->delnode("Gold");
    EXPECT_FALSE(logic_->reBuyToDeductMoney());
}

} // namespace
