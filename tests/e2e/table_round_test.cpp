// The table controller against the stand-in servers: the game's player creates a three-seat room,
// a raw client and a bot sit down, and two rounds are played through the link, the room logic
// and the controller to a recording table screen: seating at the mapped views, ready, the deal,
// the rows set and the exact arrangement the server gets, the arranging answers, all hands, the
// scores with the game-record line stored and the score record handed to the screen.

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GameRecord.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "Interface/RoomLogic.h"
#include "ServerFixture.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Texts.h"
#include "localserver/LocalServers.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/RoomFixture.h"
#include "support/TestFolder.h"
#include "table/CardText.h"
#include "table/TableFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using localserver::LocalServers;
using servertest::RawClient;
using tabletest::arrangementText;
using tabletest::cards;
using Lines = std::vector<std::string>;

using e2etest::CreateDialog;
using e2etest::deckOf;
using e2etest::kAnn;
using e2etest::kBob;
using e2etest::kBot;
using e2etest::logic;

class TableRoundE2E : public e2etest::ServerFixture {
protected:
    void SetUp() override {
        login_ = nullptr;
        hostkit::clearMessageBoxes();
        ASSERT_NO_FATAL_FAILURE(prepare());
        enterRecordingGameScene();

        ASSERT_NO_FATAL_FAILURE(startServers());
        addAccounts({"ann", "bob"}, 10, 500);
        takeAnnsLogin();
        player_.setHeadUrl("http://127.0.0.1/ann.png");
    }
    void TearDown() override {
        table_logic_.reset();
        ServerFixture::TearDown();
        logic().clearMode();
    }

    // The game's player creates a three-seat room of 10 rounds on server 0, starts its game
    // record as the create dialog does and opens the table; the room number.
    std::string createAndOpen() {
        CreateDialog created;
        logic().setCurSelMode(3);
        logic().setGameMode(3);
        logic().SetGameBoard(10);
        logic().setSelect(0);
        logic().setIsHorse(0);
        logic().setHorseSuit(4);
        logic().setHorsePoint(10);
        EXPECT_NE(connectTo(0), nullptr);
        EXPECT_EQ(logic().InGameSrv(), 1);
        EXPECT_TRUE(pumpUntil([&] { return !created.number.empty(); }));
        EXPECT_TRUE(index_.SaveIndex("ann", "3", created.number, false, "NULL", 1, "NULL",
                                     "GameIndexData.db"));
        EXPECT_EQ(player_.getLevel("userdb", "userdb")->getIntValue("Card"), 10);
        table_logic_ = std::make_unique<GPoker::GameTableLogic>(&table_, 4);
        table_logic_->loadUser(false);
        return created.number;
    }
    bool seen(const std::string& line) {
        return pumpUntil([&] { return table_.saw(line); });
    }
    // The last packet of that id game server 0 got.
    std::unique_ptr<LevelManage> lastGroups(int id, std::string* name) {
        auto out = std::make_unique<LevelManage>();
        for (const auto& r : servers_->received()) {
            if (r.server == 0 && r.packet.id == id) {
                out->clear();
                EXPECT_TRUE(out->setBuffer(r.packet.body.c_str(), true, BUFFER_TEXT));
                *name = r.packet.name;
            }
        }
        return out;
    }
    std::string storedLine(const std::string& room, int round) const {
        LevelManage file;
        if (!file.loadScript2("ann.3-" + room + "#1.db", true))
            return "<no file>";
        const Levels* group = file.getLevels(std::to_string(round));
        return group ? group->getStrValue("Data") : "<no round>";
    }

    cIndexManger index_;
    tabletest::RecordingTable table_;
    std::unique_ptr<GPoker::GameTableLogic> table_logic_;
};

