// The table controller through the scene's pump: two rounds at a three-seat table with every
// call the screen gets, the exact arrangement sent and the game-record line stored; then the
// failure paths, the seat and score tables, chat, the resumed arranging state, the own hand and
// the room-card charge.

#include "TableFixture.h"

#include "CardText.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GameRecord.h"
#include "CommonUIFile/LoadingLayer.h"
#include "hostkit/scene/Director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using tabletest::cards;
using tabletest::text;
using Lines = std::vector<std::string>;

// Fixture for the controller tests. Messages go in through the deliver helpers, the recording
// table keeps the screen calls as text lines until take() hands them over, and config_.sent holds
// what the controller sends. On top of that it notes the two director events the controller
// raises, so a test can compare calls, sent messages and events separately.
class TableController : public tabletest::TableTest {
public:
    // Some tests call this by hand again for each case of a table, so it must leave a complete
    // starting state whenever it runs, not only when the framework calls it.
    void SetUp() override {
        TableTest::SetUp();
        auto& events = hostkit::Director::get().events();
        for (const char* name : {"GameOver", "GameStart"}) {
            // A copy of the name is captured by value, because the listener runs long after this
            // loop variable is gone.
            const std::string event = name;
            events.addCustomListener(
                event, [this, event](hostkit::CustomEvent&) { raised_.push_back(event); });
        }
    }
    // The listeners capture this fixture, so they are removed before the base class takes the rest
    // down. Removal is by event name, which also drops listeners added by a second SetUp.
    void TearDown() override {
        auto& events = hostkit::Director::get().events();
        events.removeCustomListeners("GameOver");
        events.removeCustomListeners("GameStart");
        TableTest::TearDown();
    }

    // The own player seated at logical seat 1 as the join answer leaves it, the screen open.
    void seatOwnAndOpen(bool owner = true) {
        // The seat table and the own player must exist before the screen opens and loadUser runs,
        // since loading has nobody to show otherwise. The number 1 is the logical seat, against
        // which the views of the others are worked out, and the 0 after it is the score.
        player_.makeSeats()->insertPlayer(kOwn, "Ann", "http://h/acc1.png", 1, 0, owner);
        open();
        logic_->loadUser(false);
    }
    // Fills the three-seat table around the own seat 1: acc2 on seat 2 with score 5, acc3 on seat
    // 0 with a score just below the limit that is still shown. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    void seatOthers() {
        ASSERT_EQ(deliverRecord(MSG_PLAYER_SAT, sitDown("acc2", "Bo", 2, 5, false)), 1);
        ASSERT_EQ(deliverRecord(MSG_PLAYER_SAT, sitDown("acc3", "Cy", 0, -99999, false)), 1);
    }
    // The line the controller writes for these scores, players in the record's own order.
    static std::string expectedLine(int round, const std::string& owner, const std::string& text,
                                    const std::map<std::string, std::string>& nick) {
        // Parses the same text the controller received and walks the result in the container's
        // order, so the expected line does not depend on the order in which the accounts were
        // written. One possible line for round 1 is "1 Ann Ann 10 Bo -4 Cy -6 ", with a space at
        // the end. An account missing from nick makes at() throw.
        sLevelManage parsed;
        EXPECT_TRUE(parsed.setBuffer(text.c_str(), true));
        std::string line = std::to_string(round) + " " + owner + " ";
        for (const auto& m : parsed.managers())
            line += nick.at(m.first) + " " +
                    m.second->getLevels("SettlePoint")->getStrValue("PointAll") + " ";
        return line;
    }
    // Reads the stored line back from the file, not from memory, so it also proves that the round
    // was written. The two marker texts tell a file that could not be loaded from a file without
    // this round when a comparison fails.
    std::string storedLine(int round) const {
        LevelManage file;
        if (!file.loadScript2("acc1.3-201234#1.db", true))
            return "<no file>";
        // Each round has its own group, named by its number, with the line under "Data". Writing
        // round 2 must therefore leave round 1 in place.
        const Levels* group = file.getLevels(std::to_string(round));
        return group ? group->getStrValue("Data") : "<no round>";
    }

    // Names of the director events in the order they were raised. SetUp does not empty it; tests
    // clear it before the step they measure.
    std::vector<std::string> raised_;
};

// The order of the cards matters, because the tests cut rows out by position. The first five are
// the straight flush from the ace down to the ten, the next five the pairs of nines and fives with
// 4H, the last three 3C 2C 7D. The hints in OwnHandRows also depend on these exact cards.
const char* const kHand1 = "AS KS QS JS 10S 9H 9D 5C 5D 4H 3C 2C 7D";
// Cut the same way, this gives the straight flush 2D to 6D, a full house of eights and kings, and
// AC QH 9C for the front. It differs from the first hand, so cards left over from an earlier deal
// would show up.
const char* const kHand2 = "2D 3D 4D 5D 6D 8C 8H 8S KC KH AC QH 9C";

