/*
 * Drives the table controller from both ends: deliver() feeds a packet in and runs one frame, the
 * controller's screen calls become lines in table_, and its sends become entries in config_.sent.
 * SetUp leaves the game scene running but creates no controller, so a test calls open() when it
 * wants one. The handler registry and the room logic are singletons that outlive a test, which is
 * why both SetUp and TearDown put them in order.
 */
#pragma once
// What the table-controller tests share: a table screen that logs every call the controller
// makes and owns the score records handed to it, a configuration whose sends are recorded
// instead of queued, and a fixture with the game scene running, the scripts loaded, the player
// "acc1" signed in and a room of the chosen size entered. Table messages travel as received
// packets through the scene's pump, the room logic and the controller.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/GameTableUICallback.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Settings.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/RoomFixture.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {

// Logs each call as one line, e.g. "addUser 1 acc2 Bo 5 owner ready" or "showUserReady 0 1".
class RecordingTable : public GPoker::GameTableUICallback {
public:
    // Lines in call order since the last take(). The getters add no line.
    std::vector<std::string> calls;
    // This flag and selfReady are what the getters answer. A test may preset them, and the
    // controller's own setter calls change them too.
    bool inGame = false;
    bool selfReady = false;
    // What ShowHandCardList and ShowGameResult were given.
    MY_DEAL lastDeal;
    std::unordered_map<std::string, MY_DEAL> lastHands;
    // Owns the records from ShowGameResult until the table is destroyed, so tests can read them
    // late. The same pointer must not be handed over twice, or it would be deleted twice.
    std::vector<std::unique_ptr<def>> handedOver;
    // Runs after each call is logged (the screen closing inside a call, say).
    std::function<void()> afterCall;

    void addUser(int view, std::string account, std::string, std::string nickname, int money,
                 bool master, bool ready, std::string, std::string,
                 GPoker::eUserState state) override {
        // The words "owner" and "ready" appear only when true, and the state number closes the
        // line: "addUser 1 acc2 Bo 5 owner ready state2". The three unnamed strings are left out.
        log("addUser " + std::to_string(view) + " " + account + " " + nickname + " " +
            std::to_string(money) + (master ? " owner" : "") + (ready ? " ready" : "") + " state" +
            std::to_string(static_cast<int>(state)));
    }
    void removeUser(int view) override { log("removeUser " + std::to_string(view)); }
    void setUserOutLine(int view) override { log("setUserOutLine " + std::to_string(view)); }
    void setUserName(int view, const std::string& name) override {
        log("setUserName " + std::to_string(view) + " " + name);
    }
    void setUserMoney(int view, int money) override {
        log("setUserMoney " + std::to_string(view) + " " + std::to_string(money));
    }
    void clearUsersMoney() override { log("clearUsersMoney"); }
    void showUserReady(int view, bool ready) override {
        log("showUserReady " + std::to_string(view) + " " + std::to_string(ready));
    }
    void UserChart(int view, int chatId, int sex) override {
        log("UserChart " + std::to_string(view) + " " + std::to_string(chatId) + " " +
            std::to_string(sex));
    }
    void UserChat(int view, std::string text, std::string account) override {
        log("UserChat " + std::to_string(view) + " " + text + " " + account);
    }
    bool ShowInvitation(bool show) override {
        log("ShowInvitation " + std::to_string(show));
        return true;
    }
    void ShowHandCardList(MY_DEAL* deal, bool special) override {
        // Copied before logging, so afterCall can already read it. The pointer must not be null.
        lastDeal = *deal;
        log("ShowHandCardList " + std::to_string(deal->cards.size()) + " " +
            std::to_string(special));
    }
    void ShowGameResult(int round, std::unordered_map<std::string, MY_DEAL>* hands, def* record,
                        bool flag) override {
        lastHands = *hands;
        // Ownership is taken before the line is logged, so the record is held even if afterCall
        // closes the screen.
        handedOver.emplace_back(record);
        log("ShowGameResult " + std::to_string(round) + " " + std::to_string(hands->size()) + " " +
            std::to_string(flag));
    }
    void OperatorCardSuccess(int view) override {
        log("OperatorCardSuccess " + std::to_string(view));
    }
    void OperatorCardSuccess(int view, int state) override {
        // The extra number tells the two overloads apart in the log: "OperatorCardSuccess 1 0"
        // here, "OperatorCardSuccess 1" above.
        log("OperatorCardSuccess " + std::to_string(view) + " " + std::to_string(state));
    }
    void OperatorCardFailed(int id) override { log("OperatorCardFailed " + std::to_string(id)); }
    void exitRoom() override { log("exitRoom"); }
    void voteToExitRoom() override { log("voteToExitRoom"); }
    void resetToReady(int value) override { log("resetToReady " + std::to_string(value)); }
    void setRoomNum(int round) override { log("setRoomNum " + std::to_string(round)); }
    bool getSelfReady() override { return selfReady; }
    void setSelfReady(bool ready) override {
        // Stored before logging, so a hook that asks getSelfReady() sees the new value.
        selfReady = ready;
        log("setSelfReady " + std::to_string(ready));
    }
    void setIsInGame(bool on) override {
        inGame = on;
        log("setIsInGame " + std::to_string(on));
    }
    bool getIsInGame() override { return inGame; }
    void showReadyButton(bool show) override { log("showReadyButton " + std::to_string(show)); }
    // Fixed answer: to the controller, this table is not in the middle of a comparison.
    bool getIsOnCompare() override { return false; }
    void setIsContinue() override { log("setIsContinue"); }
    void closeReadyBtn() override { log("closeReadyBtn"); }
    void showUseCard(int cards, int gold) override {
        log("showUseCard " + std::to_string(cards) + " " + std::to_string(gold));
    }
    void startScheduleAgreeClientClose() override { log("startScheduleAgreeClientClose"); }
    void closeScheduleAgreeClientClose() override { log("closeScheduleAgreeClientClose"); }