TEST_F(TableRoundE2E, TwoRoundsAgainstTheServers) {
    const std::string room = createAndOpen();
    ASSERT_FALSE(room.empty());
    EXPECT_EQ(table_.take(), (Lines{"addUser 0 ann Nick-ann 0 owner state1", "setSelfReady 0",
                                    "ShowInvitation 1"}));

    // Bob sits at logical seat 1 (view 1), a bot at seat 2 (view 3 of a three-seat table).
    RawClient bob;
    ASSERT_TRUE(rawLogin(bob, "bob", 0));
    servertest::Answer a;
    ASSERT_TRUE(e2etest::rawJoin(bob, room, 2, a));
    ASSERT_TRUE(seen("ShowInvitation 1"));
    EXPECT_EQ(table_.take(),
              (Lines{"addUser 1 bob Nick-bob 0 state1", "setSelfReady 0", "ShowInvitation 1"}));
    const std::string bot = "bot" + room + "_2";
    ASSERT_EQ(servers_->addBots(room), 1);
    ASSERT_TRUE(seen("ShowInvitation 0"));
    EXPECT_EQ(table_.take(), (Lines{"addUser 3 " + bot + " Bot3 0 state1", "ShowInvitation 0"}));
    ASSERT_TRUE(seen("showUserReady 3 1")) << "the bot is ready once the table is full";
    table_.take();

    std::vector<std::string> lines;
    for (int round : {1, 2}) {
        SCOPED_TRACE(round);
        const char* own = round == 1 ? kAnn : kBob;
        const char* other = round == 1 ? kBob : kAnn;
        ASSERT_TRUE(servers_->setNextDeck(deckOf({own, other, kBot})));

        // Ready: the own answer, then bob's; when every seat is ready the cards come.
        ASSERT_EQ(config_.Sends(MSG_READY, "ann"), 1);
        ASSERT_TRUE(seen("closeReadyBtn"));
        EXPECT_EQ(table_.take(), (Lines{"showUserReady 0 1", "closeReadyBtn"}));
        EXPECT_TRUE(table_logic_->readyFlag(0));
        ASSERT_TRUE(bob.send(MSG_READY, "bob"));
        ASSERT_TRUE(seen("ShowHandCardList 13 0"));
        ASSERT_TRUE(seen("closeReadyBtn"));
        Lines expected = {"showUserReady 1 1", "setIsInGame 1",
                          "setRoomNum " + std::to_string(round)};
        if (round == 1)
            expected.push_back("showUseCard 1 0");
        for (const char* line :
             {"ShowHandCardList 13 0", "ShowInvitation 0", "showReadyButton 0", "closeReadyBtn"})
            expected.push_back(line);
        // The bot arranges as soon as it is dealt: its answer may come in between.
        Lines calls = table_.take();
        calls.erase(std::remove(calls.begin(), calls.end(), "OperatorCardSuccess 3"), calls.end());
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(tabletest::text(table_.lastDeal.cards), tabletest::text(cards(own)));
        EXPECT_EQ(table_.lastDeal.seat, 0);
        ASSERT_EQ(table_logic_->ownHand().size(), 13u);
        EXPECT_EQ(table_logic_->getGameNum(), round);
        EXPECT_EQ(player_.getLevel("userdb", "userdb")->getIntValue("Card"), 9)
            << "the owner's room card, charged once at round 1";

        // The rows set, read back and submitted: the server gets exactly them.
        const std::vector<POKER> dealt = cards(own);
        ASSERT_TRUE(table_logic_->SetOne({dealt.begin() + 10, dealt.end()}));
        ASSERT_TRUE(table_logic_->SetTwo({dealt.begin() + 5, dealt.begin() + 10}));
        ASSERT_TRUE(table_logic_->SetThree({dealt.begin(), dealt.begin() + 5}));
        std::vector<POKER> front, middle, back;
        table_logic_->GetOne(front);
        table_logic_->GetTwo(middle);
        table_logic_->GetThree(back);
        const size_t arranged = servers_->receivedCount(0, MSG_ARRANGE);
        table_logic_->SendOpenCards(front, middle, back, 0);
        ASSERT_TRUE(servers_->awaitReceived(0, MSG_ARRANGE, arranged + 1));
        std::string name;
        const auto sent = lastGroups(MSG_ARRANGE, &name);
        EXPECT_EQ(name, "ann");
        EXPECT_EQ(sent->groups().size(), 14u);
        std::vector<POKER> rows = front;
        rows.insert(rows.end(), middle.begin(), middle.end());
        rows.insert(rows.end(), back.begin(), back.end());
        for (int i = 0; i < 13; ++i) {
            const Levels* group = sent->getLevels(std::to_string(i));
            ASSERT_NE(group, nullptr) << i;
            EXPECT_EQ(group->getIntValue("PokerSuit"), rows[i].suit) << i;
            EXPECT_EQ(group->getIntValue("PokerPoint"), rows[i].point) << i;
            EXPECT_EQ(group->entries()->size(), 2u) << i;
        }
        ASSERT_NE(sent->getLevels("PokerSpecialType"), nullptr);
        EXPECT_EQ(sent->getLevels("PokerSpecialType")->getStrValue("SpecialType"), "0");
        ASSERT_TRUE(seen("OperatorCardSuccess 0")) << "20007: accepted";
        ASSERT_TRUE(seen("OperatorCardSuccess 3")) << "20008: the bot arranged";

        // Bob arranges: 20008, then all hands and the scores.
        ASSERT_TRUE(bob.send(MSG_ARRANGE, "bob", arrangementText(cards(other)), 2));
        ASSERT_TRUE(seen("ShowGameResult " + std::to_string(round) + " 3 0"));
        calls = table_.take();
        calls.erase(std::remove(calls.begin(), calls.end(), "OperatorCardSuccess 3"), calls.end());
        EXPECT_EQ(calls, (Lines{"OperatorCardSuccess 0", "OperatorCardSuccess 1", "setIsInGame 1",
                                "ShowInvitation 0", "showReadyButton 0",
                                "ShowGameResult " + std::to_string(round) + " 3 0", "setIsInGame 1",
                                "showReadyButton 0"}));
        EXPECT_FALSE(table_logic_->isResultPending());
        ASSERT_EQ(table_.lastHands.size(), 3u);
        EXPECT_EQ(tabletest::text(table_.lastHands.at("ann").cards), tabletest::text(rows));
        EXPECT_EQ(table_.lastHands.at("bob").seat, 1);
        EXPECT_EQ(table_.lastHands.at(bot).seat, 2);

        // The line: round, owner, then nickname and "PointAll" of each player in record order,
        // each followed by one space; the record as bob got it has the same order.
        servertest::Answer scores;
        ASSERT_TRUE(bob.receiveId(MSG_SCORES, scores));
        ASSERT_NE(scores.managers(), nullptr);
        const std::map<std::string, std::string> nick = {
            {"ann", "Nick-ann"}, {"bob", "Nick-bob"}, {bot, "Bot3"}};
        std::string line = std::to_string(round) + " Nick-ann ";
        int sum = 0;
        for (const auto& m : scores.managers()->managers()) {
            const std::string all = m.second->getLevels("SettlePoint")->getStrValue("PointAll");
            line += nick.at(m.first) + " " + all + " ";
            sum += std::stoi(all);
        }
        EXPECT_EQ(sum, 0) << "every pair's points balance";
        EXPECT_EQ(storedLine(room, round), line);
        lines.push_back(line);

        // The screen owns a copy with each player's "AllScore" and "Name".
        ASSERT_EQ(table_.handedOver.size(), static_cast<size_t>(round));
        auto* shown = dynamic_cast<sLevelManage*>(table_.handedOver.back().get());
        ASSERT_NE(shown, nullptr);
        for (const auto& m : scores.managers()->managers()) {
            const Levels* settle = shown->getLevels(m.first)->getLevels("SettlePoint");
            const Levels* sentSettle = m.second->getLevels("SettlePoint");
            EXPECT_EQ(settle->getIntValue("AllScore"), sentSettle->getIntValue("PointAll"));
            EXPECT_EQ(settle->getStrValue("Name"), nick.at(m.first));
            EXPECT_EQ(player_.getSeats()->getLastTotalPoint(m.first),
                      sentSettle->getIntValue("PointTotal"));
        }
        ASSERT_TRUE(seen("showUserReady 3 1")) << "the bot is ready for the next round";
        table_.take();
    }

    // One record: both rounds' lines in its room file, the master in slot 1 of the index.
    LevelManage indexFile;
    ASSERT_TRUE(indexFile.loadScript2("ann.GameIndexData.db", true));
    const Levels* mode = indexFile.getLevels("3");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getStrValue("roomNum1"), room + "#1");
    EXPECT_EQ(mode->getStrValue("GameMaster1"), "Nick-ann");
    EXPECT_EQ(mode->getStrValue("File2"), "");
    EXPECT_EQ(storedLine(room, 1), lines[0]);
    EXPECT_EQ(servers_->room(room)->roundIndex, 2);

    // The records screen of the next launch shows the room played: its players with the totals
    // of both rounds, the master's badge, and its two rounds.
    ASSERT_EQ(index_.LoadIndex("ann", "GameIndexData.db", true), 1);
    hostkit::RefPtr<GameRecord> records(hostkit::create<GameRecord>());
    ASSERT_TRUE(records);
    ASSERT_EQ(records->getRoomList()->itemCount(), 1u);
    hostkit::Widget* row = records->getRoomList()->itemAt(0);
    EXPECT_EQ(row->name(), room + "#1");
    const std::vector<std::string> first = GameRecord::parseData(lines[0]);
    const std::vector<std::string> second = GameRecord::parseData(lines[1]);
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 8u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const hostkit::Node* slot = row->childByName("wanjia" + std::to_string(i + 1));
        auto* name = dynamic_cast<const hostkit::Text*>(slot->childByName("name"));
        auto* total = dynamic_cast<const hostkit::Text*>(slot->findByName("jifenshu"));
        ASSERT_TRUE(name && total);
        EXPECT_TRUE(slot->isVisible());
        EXPECT_EQ(name->text(), first[2 + 2 * i]);
        EXPECT_EQ(name->childByName("fangzhu")->isVisible(), first[2 + 2 * i] == "Nick-ann");
        const int sum = std::stoi(first[3 + 2 * i]) + std::stoi(second[3 + 2 * i]);
        EXPECT_EQ(total->text(), std::to_string(sum));
    }
    records->onPush(row);
    ASSERT_NE(records->getRoundList(), nullptr);
    EXPECT_EQ(records->getRoundList()->itemCount(), 2u);
    EXPECT_TRUE(hostkit::messageBoxes().empty());
    EXPECT_EQ(login_, nullptr) << "never at the login scene";
}