// Compares the whole list of bound ids, so a missing, added or moved id fails, then checks that
// binding and unbinding cover the same ids.
TEST_F(TableController, BindsTheTableIdsInOrder) {
    open();
    const std::vector<int> expected = {MSG_PLAYER_CHAT,
                                       MSG_PLAYER_CHAT_ALT,
                                       MSG_READY_OK,
                                       MSG_PLAYER_READY,
                                       MSG_READY_REFUSED,
                                       MSG_PLAYER_SAT,
                                       MSG_DEAL,
                                       MSG_ARRANGE_OK,
                                       MSG_PLAYER_ARRANGED,
                                       MSG_ARRANGE_REFUSED,
                                       MSG_ARRANGE_REFUSED_OTHER,
                                       MSG_ALL_HANDS,
                                       MSG_SCORES,
                                       MSG_EXTEND_OK,
                                       MSG_PLAYER_EXTENDED,
                                       MSG_EXTEND_NOTICE,
                                       MSG_LEAVE_ROOM_OK,
                                       MSG_LEAVE_ROOM_REFUSED,
                                       MSG_PLAYER_LEFT,
                                       MSG_DISSOLVE_VOTE,
                                       MSG_DISSOLVE_DONE,
                                       MSG_DISSOLVE_REFUSED,
                                       MSG_DISSOLVE_WAIT,
                                       MSG_PLAYER_DROPPED,
                                       MSG_ROOM_CLOSED,
                                       MSG_RESUME_ARRANGING_ANSWER,
                                       MSG_RESEND_CARDS_ANSWER,
                                       MSG_ARRANGE_STATE,
                                       MSG_LEAVE_ASKED};
    EXPECT_EQ(logic_->boundIds(), expected);
    for (int id : expected)
        EXPECT_TRUE(handlers().has(id)) << id;
    // Destroying the controller must take back each handler and its place as room observer. One
    // that stayed would send a later message to a deleted object.
    logic_.reset();
    for (int id : expected)
        EXPECT_FALSE(handlers().has(id)) << id;
    EXPECT_EQ(room().gameObserverCount(), 0u);
}