    // The calls since the last take, and forgets them.
    std::vector<std::string> take() {
        // The swap leaves calls empty, so the next check sees only what happened after this point.
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // Matches whole lines only, and only those not yet removed by take().
    bool saw(const std::string& line) const {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }

private:
    void log(std::string line) {
        calls.push_back(std::move(line));
        // A copy is run, so the hook may reset afterCall from inside itself. A hook that leads to
        // another table call comes back through here and runs again, so it needs its own way to
        // stop.
        if (auto run = afterCall)
            run();
    }
};

// One send as the link was asked for it.
struct Sent {
    // A send by name alone leaves both groups and record null; the other two forms fill just one
    // of them.
    int id;
    std::string name;
    std::shared_ptr<LevelManage> groups; // a copy, for the sends of groups
    std::shared_ptr<Levels> record;      // a copy, for the sends of one record
};

// Replaces the three send forms: 1 means recorded, 0 means refused, and a refused send leaves no
// entry in sent.
class RecordingConfig : public CCConfig {
public:
    std::vector<Sent> sent;
    // Queues nothing, as without a connection.
    bool refuseSends = false;

    int Sends(int messageId, const std::string& name) override {
        if (refuseSends)
            return 0;
        sent.push_back({messageId, name, nullptr, nullptr});
        return 1;
    }
    int Sends(Levels* record, int messageId, const std::string& name) override {
        if (refuseSends)
            return 0;
        // The entry keeps its own object, so it can be read after the sender is done with the
        // record.
        auto copy = std::make_shared<Levels>();
        record->copy_Level(copy.get());
        sent.push_back({messageId, name, nullptr, copy});
        return 1;
    }
    int Sends(LevelManage* record, int messageId, const std::string& name) override {
        if (refuseSends)
            return 0;
        auto copy = std::make_shared<LevelManage>();
        record->copyLevel(copy.get(), true);
        sent.push_back({messageId, name, copy, nullptr});
        return 1;
    }
};

// Members are destroyed in reverse order, so logic_, declared last, goes before the table it
// points to and the configuration, player and scenes above it.
class TableTest : public ::testing::Test {
public:
    static constexpr const char* kOwn = "acc1";

    void SetUp() override {
        handlers().clear();
        hostkit::Settings::get().setBool("CloseSocket", false);
        hostkit::clearMessageBoxes();
        // The makers must be set before enter() below. Each new scene overwrites the pointer, so
        // login_ and game_ name the latest one made.
        scenes_.setSceneMaker(CCSceneList::SceneId_Login, [this] {
            login_ = hostkit::create<roomtest::RecordingScene>();
            return login_;
        });
        scenes_.setSceneMaker(CCSceneList::SceneId_Game, [this] {
            game_ = hostkit::create<roomtest::RecordingScene>();
            return game_;
        });
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        enter(CCSceneList::SceneId_Game);
        auto* tables = new sLevelManage();
        // The player is "acc1" at SeatPos 1, and the room number is the same 201234 that
        // SetGameNumber gets below.
        ASSERT_TRUE(tables->setBuffer("[^userdb=[userdb=name,acc1,pid,Ann,Id,77,roomNumber,"
                                      "201234,SeatPos,1,Card,5,Gold,300]^]",
                                      true));
        player_.insert(tables);
        // SetUp runs on the finished object, so a derived fixture's tableSize() is the one used
        // here.
        room().setGameMode(tableSize());
        room().setSelect(0);
        room().SetGameNumber("201234");
    }
    void TearDown() override {
        // The controller goes first, while the table, the room and the handlers it was working
        // with are still there.
        logic_.reset();
        handlers().clear();
        XMessagebox::destroyInstance();
        db_.setDialogRoot(nullptr);
        room().clearMode();
    }