struct ServerFault {
    const char* name;
    std::vector<localserver::Packet> packets; // pushed to the game's player in turn
    bool login;   // ends at the login scene with the requested-close flag
    size_t boxes; // internal-fault boxes
};

// A server that sends what the table cannot use: the table ends as it must (the login scene
// for a deal or a showdown that is not whole, the internal-fault box for scores it cannot show,
// nothing for a seat of no table), and shows neither the hand nor the showdown.
TEST_F(TableRoundE2E, AServerThatSendsWhatTheTableCannotUse) {
    std::string twelve, fourteen;
    const std::vector<POKER> own = cards(kAnn);
    for (size_t i = 0; i < 13; ++i) {
        const std::string group = "[PokerInfo_" + std::to_string(i) + "=PokerPoint," +
                                  std::to_string(own[i].point) + ",PokerSuit," +
                                  std::to_string(own[i].suit) + "]";
        fourteen += group;
        if (i < 12)
            twelve += group;
    }
    fourteen += "[PokerInfo_13=PokerPoint,8,PokerSuit,1]";
    const std::string tail = "[PokSpecialType=SpecialType,0][GameRoundNum=RoundIndex,1]";
    auto packet = [](int id, int type, const std::string& body) {
        return localserver::Packet{"ann", id, type, body};
    };
    auto hands = [&](const std::string& room) {
        std::string out;
        const std::vector<std::pair<std::string, const char*>> seats = {
            {"ann", kAnn}, {"bob", kBob}, {"bot" + room + "_2", kBot}};
        int seat = 0;
        for (const auto& s : seats) {
            out += "[^" + s.first + "=";
            const std::vector<POKER> h = cards(s.second);
            for (size_t i = 0; i < h.size(); ++i)
                out += "[" + std::to_string(i) + "=PokerPoint," + std::to_string(h[i].point) +
                       ",PokerSuit," + std::to_string(h[i].suit) + "]";
            out += "[PokerSpecialType=SpecialType,0][SeatPos=Pos," + std::to_string(seat++) + "]^]";
        }
        return out;
    };
    for (int c = 0; c < 5; ++c) {
        if (c > 0) {
            TearDown();
            SetUp();
        }
        player_.deleteSeats(); // its template went with the scripts of the last case
        table_.take();
        const std::string room = createAndOpen();
        ASSERT_FALSE(room.empty());
        const std::vector<ServerFault> faults = {
            {"a deal of twelve cards",
             {packet(MSG_DEAL, localserver::kGroupsBody, twelve + tail)},
             true,
             0},
            {"a deal of fourteen cards",
             {packet(MSG_DEAL, localserver::kGroupsBody, fourteen + tail)},
             true,
             0},
            {"scores of the wrong type",
             {packet(MSG_ALL_HANDS, localserver::kManagersBody, hands(room)),
              packet(MSG_SCORES, localserver::kFieldsBody, "PointAll,3,PointTotal,3")},
             false,
             1},
            {"scores without the showdown",
             {packet(MSG_SCORES, localserver::kManagersBody,
                     "[^ann=[SettlePoint=PointAll,1,PointTotal,1]^]")},
             true,
             0},
            {"seats of no table",
             {packet(MSG_PLAYER_SAT, localserver::kFieldsBody,
                     "Nameid,zed,NickName,Zed,head,http://h/z.png,SeatNum,3,TRPToNow,0,Master,"
                     "false"),
              packet(MSG_PLAYER_SAT, localserver::kFieldsBody,
                     "Nameid,yan,NickName,Yan,head,http://h/y.png,SeatNum,-1,TRPToNow,0,Master,"
                     "false"),
              packet(MSG_PLAYER_READY, localserver::kFieldsBody, "Account,zed"),
              packet(MSG_ARRANGE_STATE, localserver::kFieldsBody, "Account,yan,MchState,1")},
             false,
             0},
        };
        const ServerFault& f = faults[c];
        SCOPED_TRACE(f.name);
        table_.take();
        hostkit::clearMessageBoxes();
        for (const localserver::Packet& p : f.packets)
            ASSERT_TRUE(servers_->push(0, "ann", p));
        if (f.login) {
            ASSERT_TRUE(pumpUntil([&] { return login_ != nullptr; }));
        } else {
            // A chat phrase of the own player after them shows they have all been handled.
            ASSERT_TRUE(servers_->push(
                0, "ann",
                packet(MSG_PLAYER_CHAT, localserver::kFieldsBody, "Account,ann,ChatID,1,Sex,1")));
            ASSERT_TRUE(seen("UserChart 0 1 1"));
        }
        EXPECT_EQ(login_ != nullptr, f.login);
        EXPECT_EQ(config_.isRequestedClose(), f.login);
        EXPECT_EQ(hostkit::messageBoxes().size(), f.boxes);
        for (const std::string& call : table_.calls) {
            EXPECT_NE(call.rfind("ShowHandCardList", 0), 0u) << call;
            EXPECT_NE(call.rfind("ShowGameResult", 0), 0u) << call;
            EXPECT_NE(call.rfind("addUser", 0), 0u) << call;
            EXPECT_NE(call.rfind("showUserReady", 0), 0u) << call;
            EXPECT_NE(call.rfind("OperatorCardSuccess", 0), 0u) << call;
        }
        EXPECT_TRUE(table_.handedOver.empty());
    }
}

} // namespace