// Plays the same sequence twice with different cards and reversed scores: ready, deal, arrange,
// all hands, scores. State carried over wrongly from round 1 then shows in round 2.
TEST_F(TableController, TwoRoundsAtAThreeSeatTable) {
    // With two rounds in all, the scores of round 2 are the ones that must set the round-end flag.
    player_.setRoundALL(2);
    seatOwnAndOpen();
    EXPECT_EQ(table_.take(),
              (Lines{"addUser 0 acc1 Ann 0 owner state1", "setSelfReady 0", "ShowInvitation 1"}));
    // Seats 2 and 0 sit at views 1 and 3 of a three-seat table; a score below -99998 shows 0.
    seatOthers();
    // The invitation stays on after acc2, while a seat is free, and goes off once acc3 fills the
    // table. Score 5 is shown as it is, -99999 as 0.
    EXPECT_EQ(table_.take(),
              (Lines{"addUser 1 acc2 Bo 5 state1", "setSelfReady 0", "ShowInvitation 1",
                     "addUser 3 acc3 Cy 0 state1", "ShowInvitation 0"}));

    EXPECT_EQ(deliverGroups(MSG_READY_OK, "[x=a,1]"), 1);
    EXPECT_EQ(deliverRecord(MSG_PLAYER_READY, "Account,acc2"), 1);
    EXPECT_EQ(table_.take(), (Lines{"showUserReady 0 1", "closeReadyBtn", "showUserReady 1 1"}));
    EXPECT_FALSE(logic_->readyFlag(0)) << "another player's ready starts the round data afresh";
    EXPECT_TRUE(logic_->readyFlag(1));
    // The ready state in the seat table is kept apart from the controller's flags: the own flag
    // was just cleared, while the player's entry still says "true".
    EXPECT_EQ(player_.getSeats()->getPlayer(kOwn)->getStrValue("SartType"), "true");

    // The deal of round 1: the owner's room card is charged here.
    for (int round : {1, 2}) {
        SCOPED_TRACE(round);
        const std::vector<POKER> dealt = cards(round == 1 ? kHand1 : kHand2);
        // Round 1 was made ready above. Round 2 needs its own ready, and the calls it causes are
        // dropped so that the comparison below sees the deal alone.
        if (round == 2) {
            EXPECT_EQ(deliverGroups(MSG_READY_OK, "[x=a,1]"), 1);
            table_.take();
            EXPECT_TRUE(logic_->ownHand().empty()) << "the ready starts the round afresh";
        }
        raised_.clear();
        ASSERT_EQ(deliverGroups(MSG_DEAL, deal(dealt, 0, round)), 1);
        Lines expected = {"setIsInGame 1", "setRoomNum " + std::to_string(round)};
        // The charge comes between setting the room number and showing the cards, so the expected
        // line has to be added at this place in the list.
        if (round == 1)
            expected.push_back("showUseCard 1 0");
        for (const char* line :
             {"ShowHandCardList 13 0", "ShowInvitation 0", "showReadyButton 0", "closeReadyBtn"})
            expected.push_back(line);
        EXPECT_EQ(table_.take(), expected);
        // The deal raises "GameOver", and the accepted own arrangement further down raises
        // "GameStart". Listeners depend on this pairing, whatever the names suggest.
        EXPECT_EQ(raised_, (Lines{"GameOver"}));
        EXPECT_EQ(text(table_.lastDeal.cards), text(dealt));
        EXPECT_EQ(table_.lastDeal.seat, 1);
        ASSERT_EQ(logic_->ownHand().size(), 13u);
        // A used value of 0 means that the card has not been placed in a row yet, so the whole new
        // hand is free.
        for (const POKEREX& c : logic_->ownHand())
            EXPECT_EQ(c.used, 0);
        // The account starts with 5 cards and round 1 takes one, leaving 4. Round 2 checks for the
        // same 4, so a second charge would fail here.
        EXPECT_EQ(player_.getLevel("userdb", "userdb")->getIntValue("Card"), 4)
            << "charged once, at round 1";
        EXPECT_TRUE(player_.getInGame());

        // Rows set, read back and submitted.
        const std::vector<POKER> front(dealt.end() - 3, dealt.end());
        // The rows are cut by position: back from 0 to 4, middle from 5 to 9, front from 10 to 12.
        // Together they use each of the 13 cards once, as a full arrangement requires.
        const std::vector<POKER> middle(dealt.begin() + 5, dealt.begin() + 10);
        const std::vector<POKER> back(dealt.begin(), dealt.begin() + 5);
        ASSERT_TRUE(logic_->SetOne(front));
        ASSERT_TRUE(logic_->SetTwo(middle));
        ASSERT_TRUE(logic_->SetThree(back));
        std::vector<POKER> readFront, readMiddle, readBack;
        logic_->GetOne(readFront);
        logic_->GetTwo(readMiddle);
        logic_->GetThree(readBack);
        EXPECT_TRUE(tabletest::sameCards(readFront, front));
        EXPECT_TRUE(tabletest::sameCards(readMiddle, middle));
        EXPECT_TRUE(tabletest::sameCards(readBack, back));
        config_.sent.clear();
        logic_->SendOpenCards(readFront, readMiddle, readBack, 0);
        ASSERT_EQ(config_.sent.size(), 1u);
        const tabletest::Sent& sent = config_.sent[0];
        EXPECT_EQ(sent.id, MSG_ARRANGE);
        EXPECT_EQ(sent.name, kOwn);
        ASSERT_TRUE(sent.groups);
        // Thirteen card groups named "0" to "12" plus the group of the special type.
        EXPECT_EQ(sent.groups->groups().size(), 14u);
        // Built from the rows as read back, since those are what was submitted. In the message the
        // front row takes groups 0 to 2, the middle 3 to 7 and the back 8 to 12.
        std::vector<POKER> rows = readFront;
        rows.insert(rows.end(), readMiddle.begin(), readMiddle.end());
        rows.insert(rows.end(), readBack.begin(), readBack.end());
        for (int i = 0; i < 13; ++i) {
            const Levels* group = sent.groups->getLevels(std::to_string(i));
            ASSERT_NE(group, nullptr) << i;
            EXPECT_EQ(group->getIntValue("PokerSuit"), rows[i].suit) << i;
            EXPECT_EQ(group->getIntValue("PokerPoint"), rows[i].point) << i;
            // Exactly the suit and the point: anything else left in a card group, such as a
            // leftover from the template, fails the count.
            EXPECT_EQ(group->entries()->size(), 2u);
        }
        EXPECT_EQ(sent.groups->getLevels("PokerSpecialType")->getStrValue("SpecialType"), "0");
        // The loading layer covers the game from the submission until the answer; the accepted
        // arrangement below must take it away again.
        EXPECT_NE(game_->childByTag(LoadingLayer::kLoadingTag), nullptr);

        raised_.clear();
        EXPECT_EQ(deliver(MSG_ARRANGE_OK, 0, ""), 1);
        EXPECT_EQ(game_->childByTag(LoadingLayer::kLoadingTag), nullptr);
        EXPECT_EQ(deliverRecord(MSG_PLAYER_ARRANGED, "Account,acc3"), 1);
        // The number is the view seat: 0 for the own player, 3 for acc3 on logical seat 0.
        EXPECT_EQ(table_.take(), (Lines{"OperatorCardSuccess 0", "OperatorCardSuccess 3"}));
        EXPECT_EQ(raised_, (Lines{"GameStart"}));

        // All hands, then the scores.
        const std::vector<POKER> deck = tabletest::deck();
        const std::string hands =
            hand(kOwn, rows, 1) +
            hand("acc2", std::vector<POKER>(deck.begin(), deck.begin() + 13), 2) +
            hand("acc3", std::vector<POKER>(deck.begin() + 13, deck.begin() + 26), 0);
        EXPECT_EQ(deliverManagers(MSG_ALL_HANDS, hands), 1);
        // All hands open the result state, and only in this state is a score message accepted. The
        // scores close it again, which is why a second score message counts as out of step in
        // FailurePaths.
        EXPECT_TRUE(logic_->isResultPending());
        ASSERT_EQ(logic_->hands().size(), 3u);
        EXPECT_EQ(logic_->hands().at("acc2").seat, 2);
        EXPECT_EQ(text(logic_->hands().at(kOwn).cards), text(rows));
        EXPECT_EQ(table_.take(), (Lines{"setIsInGame 1", "ShowInvitation 0", "showReadyButton 0"}));

        // Turning the signs round in round 2 keeps the sum at zero, 10 - 4 - 6, and gives each
        // player a different total from round 1, so a stale score cannot pass.
        const int sign = round == 1 ? 1 : -1;
        const std::string scores = score(kOwn, 10 * sign, 10 * sign) +
                                   score("acc2", -4 * sign, -4 * sign) +
                                   score("acc3", -6 * sign, -6 * sign);
        EXPECT_EQ(deliverManagers(MSG_SCORES, scores), 1);
        EXPECT_FALSE(logic_->isResultPending());
        EXPECT_EQ(table_.take(), (Lines{"ShowGameResult " + std::to_string(round) + " 3 0",
                                        "setIsInGame 1", "showReadyButton 0"}));
        EXPECT_EQ(storedLine(round), expectedLine(round, "Ann", scores,
                                                  {{kOwn, "Ann"}, {"acc2", "Bo"}, {"acc3", "Cy"}}));
        EXPECT_EQ(player_.getIsRoundEND(), round == 2);
        // The controller hands one score record to the screen per round. The recorder keeps them,
        // so the record can still be inspected after the handler has returned.
        ASSERT_EQ(table_.handedOver.size(), static_cast<size_t>(round));
        auto* shown = dynamic_cast<sLevelManage*>(table_.handedOver.back().get());
        ASSERT_NE(shown, nullptr);
        const Levels* mine = shown->getLevels("acc2")->getLevels("SettlePoint");
        // The screen reads the total and the nickname from the record it is given, so both must be
        // in it under these keys at the handover.
        EXPECT_EQ(mine->getIntValue("AllScore"), -4 * sign);
        EXPECT_EQ(mine->getStrValue("Name"), "Bo");
        // The seat table keeps the latest total, not a sum of the rounds: for acc3 it is -6 after
        // round 1 and 6 after round 2.
        EXPECT_EQ(player_.getSeats()->getLastTotalPoint("acc3"), -6 * sign);
        EXPECT_EQ(table_.lastHands.size(), 3u);
    }
    EXPECT_TRUE(hostkit::messageBoxes().empty());
    EXPECT_FALSE(atLogin());
}