    virtual int tableSize() const { return 3; }

    static cAutoFun& handlers() { return *Singleton<cAutoFun>::mSingleton; }
    static RoomLogic& room() { return *RoomLogic::getSingletonPtr(); }

    // On a second call the new controller is built before the old one is destroyed, so both exist
    // for a moment.
    void open() { logic_ = std::make_unique<GPoker::GameTableLogic>(&table_, 4); }

    void enter(int id) {
        scenes_.witchScene(id, false);
        driver_.step();
    }
    // One received packet through the pump; the handler's result (-1: back to the login scene).
    int deliver(int id, int bodyType, const std::string& body) {
        // A local pointer, because game_ changes if the handler makes a new game scene; the result
        // belongs to the scene that got the packet.
        roomtest::RecordingScene* scene = game_;
        // Kept while the handler may switch the scene away.
        scene->retain();
        const size_t before = scene->results.size();
        config_.insertContainer(roomtest::received(id, bodyType, body));
        driver_.step();
        EXPECT_EQ(scene->results.size(), before + 1) << "one packet per frame";
        // If no packet was handled, the expectation above fails and this is an older result, or 0
        // when there is none.
        const int result = scene->results.empty() ? 0 : scene->results.back();
        scene->release();
        return result;
    }
    int deliverRecord(int id, const std::string& body) { return deliver(id, 3, body); }
    int deliverGroups(int id, const std::string& body) { return deliver(id, 2, body); }
    int deliverManagers(int id, const std::string& body) { return deliver(id, 1, body); }

    // "Nameid,<account>,NickName,<nick>,..." of a 10305.
    static std::string sitDown(const std::string& account, const std::string& nick, int seat,
                               int score, bool owner) {
        // Names and values alternate between commas, so a nickname with a comma would shift all
        // that follows.
        return "Nameid," + account + ",NickName," + nick + ",UserID,id" + account +
               ",head,http://h/" + account + ".png,SeatNum," + std::to_string(seat) + ",TRPToNow," +
               std::to_string(score) + ",strIPAddr,127.0.0.1,Master," + (owner ? "true" : "false") +
               ",GamePause,0";
    }
    // The groups of a deal: "PokerInfo_0" to "_12", the special type and the round.
    static std::string deal(const std::vector<POKER>& cards, int special, int round) {
        std::string out;
        // Writes as many groups as there are cards: 13 cards end at "PokerInfo_12", and a shorter
        // list makes a short deal.
        for (size_t i = 0; i < cards.size(); ++i) {
            out += "[PokerInfo_" + std::to_string(i) + "=PokerPoint," +
                   std::to_string(cards[i].point) + ",PokerSuit," + std::to_string(cards[i].suit) +
                   "]";
        }
        out += "[PokSpecialType=SpecialType," + std::to_string(special) + "]";
        out += "[GameRoundNum=RoundIndex," + std::to_string(round) + "]";
        return out;
    }
    // One player's groups of 20011: "0" to "12", "PokerSpecialType", "SeatPos".
    static std::string hand(const std::string& account, const std::vector<POKER>& cards, int seat) {
        std::string out = "[^" + account + "=";
        for (size_t i = 0; i < cards.size(); ++i) {
            out += "[" + std::to_string(i) + "=PokerPoint," + std::to_string(cards[i].point) +
                   ",PokerSuit," + std::to_string(cards[i].suit) + "]";
        }
        // The special type is fixed at 0, so these hands are always ordinary ones.
        return out + "[PokerSpecialType=SpecialType,0][SeatPos=Pos," + std::to_string(seat) + "]^]";
    }
    static std::string score(const std::string& account, int all, int total) {
        // The three points add up to the whole: all = 5 gives 1, 0 and 4.
        return "[^" + account + "=[SettlePoint=PointAll," + std::to_string(all) + ",PointTotal," +
               std::to_string(total) + ",Point1,1,Point2,0,Point3," + std::to_string(all - 1) +
               "]^]";
    }

    // The null check matters before any login scene is made: with no running scene either, two
    // null pointers would compare equal.
    bool atLogin() const { return driver_.scene() == login_ && login_ != nullptr; }

    hktest::TestFolder folder_;
    hktest::FrameDriver driver_;
    CCSceneList scenes_;
    RecordingConfig config_;
    cPlayer player_;
    DBConfig db_;
    cIndexManger index_;
    roomtest::RecordingScene* login_ = nullptr;
    roomtest::RecordingScene* game_ = nullptr;
    RecordingTable table_;
    std::unique_ptr<GPoker::GameTableLogic> logic_;
};

} // namespace tabletest