// The result line keeps its fields apart whatever the nicknames hold: a space in a name is
// written as a no-break space, the missing name of a player no longer seated as "NoName", so the
// records screens read the same players and scores back.
TEST_F(TableController, NicknamesWithSpacesOrEmptyKeepTheResultLineApart) {
    // acc3 never sits down here but has a hand and a score, which is how a player no longer seated
    // appears in the result.
    player_.setRoundALL(2);
    player_.makeSeats()->insertPlayer(kOwn, "Ann Lee", "http://h/acc1.png", 1, 0, true);
    open();
    logic_->loadUser(false);
    ASSERT_EQ(deliverRecord(MSG_PLAYER_SAT, sitDown("acc2", "博 士", 2, 0, false)), 1);
    ASSERT_EQ(deliverGroups(MSG_DEAL, deal(cards(kHand1), 0, 1)), 1);
    const std::vector<POKER> deck = tabletest::deck();
    ASSERT_EQ(deliverManagers(
                  MSG_ALL_HANDS,
                  hand(kOwn, cards(kHand1), 1) +
                      hand("acc2", std::vector<POKER>(deck.begin(), deck.begin() + 13), 2) +
                      hand("acc3", std::vector<POKER>(deck.begin() + 13, deck.begin() + 26), 0)),
              1);
    ASSERT_EQ(deliverManagers(MSG_SCORES,
                              score(kOwn, 10, 10) + score("acc2", -4, -4) + score("acc3", -6, -6)),
              1);
    const std::vector<std::string> fields = GameRecord::parseData(storedLine(1));
    // Round, owner and three pairs of name and score make 8 fields. With raw spaces a split would
    // give 11: one more for the owner, one for the same name among the players and one for the
    // second player.
    ASSERT_EQ(fields.size(), 8u) << storedLine(1);
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[1], "Ann\u00a0Lee");
    std::map<std::string, std::string> pairs;
    // The pairs start after round and owner. They go into a map because the players follow the
    // record's order, which the test does not fix.
    for (size_t i = 2; i + 1 < fields.size(); i += 2)
        pairs[fields[i]] = fields[i + 1];
    EXPECT_EQ(pairs, (std::map<std::string, std::string>{
                         {"Ann\u00a0Lee", "10"}, {"博\u00a0士", "-4"}, {"NoName", "-6"}}));
    // The result screen still gets the names as the players chose them.
    auto* shown = dynamic_cast<sLevelManage*>(table_.handedOver.back().get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getLevels(kOwn)->getLevels("SettlePoint")->getStrValue("Name"), "Ann Lee");
}

// One row of the failure table: a message, the state it arrives in and the outcome that must
// follow.
struct FailureCase {
    const char* name;
    // Brings the controller into the needed state once the players are seated; null when the
    // freshly seated table will do. What it causes is cleared before the message under test is
    // delivered.
    std::function<void(TableController&)> before;
    int id;
    // The form of the body: 1 for nested managers, 2 for groups and 3 for a flat record. Some
    // cases send a form the handler does not expect on purpose.
    int bodyType;
    std::string body;
    int result;       // of the pump: 1 for every readable packet
    bool login;       // ends at the login scene with the requested-close flag
    bool closeSocket; // and "CloseSocket" set
    size_t boxes;     // internal-fault boxes shown
};

// Each failure path ends as it must: the login scene where the connection is out of step, the
// internal-fault box where the message cannot be shown; nothing leaks (the sanitizer run).
TEST_F(TableController, FailurePaths) {
    const std::vector<POKER> dealt = cards(kHand1);
    const std::vector<POKER> deck = tabletest::deck();
    const std::string three =
        hand(kOwn, dealt, 1) +
        hand("acc2", std::vector<POKER>(deck.begin(), deck.begin() + 13), 2) +
        hand("acc3", std::vector<POKER>(deck.begin() + 13, deck.begin() + 26), 0);
    const std::string scores = score(kOwn, 1, 1) + score("acc2", -1, -1) + score("acc3", 0, 0);
    // Delivers valid hands first, so that a following score message is judged by its content and
    // not refused for its timing.
    auto pending = [three](TableController& t) {
        EXPECT_EQ(t.deliverManagers(MSG_ALL_HANDS, three), 1);
    };
    // The rows fall into two kinds that never mix: either the login scene without a box, or one
    // box and the player stays. "CloseSocket" is set only for scores that arrive when no result is
    // pending. The malformed bodies are edited from good ones: a replace of length 0 inserts a
    // fourteenth card, and a replace of 11 characters turns "PokerSuit,4" into "PokerSuit,9".
    const std::vector<FailureCase> cases = {
        {"scores without the showdown", nullptr, MSG_SCORES, 1, scores, 1, true, true, 0},
        {"a second score message",
         [pending, scores](TableController& t) {
             pending(t);
             EXPECT_EQ(t.deliverManagers(MSG_SCORES, scores), 1);
         },
         MSG_SCORES, 1, scores, 1, true, true, 0},
        {"two hands at a three-seat table", nullptr, MSG_ALL_HANDS, 1,
         hand(kOwn, dealt, 1) +
             hand("acc2", std::vector<POKER>(deck.begin(), deck.begin() + 13), 2),
         1, true, false, 0},
        {"a hand of twelve cards", nullptr, MSG_ALL_HANDS, 1,
         hand(kOwn, std::vector<POKER>(dealt.begin(), dealt.end() - 1), 1) +
             hand("acc2", std::vector<POKER>(deck.begin(), deck.begin() + 13), 2) +
             hand("acc3", std::vector<POKER>(deck.begin() + 13, deck.begin() + 26), 0),
         1, true, false, 0},
        {"all hands as a flat record", nullptr, MSG_ALL_HANDS, 3, "a,1", 1, true, false, 0},
        {"a deal of twelve cards", nullptr, MSG_DEAL, 2,
         deal(std::vector<POKER>(dealt.begin(), dealt.end() - 1), 0, 1), 1, true, false, 0},
        {"a deal of fourteen cards", nullptr, MSG_DEAL, 2,
         deal(dealt, 0, 1) + "[PokerInfo_13=PokerPoint,8,PokerSuit,1]", 1, true, false, 0},
        {"a hand of fourteen cards", nullptr, MSG_ALL_HANDS, 1,
         hand(kOwn, dealt, 1)
                 .replace(hand(kOwn, dealt, 1).find("[PokerSpecialType"), 0,
                          "[13=PokerPoint,8,PokerSuit,1]") +
             hand("acc2", std::vector<POKER>(deck.begin(), deck.begin() + 13), 2) +
             hand("acc3", std::vector<POKER>(deck.begin() + 13, deck.begin() + 26), 0),
         1, true, false, 0},
        {"a deal with an impossible card", nullptr, MSG_DEAL, 2,
         deal(dealt, 0, 1).replace(deal(dealt, 0, 1).find("PokerSuit,4"), 11, "PokerSuit,9"), 1,
         true, false, 0},
        {"scores without SettlePoint", pending, MSG_SCORES, 1,
         "[^acc1=[Other=PointAll,1]^]" + score("acc2", -1, -1), 1, false, false, 1},
        {"scores without a seat table",
         [pending](TableController& t) {
             pending(t);
             t.player_.deleteSeats();
         },
         MSG_SCORES, 1, scores, 1, false, false, 1},
        {"scores as a flat record", pending, MSG_SCORES, 3, "a,1", 1, false, false, 1},
        {"a sit-down without a record", nullptr, MSG_PLAYER_SAT, 2, "[x=a,1]", 1, false, false, 1},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on a newly built fixture. Seats and the in-game flag are reset by hand as
        // well, so that a case cannot begin in the state the one before it ended in.
        SetUp();
        player_.deleteSeats();
        table_.inGame = false;
        seatOwnAndOpen();
        seatOthers();
        if (c.before)
            c.before(*this);
        // Cleared after the preparation, since a valid score message in it already shows a result.
        // From here on, boxes and calls belong to the failing message.
        hostkit::clearMessageBoxes();
        table_.take();
        EXPECT_EQ(deliver(c.id, c.bodyType, c.body), c.result);
        EXPECT_EQ(atLogin(), c.login);
        EXPECT_EQ(config_.isRequestedClose(), c.login);
        EXPECT_EQ(hostkit::Settings::get().getBool("CloseSocket", false), c.closeSocket);
        EXPECT_EQ(hostkit::messageBoxes().size(), c.boxes);
        // rfind with position 0 tests for a prefix: each box must be the internal-fault box, whose
        // text begins with "LINE = ".
        for (const auto& box : hostkit::messageBoxes())
            EXPECT_EQ(box.text.rfind("LINE = ", 0), 0u) << box.text;
        EXPECT_FALSE(table_.saw("ShowGameResult 0 3 0"));
        // A refused message must not get halfway: neither a result nor a hand may reach the
        // screen, whatever numbers the call would carry.
        EXPECT_TRUE(
            std::none_of(table_.calls.begin(), table_.calls.end(), [](const std::string& l) {
                return l.rfind("ShowGameResult", 0) == 0 || l.rfind("ShowHandCardList", 0) == 0;
            }));
        TearDown();
        // Both would otherwise carry over, and the next case could pass or fail on the login scene
        // of this one.
        config_.setRequestedClose(false);
        login_ = nullptr;
    }
}

} // namespace

namespace {

// Scores as the seat shows them, and the cases where a player is registered but not shown.
TEST_F(TableController, SitDownScoresAndHiddenPlayers) {
    struct Case {
        std::string body;
        std::string shown; // "" for nothing shown
    };
    // The limit lies between -99999, shown as 0, and -99998, shown unchanged. The players who stay
    // hidden have an empty picture address, no seat number, or a seat outside 0 to 2. They come
    // one after another at the same table, so acc2 sits down again several times and is shown
    // afresh each time.
    const std::vector<Case> cases = {
        {sitDown("acc2", "Bo", 2, -10000000, false), "addUser 1 acc2 Bo 0 state1"},
        {sitDown("acc2", "Bo", 2, -99999, false), "addUser 1 acc2 Bo 0 state1"},
        {sitDown("acc2", "Bo", 2, -99998, false), "addUser 1 acc2 Bo -99998 state1"},
        {sitDown("acc2", "Bo", 2, 5, true), "addUser 1 acc2 Bo 5 owner state1"},
        {"Nameid,acc4,NickName,Di,head,,SeatNum,0,TRPToNow,1,Master,false", ""},
        {"Nameid,acc5,NickName,Ed,head,http://h/e.png,TRPToNow,1,Master,false", ""},
        {sitDown("acc6", "Fa", -3, 1, false), ""},
        {sitDown("acc7", "Gu", 3, 1, false), ""},
    };
    seatOwnAndOpen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        table_.take();
        EXPECT_EQ(deliverRecord(MSG_PLAYER_SAT, c.body), 1);
        const Lines calls = table_.take();
        if (c.shown.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            // Guards the access to the first call. Only that one is compared; calls about the
            // invitation or the ready state may follow it.
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls[0], c.shown);
        }
    }
    cPlayer::SeatManager* seats = player_.getSeats();
    EXPECT_NE(seats->getPlayer("acc4"), nullptr) << "registered, not shown";
    // -10000000 is what a missing number reads as, so a player without "SeatNum" is kept with a
    // seat that matches no place.
    EXPECT_EQ(seats->getSeatNum("acc5"), -10000000);
    EXPECT_NE(seats->getPlayer("acc7"), nullptr);
}

TEST_F(TableController, ChatPhrasesAndTexts) {
    seatOwnAndOpen();
    seatOthers();
    struct Case {
        std::string body;
        Lines calls;
    };
    // Ids 1 to 12 are phrases and reach the screen as view, id and sex, where sex 0 becomes 1.
    // From 13 on, or when the id is not a number, it is passed on as text together with the
    // account. Id 0 and an unknown account show nothing.
    const std::vector<Case> cases = {
        {"Account,acc2,ChatID,12,Sex,2", {"UserChart 1 12 2"}},
        {"Account,acc2,ChatID,1,Sex,0", {"UserChart 1 1 1"}},
        {"Account,acc3,ChatID,13,Sex,1", {"UserChat 3 13 acc3"}},
        {"Account,acc3,ChatID,hello,Sex,1", {"UserChat 3 hello acc3"}},
        {"Account,acc2,ChatID,0,Sex,1", {}},
        {"Account,nobody,ChatID,3,Sex,1", {}},
    };
    // Both ids must behave alike, so the same table runs through each.
    for (int id : {MSG_PLAYER_CHAT, MSG_PLAYER_CHAT_ALT}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.body);
            table_.take();
            EXPECT_EQ(deliverRecord(id, c.body), 1);
            EXPECT_EQ(table_.take(), c.calls);
        }
    }
}

// Entering a running round: every player's state is shown; the own arrangement done makes the
// round run, otherwise the own cards are asked for again.
TEST_F(TableController, ResumedArrangingState) {
    for (int own : {0, 1}) {
        SCOPED_TRACE(own);
        SetUp();
        player_.deleteSeats();
        table_.inGame = false;
        seatOwnAndOpen();
        seatOthers();
        table_.take();
        config_.sent.clear();
        // Player groups carry the prefix "acc_" before the account. The group "other" has no
        // prefix and stands among them as one that names no player.
        const std::string body = "[GameRoundNum=RoundIndex,3][acc_acc1=MchState," +
                                 std::to_string(own) + "][acc_acc2=MchState,1][other=MchState,1]";
        EXPECT_EQ(deliverGroups(MSG_RESUME_ARRANGING_ANSWER, body), 1);
        const Lines calls = table_.take();
        // The calls are searched for instead of compared as a list, so the order in which the
        // players are reported stays open. The second number is the state from the message.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "OperatorCardSuccess 1 1"), calls.end());
        EXPECT_NE(
            std::find(calls.begin(), calls.end(), "OperatorCardSuccess 0 " + std::to_string(own)),
            calls.end());
        EXPECT_EQ(logic_->getGameNum(), 3);
        if (own == 1) {
            EXPECT_TRUE(config_.sent.empty());
            // Without a state number this is the call an accepted arrangement makes: a player who
            // finished before coming back is treated as if the answer had just arrived.
            EXPECT_NE(std::find(calls.begin(), calls.end(), "OperatorCardSuccess 0"), calls.end());
            EXPECT_TRUE(table_.inGame);
            EXPECT_TRUE(player_.getInGame());
        } else {
            // The own cards are not part of this answer, so they are requested, and the table is
            // not in game until they come.
            ASSERT_EQ(config_.sent.size(), 1u);
            EXPECT_EQ(config_.sent[0].id, MSG_RESEND_CARDS);
            EXPECT_EQ(config_.sent[0].name, kOwn);
            EXPECT_FALSE(table_.inGame);
        }
        EXPECT_EQ(deliverGroups(MSG_RESUME_ARRANGING_ANSWER, "[GameRoundNum=Other,1]"), 1);
        EXPECT_EQ(logic_->getGameNum(), 3) << "no round index keeps the round";
        TearDown();
    }
}

// Follows one hand through refused rows, a placed row, the hints and the return of the row. The
// steps build on each other, so their order matters.
TEST_F(TableController, OwnHandRows) {
    seatOwnAndOpen();
    // Dealt as round 2, so the room-card charge of round 1 stays out of this test.
    ASSERT_EQ(deliverGroups(MSG_DEAL, deal(cards(kHand1), 0, 2)), 1);
    // Wrong counts and cards not in the hand change nothing.
    EXPECT_FALSE(logic_->SetOne(cards("AS KS")));
    EXPECT_FALSE(logic_->SetTwo(cards("AS KS QS JS")));
    // 8H is not in the hand, but AS and KS are. The loop below proves that these two were not left
    // marked when the third card failed.
    EXPECT_FALSE(logic_->SetOne(cards("AS KS 8H")));
    for (const POKEREX& c : logic_->ownHand())
        EXPECT_EQ(c.used, 0);
    // An ace written low finds the hand's ace of its suit.
    EXPECT_TRUE(logic_->SetOne(cards("1S KS QS")));
    std::vector<POKER> out;
    logic_->GetOne(out);
    EXPECT_EQ(text(out), "AS KS QS");
    // The hints see the cards left, in the hand's order (sorted by the read-back).
    out.clear();
    // With AS, KS and QS placed, no straight is left: the run 5-4-3-2 lacks both a six and an ace,
    // and J-10-9 lacks an eight. The hint answers with an empty list.
    logic_->callOnStraight(out);
    EXPECT_EQ(text(out), "");
    out.clear();
    logic_->callOnTPairs(out);
    // The nines and fives are the pairs, and the lowest remaining card, 2C, fills the fifth place.
    // The index of this hint then stands at 1, ready for the next press.
    EXPECT_EQ(text(out), "9H 9D 5C 5D 2C");
    EXPECT_EQ(logic_->hintIndex(GPoker::GameTableLogic::kTwoPairsHint), 1);
    EXPECT_TRUE(logic_->canBtnTipsShow(3));
    EXPECT_FALSE(logic_->canBtnTipsShow(8));
    out.clear();
    // Gives the front row back to the hand, so the same straight hint that found nothing before
    // now finds the ace-high one.
    logic_->CancelOne(out);
    EXPECT_TRUE(tabletest::sameCards(out, cards("AS KS QS")));
    out.clear();
    logic_->callOnStraight(out);
    EXPECT_EQ(text(out), "AS KS QS JS 10S");
    // A second deal replaces the hand.
    ASSERT_EQ(deliverGroups(MSG_DEAL, deal(cards(kHand2), 0, 2)), 1);
    ASSERT_EQ(logic_->ownHand().size(), 13u);
    std::vector<POKER> again;
    for (const POKEREX& c : logic_->ownHand())
        again.push_back(POKER(c.suit, c.point));
    // Exact order this time: until a read-back sorts it, the hand keeps the order of the deal.
    EXPECT_EQ(text(again), kHand2);
    EXPECT_EQ(logic_->hands().size(), 1u);
}

// The owner's room cards at round 1: from the cards, topped up with gold, or not affordable;
// nothing is charged when the price is not configured.
TEST_F(TableController, RoomCardChargeAtTheFirstRound) {
    struct Case {
        const char* name;
        std::string userdb;
        int select;
        bool removePrice;
        Lines shown;
        int cards, gold;
    };
    // The option picks the price: option 0 costs 1 card and option 1 costs 2, so 5 cards become 3.
    // In the gold case the single card goes and 200 gold covers the rest, 300 - 200 = 100. With
    // only 100 gold the screen still gets the same line, but cards and gold stay untouched.
    // Without a price, an option or a card count there is no line at all.
    const std::vector<Case> cases = {
        {"enough cards", "Card,5,Gold,300", 1, false, {"showUseCard 2 0"}, 3, 300},
        {"topped up with gold", "Card,1,Gold,300", 2, false, {"showUseCard 1 200"}, 0, 100},
        {"not affordable", "Card,1,Gold,100", 2, false, {"showUseCard 1 200"}, 1, 100},
        {"no price", "Card,5,Gold,300", 0, true, {}, 5, 300},
        {"no such option", "Card,5,Gold,300", 5, false, {}, 5, 300},
        {"no card count", "Gold,300", 0, false, {}, -10000000, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto* tables = new sLevelManage();
        ASSERT_TRUE(tables->setBuffer(
            ("[^userdb=[userdb=name,acc1,pid,Ann,Id,77," + c.userdb + "]^]").c_str(), true));
        // Replaces the account's table for this case. It goes in before the seating and the deal,
        // because the charge reads the balance when the cards arrive.
        player_.insert(tables);
        room().setSelect(c.select);
        if (c.removePrice)
            db_.getHttpUpAutoSpript("config")->getLevels("config3")->delnode("NeedCard1");
        player_.deleteSeats();
        table_.inGame = false;
        seatOwnAndOpen();
        table_.take();
        ASSERT_EQ(deliverGroups(MSG_DEAL, deal(cards(kHand1), 0, 1)), 1);
        Lines shown;
        // The deal makes other calls too; only the charge lines matter here, and an empty list
        // means that no charge was shown.
        for (const std::string& line : table_.take())
            if (line.rfind("showUseCard", 0) == 0)
                shown.push_back(line);
        EXPECT_EQ(shown, c.shown);
        const Levels* user = player_.getLevel("userdb", "userdb");
        EXPECT_EQ(user->getIntValue("Card"), c.cards);
        EXPECT_EQ(user->getIntValue("Gold"), c.gold);
        TearDown();
    }
    // Not the owner: nothing is charged.
    SetUp();
    player_.deleteSeats();
    // Seated without the owner flag at the same round 1 deal, the player keeps the starting 5
    // cards.
    seatOwnAndOpen(false);
    table_.take();
    ASSERT_EQ(deliverGroups(MSG_DEAL, deal(cards(kHand1), 0, 1)), 1);
    EXPECT_FALSE(table_.saw("showUseCard 1 0"));
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getIntValue("Card"), 5);
}

// A missing message template shows the internal-fault box and sends nothing.
TEST_F(TableController, ArrangementWithoutItsTemplates) {
    seatOwnAndOpen();
    const std::vector<POKER> hand = cards(kHand1);
    // Each template is removed in turn. Without "PokerSpecialType" the card groups could still be
    // filled, so that case proves that a half-built message is not sent.
    for (const char* missing : {"PokerInfo", "PokerSpecialType"}) {
        SCOPED_TRACE(missing);
        SetUp();
        seatOwnAndOpen();
        db_.getdatatoS()->delLevels(missing);
        config_.sent.clear();
        hostkit::clearMessageBoxes();
        // The rows are passed in directly, 3, 5 and 5 cards by position. Submitting does not need
        // a deal or placed rows first.
        logic_->SendOpenCards({hand.begin(), hand.begin() + 3},
                              {hand.begin() + 3, hand.begin() + 8}, {hand.begin() + 8, hand.end()},
                              0);
        EXPECT_TRUE(config_.sent.empty());
        EXPECT_EQ(hostkit::messageBoxes().size(), 1u);
        // No message went out, so no answer would ever remove the loading layer; it must not be
        // put up.
        EXPECT_EQ(game_->childByTag(LoadingLayer::kLoadingTag), nullptr);
        TearDown();
    }
}

} // namespace

namespace {

// The screen closes, deleting the controller, inside the n-th call it gets during a round and
// the reload of the seats: the handler stops there (AddressSanitizer sees any later use).
TEST_F(TableController, TheScreenDeletesTheControllerInsideACall) {
    const std::vector<POKER> dealt = cards(kHand1);
    const std::vector<POKER> deck = tabletest::deck();
    const std::string three =
        hand(kOwn, dealt, 1) +
        hand("acc2", std::vector<POKER>(deck.begin(), deck.begin() + 13), 2) +
        hand("acc3", std::vector<POKER>(deck.begin() + 13, deck.begin() + 26), 0);
    const std::string scores = score(kOwn, 1, 1) + score("acc2", -1, -1) + score("acc3", 0, 0);
    size_t calls = 0;
    // Runs the same messages again with the deletion one call later each time. With k calls in a
    // full round, the runs for n from 1 to k delete the controller, and the run k + 1 survives and
    // ends the loop.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        SetUp();
        player_.deleteSeats();
        table_.inGame = false;
        table_.selfReady = false;
        seatOwnAndOpen();
        int left = n;
        table_.take();
        // Runs after each call the screen gets, while the controller's handler is still on the
        // stack. The counter is held by reference, so the hook must be taken off before this pass
        // of the loop ends.
        table_.afterCall = [this, &left] {
            if (--left == 0)
                logic_.reset();
        };
        // Without the controller a table message reaches no observer: the pump answers 0.
        deliverRecord(MSG_PLAYER_SAT, sitDown("acc2", "Bo", 2, 5, false));
        deliverRecord(MSG_PLAYER_SAT, sitDown("acc3", "Cy", 0, -99999, false));
        deliverGroups(MSG_READY_OK, "[x=a,1]");
        deliverRecord(MSG_PLAYER_READY, "Account,acc2");
        deliverGroups(MSG_DEAL, deal(dealt, 0, 1));
        deliver(MSG_ARRANGE_OK, 0, "");
        deliverGroups(MSG_RESUME_ARRANGING_ANSWER,
                      "[GameRoundNum=RoundIndex,1][acc_acc1=MchState,1][acc_acc2=MchState,1]");
        deliverManagers(MSG_ALL_HANDS, three);
        deliverManagers(MSG_SCORES, scores);
        // Reached only when the controller survived the messages. The reload makes calls of its
        // own, and the deletion may still fall inside one of them, which is why survival is read
        // after it.
        if (logic_) {
            table_.inGame = false;
            logic_->refreshPlayerInfo();
        }
        const bool outlived = logic_ != nullptr;
        // Counted before TearDown, so calls made while closing cannot blur the number.
        calls = table_.calls.size();
        table_.afterCall = nullptr;
        TearDown();
        config_.setRequestedClose(false);
        login_ = nullptr;
        if (outlived)
            break; // n is past the last call
        // The n-th call deleted the controller, so exactly n calls may be on record; one more
        // would mean that the handler went on after the deletion.
        EXPECT_EQ(calls, static_cast<size_t>(n)) << "no call after the controller is gone";
    }
    // Holds the count of the surviving run. Without this limit, messages that were refused early
    // would end the loop after a few passes and the test would prove little.
    EXPECT_GT(calls, 30u);
}

} // namespace

namespace {

// Update scripts without the base score, the gold rate, the mode's group or any group at all:
// the shown scores count no base and the room card is not charged, so the money the lobby shows
// stays as the servers left it.
TEST_F(TableController, MissingConfigurationLeavesTheMoneyAlone) {
    struct Case {
        const char* name;
        std::function<void(LevelManage&)> change;
        int select;
        std::string shownBo; // the addUser line of the sit-down
        Lines charged;
        int cards, gold;
    };
    // The base score is added to the shown score: 5 + 7 = 12, and without it 5 stays 5. The charge
    // for option 0 needs only the price, so it works without a base score. Option 2 costs more
    // than the one card held, so without a gold rate the rest cannot be priced and nothing is
    // taken, not even that card.
    const std::vector<Case> cases = {
        {"a base score",
         [](LevelManage& c) { c.getLevels("config")->changeIntValue("JiFen", 7); },
         0,
         "addUser 1 acc2 Bo 12 state1",
         {"showUseCard 1 0"},
         0,
         300},
        {"no base score",
         [](LevelManage& c) { c.getLevels("config")->delnode("JiFen"); },
         0,
         "addUser 1 acc2 Bo 5 state1",
         {"showUseCard 1 0"},
         0,
         300},
        {"no gold rate",
         [](LevelManage& c) { c.getLevels("config3")->delnode("oneCard2Gold"); },
         2,
         "addUser 1 acc2 Bo 5 state1",
         {},
         1,
         300},
        {"no group of the mode",
         [](LevelManage& c) { c.delLevels("config3"); },
         0,
         "addUser 1 acc2 Bo 5 state1",
         {},
         1,
         300},
        {"no update scripts",
         [](LevelManage& c) { c.clear(); },
         0,
         "addUser 1 acc2 Bo 5 state1",
         {},
         1,
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto* tables = new sLevelManage();
        ASSERT_TRUE(
            tables->setBuffer("[^userdb=[userdb=name,acc1,pid,Ann,Id,77,Card,1,Gold,300]^]", true));
        player_.insert(tables);
        room().setSelect(c.select);
        // Changed after SetUp has loaded the configuration and before the screen opens, so the
        // controller meets the gap from its first use on.
        c.change(*db_.getHttpUpAutoSpript("config"));
        player_.deleteSeats();
        table_.inGame = false;
        seatOwnAndOpen();
        table_.take();
        ASSERT_EQ(deliverRecord(MSG_PLAYER_SAT, sitDown("acc2", "Bo", 2, 5, false)), 1);
        EXPECT_TRUE(table_.saw(c.shownBo)) << ::testing::PrintToString(table_.calls);
        table_.take();
        ASSERT_EQ(deliverGroups(MSG_DEAL, deal(cards(kHand1), 0, 1)), 1);
        Lines charged;
        for (const std::string& line : table_.take())
            if (line.rfind("showUseCard", 0) == 0)
                charged.push_back(line);
        EXPECT_EQ(charged, c.charged);
        const Levels* user = player_.getLevel("userdb", "userdb");
        EXPECT_EQ(user->getIntValue("Card"), c.cards);
        EXPECT_EQ(user->getIntValue("Gold"), c.gold);
        // Missing configuration is an accepted state here and must not bring up the internal-fault
        // box.
        EXPECT_TRUE(hostkit::messageBoxes().empty());
        TearDown();
    }
}

} // namespace
