// The room logic without a network: answers delivered through the scene pump, the observer
// dispatch, the table factories and messages, the horse cards of the update script, and the
// 10 s waits on the manual clock. The wire side is in tests/e2e.

#include "support/RoomFixture.h"

#include "Basic/NKTFormat.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "GUI/XMessagebox.h"
#include "Interface/GameEventMessage.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using roomtest::LoadingEvents;
using roomtest::LoggingObserver;
using roomtest::received;
using roomtest::RecordingScene;
using Log = std::vector<std::string>;

// The loading event that the tables below expect in LoadingEvents::seen. Those comparisons are
// exact on text, number and order, so a second removal or a missing one fails the test.
const char* const kRemove = "HallEvent.REMOVE.LOADING";

// The handler registry is shared through a singleton, so ids bound in one test would still be
// there for the next. SetUp and TearDown both clear it for that reason.
cAutoFun& handlers() {
    return *Singleton<cAutoFun>::mSingleton;
}

// Makes the room logic when there is none, as the first test shows. A check that it is absent
// therefore has to use RoomLogic::existing(), since calling logic() would create it.
RoomLogic& logic() {
    return *RoomLogic::getSingletonPtr();
}

// Gives each test a running game scene, a seated player and bound hall handlers. Packets go in
// through deliver(), which returns what the handler answered as recorded by the scene.
class RoomLogicTest : public ::testing::Test {
protected:
    // The order matters. The registry is emptied before the hall ids are bound, the scene makers
    // are set before enter() needs one, and initHallMessage() comes last so that its bindings
    // survive the clear.
    void SetUp() override {
        handlers().clear();
        // The settings object is reached through a global accessor and the wait tests read this
        // flag, so it has to start false whatever ran earlier.
        hostkit::Settings::get().setBool("CloseSocket", false);
        // The maker records each scene it builds, so login_ stays null until the login scene is
        // first entered. atLogin() relies on that.
        scenes_.setSceneMaker(CCSceneList::SceneId_Login, [this] {
            login_ = hostkit::create<RecordingScene>();
            return login_;
        });
        // Runs on each entry to the game scene. Entering it again makes game_ point at the new
        // scene, and a pointer copied earlier still means the old one.
        scenes_.setSceneMaker(CCSceneList::SceneId_Game, [this] {
            game_ = hostkit::create<RecordingScene>();
            return game_;
        });
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        enter(CCSceneList::SceneId_Game);
        // Seeds the player's userdb table with one record, also named userdb: account acc1, room
        // 201234, seat 1. Tests read the room number back through getLevel("userdb", "userdb") to
        // see whether a handler forgot the room.
        auto* tables = new sLevelManage();
        ASSERT_TRUE(tables->setBuffer(
            "[^userdb=[userdb=name,acc1,pid,Ann,Id,77,roomNumber,201234,SeatPos,1]^]", true));
        player_.insert(tables);
        logic().initHallMessage();
    }
    // Runs while the fixture's members are still alive, so the handlers, the message box and the
    // dialog root are let go before the scenes and the driver are destroyed.
    void TearDown() override {
        handlers().clear();
        XMessagebox::destroyInstance();
        db_.setDialogRoot(nullptr);
    }

    // Switches the scene and runs one frame, so that the new scene is the running one when the
    // test goes on.
    void enter(int id) {
        scenes_.witchScene(id, false);
        driver_.step();
    }
    // Hands the packet to the pump and runs its frame; the handler's result.
    int deliver(sMap* packet) {
        // Taken before the frame, because a scene maker running inside it would replace game_. The
        // count and the result then come from the same scene, the one that was there when the
        // packet went in.
        RecordingScene* scene = game_;
        const size_t before = scene->results.size();
        config_.insertContainer(packet);
        driver_.step();
        // The expectation tells a handler that returned 0 from a packet that was not handled at
        // all. It does not stop the test: without a new result the return value is the previous
        // packet's, or 0 when there was none.
        EXPECT_EQ(scene->results.size(), before + 1) << "one packet per frame";
        return scene->results.empty() ? 0 : scene->results.back();
    }
    // The null check keeps the answer false before any login scene has been made, even if the
    // driver has no scene either and both pointers are null.
    bool atLogin() const { return driver_.scene() == login_ && login_ != nullptr; }

    // Declared first, so it is built before the scene list, the configuration, the player and the
    // database, and destroyed after them.
    hktest::FrameDriver driver_;
    CCSceneList scenes_;
    CCConfig config_;
    cPlayer player_;
    DBConfig db_;
    // Both scene pointers are set by the makers in SetUp and are null until their scene is first
    // entered.
    RecordingScene* login_ = nullptr;
    RecordingScene* game_ = nullptr;
    // Observers keep a reference to this log. They are locals of the test body and so are gone
    // before the fixture and its log are destroyed.
    Log log_;
};

TEST_F(RoomLogicTest, StartsWithTheDocumentedParameters) {
    // The existing instance is dropped first, so the values read below are those of a newly built
    // object and not what SetUp or an earlier test left behind.
    RoomLogic::DestroySingletonPtr();
    EXPECT_EQ(RoomLogic::existing(), nullptr);
    RoomLogic& fresh = logic();
    EXPECT_FALSE(fresh.GetGameSrvConnect());
    EXPECT_EQ(fresh.GetGameBoard(), 10);
    EXPECT_EQ(fresh.GetIsHorse(), 1);
    EXPECT_EQ(fresh.GetHorseSuit(), 0);
    EXPECT_EQ(fresh.getHorsePoint(), 0);
    EXPECT_EQ(fresh.getHorseSelect(), 1);
    EXPECT_EQ(fresh.getSelect(), 0);
    EXPECT_EQ(fresh.GetGameNumber(), "");
    EXPECT_EQ(fresh.getGameMode(), -1);
    EXPECT_EQ(fresh.getCurSelMode(), -1);
    EXPECT_EQ(fresh.getRequestedRoomNumber(), "-1");
    EXPECT_EQ(fresh.getReconnectFailures(), 0);
    EXPECT_EQ(fresh.roomObserverCount(), 0u);
    fresh.setGameMode(3);
    fresh.setCurSelMode(3);
    // Set to a value other than the initial 10, so that the check after clearMode() can tell "left
    // alone" from "reset".
    fresh.SetGameBoard(20);
    fresh.clearMode();
    EXPECT_EQ(fresh.getGameMode(), -1);
    EXPECT_EQ(fresh.getCurSelMode(), -1);
    EXPECT_EQ(fresh.GetGameBoard(), 20) << "only the modes go";
}

// One row of the answer table. The first four fields build the packet, the last three are what
// must come of it.
struct AnswerCase {
    int id;
    // In these rows 3 goes with a flat key,value record, 2 with a list of named records such as
    // [acc1=...][acc2=...], and 0 with no body. A readable text under the wrong type is refused
    // like an unreadable one.
    int bodyType;
    std::string body;
    // Kept apart from the text, because an empty string alone would not say whether the packet
    // carries an empty body or none.
    bool withBody;
    Log calls;
    int result;
    std::vector<std::string> events;
};

// Every room answer: what the observer hears, the handler's result (-1 is the login scene) and
// the loading events. Unreadable and wrongly typed bodies never reach an observer.
TEST_F(RoomLogicTest, AnswerTable) {
    // Two rows traced: a create answer with roomNumber 201234 gives "InGameRoom 201234", result 1
    // and no loading event, while 20/../1 is not accepted as a room number and gives no call, -1
    // and one removal. A join answer reports its number of seats, so two records give
    // "InJoinGameRoom 2". Its failures return -1 without a loading event.
    const std::vector<AnswerCase> cases = {
        {MSG_CREATE_ROOM_OK, 3, "roomNumber,201234,SeatNum,0", true, {"InGameRoom 201234"}, 1, {}},
        {MSG_CREATE_ROOM_OK, 3, "roomNumber,20/../1,SeatNum,0", true, {}, -1, {kRemove}},
        {MSG_CREATE_ROOM_OK, 3, "roomNumber,,SeatNum,0", true, {}, -1, {kRemove}},
        {MSG_CREATE_ROOM_OK, 3, "SeatNum,0", true, {}, -1, {kRemove}},
        {MSG_CREATE_ROOM_OK, 0, "", false, {}, -1, {kRemove}},
        {MSG_CREATE_ROOM_OK, 2, "[a=roomNumber,201234]", true, {}, -1, {kRemove}},
        {MSG_CREATE_ROOM_OK, 3, "not a record", true, {}, -1, {kRemove}},
        {MSG_CREATE_ROOM_OK, 3, "", false, {}, -1, {kRemove}},
        {MSG_CREATE_ROOM_REFUSED, 0, "", false, {"CreateRoomError 10202"}, 1, {}},
        {MSG_CREATE_ROOM_BUSY, 0, "", false, {"CreateRoomError 10203"}, 1, {}},
        {MSG_CREATE_ROOM_NO_CARDS, 3, "extra,1", true, {"CreateRoomError 10204"}, 1, {}},
        {MSG_JOIN_ROOM_OK,
         2,
         "[acc1=SeatNum,1,RoundCount,20][acc2=SeatNum,0,RoundCount,20]",
         true,
         {"InJoinGameRoom 2"},
         1,
         {}},
        {MSG_JOIN_ROOM_OK, 3, "RoundCount,20", true, {}, -1, {}},
        {MSG_JOIN_ROOM_OK, 0, "", false, {}, -1, {}},
        {MSG_JOIN_ROOM_OK, 2, "", false, {}, -1, {}},
        {MSG_JOIN_ROOM_NOT_FOUND, 0, "", false, {"JoinGameRoomError 10302"}, 1, {}},
        {MSG_JOIN_ROOM_REFUSED, 0, "", false, {"JoinGameRoomError 10303"}, 1, {}},
        {MSG_JOIN_ROOM_QUIT, 0, "", false, {}, -1, {kRemove}},
        {MSG_CREATE_SERVER_NONE, 0, "", false, {"ConnectRoom 1202"}, 1, {}},
        {MSG_JOIN_SERVER_NONE, 0, "", false, {"JoinGameRoomError 1302"}, 1, {}},
        {MSG_CREATE_SERVER_OK, 0, "", false, {}, -1, {}},
        {MSG_CREATE_SERVER_OK, 2, "[a=IPv4,127.0.0.1]", true, {}, -1, {}},
        {MSG_CREATE_SERVER_OK, 3, "x", true, {}, -1, {}},
        {MSG_JOIN_SERVER_OK, 0, "", false, {}, -1, {kRemove}},
        {MSG_JOIN_SERVER_OK, 7, "IPv4,127.0.0.1", true, {}, -1, {}},
    };
    // The log, the observer and the event collector are made anew for each row. The observer
    // leaves the room logic at the end of the round, otherwise it would answer first in the next
    // row and its successor would hear nothing.
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " type " + std::to_string(c.bodyType) + " " + c.body);
        Log calls;
        LoggingObserver observer(calls);
        LoadingEvents events;
        EXPECT_EQ(deliver(received(c.id, c.bodyType, c.body, c.withBody)), c.result);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(events.seen, c.events);
        // Holds for each row: the server answers in the table have no usable address, so no record
        // may become the current one.
        EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
    }
}

TEST_F(RoomLogicTest, JoinAnswerSetsTheRoomsRounds) {
    const std::pair<std::string, int> cases[] = {
        {"[acc1=SeatNum,1,RoundCount,30]", 30},
        {"[acc1=SeatNum,1]", LEVELS_NO_VALUE},
    };
    LoggingObserver observer(log_);
    // Both values start at 5, which neither case expects, so they must come from the answer.
    // Without a RoundCount the handler stores LEVELS_NO_VALUE and does not keep the old 5.
    for (const auto& c : cases) {
        player_.setRoundALL(5);
        logic().SetGameBoard(5);
        EXPECT_EQ(deliver(received(MSG_JOIN_ROOM_OK, 2, c.first)), 1);
        EXPECT_EQ(player_.getRoundALL(), c.second) << c.first;
        EXPECT_EQ(logic().GetGameBoard(), c.second) << c.first;
    }
}

// 10302 and 10303 forget the room and leave the rest to the observer; 10304 ends in the login
// scene.
TEST_F(RoomLogicTest, JoinRefusalsForgetTheRoom) {
    LoggingObserver observer(log_);
    // The requested number, the rounds and the cached answer are set again in each round, because
    // handling the first id has already cleared them.
    for (int id : {MSG_JOIN_ROOM_NOT_FOUND, MSG_JOIN_ROOM_REFUSED}) {
        logic().setRequestedRoomNumber("201234");
        player_.setRoundALL(20);
        // The configuration takes the record over. The handler has to drop it, or a cached answer
        // of the forgotten room would remain.
        config_.setResumeAnswer(new Levels());
        EXPECT_EQ(deliver(received(id, 0, "")), 1);
        EXPECT_EQ(logic().getRequestedRoomNumber(), "-1") << id;
        EXPECT_EQ(player_.getRoundALL(), 0) << id;
        EXPECT_EQ(config_.getResumeAnswer(), nullptr) << id;
        EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("roomNumber"), "0") << id;
    }
    // Counterpart of the loop: this answer returns -1 and leaves the requested number as it was.
    logic().setRequestedRoomNumber("201234");
    EXPECT_EQ(deliver(received(MSG_JOIN_ROOM_QUIT, 0, "")), -1);
    EXPECT_EQ(logic().getRequestedRoomNumber(), "201234");
}

// The address answer goes to the connect; when the connect fails it is freed (LeakSanitizer)
// and never becomes the current record.
TEST_F(RoomLogicTest, AFailedConnectToTheAddressAnswerFreesIt) {
    LoggingObserver observer(log_);
    LoadingEvents events;
    // The address is complete and readable, so the handler gets as far as connecting. The port
    // comes from closedPort(), where nothing listens, and so the connect is what fails.
    const std::string address = "IPv4,127.0.0.1,PORT," +
                                std::to_string(hktest::LoopbackPeer::closedPort()) +
                                ",GameType,G13_Corvell_2,GameRoom,300000";
    EXPECT_EQ(deliver(received(MSG_CREATE_SERVER_OK, 3, address)), -1);
    EXPECT_EQ(deliver(received(MSG_JOIN_SERVER_OK, 3, address)), -1);
    // One removal for each of the two failed connects. The observers are not told, which is why
    // the log stays empty below.
    EXPECT_EQ(events.seen, (std::vector<std::string>{kRemove, kRemove}));
    EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
    EXPECT_TRUE(config_.isRequestedClose());
    EXPECT_TRUE(log_.empty());
}

TEST_F(RoomLogicTest, TheFirstObserverThatAnswersStopsTheDispatch) {
    Log calls;
    // Observers register when constructed and are asked in that order. An answer of 0 lets the
    // walk go on, and the default answer ends it, so "quiet" and "first" are called and "second"
    // is not.
    auto quiet = std::make_unique<LoggingObserver>(calls, "quiet ", 0);
    auto first = std::make_unique<LoggingObserver>(calls, "first ");
    auto second = std::make_unique<LoggingObserver>(calls, "second ");
    EXPECT_EQ(logic().roomObserverCount(), 3u);
    logic().addRoomObserver(first.get());
    EXPECT_EQ(logic().roomObserverCount(), 3u) << "a second add does nothing";
    EXPECT_EQ(deliver(received(MSG_CREATE_ROOM_REFUSED, 0, "")), 1);
    EXPECT_EQ(calls, (Log{"quiet CreateRoomError 10202", "first CreateRoomError 10202"}));

    calls.clear();
    // Destroying an observer takes it off the list, so the walk now goes from "quiet" to "second".
    first.reset();
    EXPECT_EQ(deliver(received(MSG_CREATE_ROOM_REFUSED, 0, "")), 1);
    EXPECT_EQ(calls, (Log{"quiet CreateRoomError 10202", "second CreateRoomError 10202"}));

    calls.clear();
    second.reset();
    quiet.reset();
    // Removing null must be harmless, and with the list empty the message still counts as handled:
    // the next result is 1, not 0.
    logic().removeRoomObserver(nullptr);
    EXPECT_EQ(logic().roomObserverCount(), 0u);
    EXPECT_EQ(deliver(received(MSG_CREATE_ROOM_OK, 3, "roomNumber,201234")), 1)
        << "handled all the same";
    EXPECT_TRUE(calls.empty());
}

// An observer that takes others away during the walk (a dialog closing another): those are
// skipped; one added meanwhile waits for the next message.
TEST_F(RoomLogicTest, ObserversRemovedOrAddedDuringTheWalk) {
    Log calls;
    auto first = std::make_unique<LoggingObserver>(calls, "first ", 0);
    auto second = std::make_unique<LoggingObserver>(calls, "second ", 0);
    auto third = std::make_unique<LoggingObserver>(calls, "third ", 0);
    std::unique_ptr<LoggingObserver> late;
    // All three answer 0, so only the changes made during the walk decide who is called. Here
    // "second" goes before its turn and "late" joins too late for this message.
    first->during = [&] {
        second.reset();
        if (!late)
            late = std::make_unique<LoggingObserver>(calls, "late ", 0);
    };
    third->during = [&] { first.reset(); }; // removes the one that already ran, and itself next
    EXPECT_EQ(deliver(received(MSG_JOIN_SERVER_NONE, 0, "")), 1);
    EXPECT_EQ(calls, (Log{"first JoinGameRoomError 1302", "third JoinGameRoomError 1302"}));
    calls.clear();
    // Now "third" destroys itself in its own call. The walk has to step past it and still reach
    // "late", which is the one observer left at the end.
    third->during = [&] { third.reset(); };
    EXPECT_EQ(deliver(received(MSG_JOIN_SERVER_NONE, 0, "")), 1);
    EXPECT_EQ(calls, (Log{"third JoinGameRoomError 1302", "late JoinGameRoomError 1302"}));
    EXPECT_EQ(logic().roomObserverCount(), 1u);
}

// Observers outliving the room logic leave without making it again.
TEST_F(RoomLogicTest, ObserversEndingAfterTheRoomLogicDoNotMakeItAgain) {
    auto observer = std::make_unique<LoggingObserver>(log_);
    RoomLogic::DestroySingletonPtr();
    // The observer's destructor has to look for an existing room logic without asking for the
    // singleton, which would build a new one just to unregister from it.
    observer.reset();
    EXPECT_EQ(RoomLogic::existing(), nullptr);
    // Its handlers are still registered and find nobody.
    EXPECT_EQ(deliver(received(MSG_CREATE_ROOM_REFUSED, 0, "")), 0);
    EXPECT_TRUE(log_.empty());
}

// A table observer as the controller uses it: ids bound through the room logic, each message
// offered with its record, the ids unbound again when it goes.
class TableObserver : public GameEventMessage {
public:
    // An answer of 1 ends the walk, 0 passes the message on to the next observer.
    explicit TableObserver(Log& log, int answer = 1) : log_(log), answer_(answer) {}
    // Optional action run inside the handler after the message has been logged. Tests use it to
    // destroy observers, or the room logic, in the middle of a dispatch.
    std::function<void()> during;
    // Logs the id with the kind of record that arrived. A message without a body comes with a null
    // record; each cast then yields null and the kind stays "none".
    int dealGameMessage(int id, def* record) override {
        std::string kind = "none";
        if (auto* l = dynamic_cast<Levels*>(record))
            kind = "Levels " + l->getStrValue("Account");
        else if (dynamic_cast<LevelManage*>(record))
            kind = "LevelManage";
        else if (dynamic_cast<sLevelManage*>(record))
            kind = "sLevelManage";
        log_.push_back(std::to_string(id) + " " + kind);
        // Read before the action runs. After it this object may be gone, and the return statement
        // may no longer touch a member.
        const int answer = answer_;
        if (auto run = during) // a copy: the call may destroy this observer
            run();
        return answer;
    }

private:
    Log& log_;
    int answer_;
};

TEST_F(RoomLogicTest, TableMessagesReachTheGameObservers) {
    auto table = std::make_unique<TableObserver>(log_);
    EXPECT_EQ(logic().gameObserverCount(), 1u);
    table->AddEventListener(MSG_PLAYER_READY);
    table->AddEventListener(MSG_ALL_HANDS);
    table->AddEventListener(MSG_ARRANGE_OK);
    EXPECT_TRUE(handlers().has(MSG_PLAYER_READY));
    // The ids are listed in the order they were bound, not sorted: 20003, 20011, 20007.
    EXPECT_EQ(table->boundIds(), (std::vector<int>{MSG_PLAYER_READY, 20011, 20007}));

    EXPECT_EQ(deliver(received(MSG_PLAYER_READY, 3, "Account,acc2")), 1);
    EXPECT_EQ(deliver(received(MSG_ALL_HANDS, 1, "[^acc2=[SeatPos=Pos,0]^]")), 1);
    EXPECT_EQ(deliver(received(MSG_ARRANGE_OK, 0, "")), 1);
    // The table cannot be parsed, so the handler returns -1 before any observer is asked and the
    // log keeps its three entries.
    EXPECT_EQ(deliver(received(MSG_ALL_HANDS, 1, "[^broken", true)), -1) << "unreadable";
    EXPECT_EQ(log_, (Log{"20003 Levels acc2", "20011 sLevelManage", "20007 none"}));

    // Destroying the table unbinds its ids as well as the observer. The result is then 0 because
    // no handler is found, unlike the 1 of a handled message that nobody listens to.
    table.reset();
    EXPECT_EQ(logic().gameObserverCount(), 0u);
    EXPECT_FALSE(handlers().has(MSG_PLAYER_READY));
    EXPECT_FALSE(handlers().has(MSG_ALL_HANDS));
    EXPECT_EQ(deliver(received(MSG_PLAYER_READY, 3, "Account,acc2")), 0) << "no handler left";
}

// A table panel replacing another binds the table's ids before the old controller goes: the
// old one's leaving keeps the ids the new one still needs.
TEST_F(RoomLogicTest, AnObserverLeavingKeepsTheIdsAnotherStillBinds) {
    auto old = std::make_unique<TableObserver>(log_);
    old->AddEventListener(MSG_PLAYER_READY);
    old->AddEventListener(MSG_ALL_HANDS);
    auto fresh = std::make_unique<TableObserver>(log_);
    fresh->AddEventListener(MSG_PLAYER_READY);
    // An id leaves the registry with its last binder. MSG_PLAYER_READY is still bound by the new
    // observer and stays, MSG_ALL_HANDS had only the old one and goes.
    old.reset();
    EXPECT_TRUE(handlers().has(MSG_PLAYER_READY));
    EXPECT_FALSE(handlers().has(MSG_ALL_HANDS)) << "bound by the old one only";
    EXPECT_EQ(deliver(received(MSG_PLAYER_READY, 3, "Account,acc2")), 1);
    EXPECT_EQ(log_, (Log{"20003 Levels acc2"}));
    fresh.reset();
    EXPECT_FALSE(handlers().has(MSG_PLAYER_READY));
}

// The controller goes with its table inside its own handler (leaving the room): the walk skips
// it afterwards, the record is freed once, and its ids are gone.
TEST_F(RoomLogicTest, AGameObserverDestroyedInsideItsHandler) {
    // The first answers 0, so the walk would go on to the second. That makes the single log entry
    // proof that the destroyed observer was skipped and not that the walk had ended.
    auto first = std::make_unique<TableObserver>(log_, 0);
    auto second = std::make_unique<TableObserver>(log_, 1);
    first->AddEventListener(MSG_LEAVE_ROOM_OK);
    // The lambda refers to the test's own pointers, which outlive both observers, so it can still
    // reach the second after destroying the first.
    first->during = [&] {
        first.reset();
        second.reset();
    };
    EXPECT_EQ(deliver(received(MSG_LEAVE_ROOM_OK, 3, "Account,acc1")), 1);
    EXPECT_EQ(log_, (Log{"10401 Levels acc1"}));
    EXPECT_EQ(logic().gameObserverCount(), 0u);
    EXPECT_FALSE(handlers().has(MSG_LEAVE_ROOM_OK));
}

// An observer that ends the room logic itself inside a dispatch (the program closing from a
// handler): the walk stops there without reading the freed logic, and the observers left
// behind leave later without making it again.
TEST_F(RoomLogicTest, TheRoomLogicDestroyedInsideADispatch) {
    Log calls;
    // Both answer 0, so without the destruction "second" would be called next. Its absence from
    // the log shows that the walk stopped.
    auto first = std::make_unique<LoggingObserver>(calls, "first ", 0);
    auto second = std::make_unique<LoggingObserver>(calls, "second ", 0);
    first->during = [] { RoomLogic::DestroySingletonPtr(); };
    EXPECT_EQ(deliver(received(MSG_JOIN_ROOM_REFUSED, 0, "")), 1);
    EXPECT_EQ(calls, (Log{"first JoinGameRoomError 10303"}));
    EXPECT_EQ(RoomLogic::existing(), nullptr);
    first.reset();
    second.reset();
    EXPECT_EQ(RoomLogic::existing(), nullptr);

    // The same check on the table side. Making these observers brings a room logic into being
    // again, and it is then destroyed inside their dispatch.
    auto table = std::make_unique<TableObserver>(log_, 0);
    auto other = std::make_unique<TableObserver>(log_, 0);
    table->AddEventListener(MSG_PLAYER_READY);
    table->during = [] { RoomLogic::DestroySingletonPtr(); };
    EXPECT_EQ(deliver(received(MSG_PLAYER_READY, 3, "Account,acc2")), 1);
    EXPECT_EQ(log_, (Log{"20003 Levels acc2"}));
    EXPECT_EQ(RoomLogic::existing(), nullptr);
    table.reset();
    other.reset();
    EXPECT_EQ(RoomLogic::existing(), nullptr);
    // The id must be unbound even though the room logic was gone before its observer. A handler
    // left behind would outlive the table it served.
    EXPECT_FALSE(handlers().has(MSG_PLAYER_READY));
}

TEST_F(RoomLogicTest, TableFactoriesKeepTheFirstBinding) {
    // Counts the calls of the first factory. The second one returns null, so a screen that is not
    // null also shows that the refused binding replaced nothing.
    int made = 0;
    EXPECT_TRUE(logic().BindGame("GPokerTest", [&made]() -> hostkit::Node* {
        ++made;
        return hostkit::create<hostkit::Layer>();
    }));
    EXPECT_FALSE(logic().BindGame("GPokerTest", []() -> hostkit::Node* { return nullptr; }));
    hostkit::Node* table = logic().startGameClient("GPokerTest");
    EXPECT_NE(table, nullptr);
    EXPECT_NE(logic().startGameClient("GPokerTest"), table) << "a fresh screen each time";
    EXPECT_EQ(made, 2) << "the first factory stayed";
    // An unknown name gives null and runs no factory, which the unchanged count confirms.
    EXPECT_EQ(logic().startGameClient("Unbound"), nullptr);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(logic().UnBindGame("GPokerTest"));
    EXPECT_FALSE(logic().UnBindGame("GPokerTest"));
    EXPECT_EQ(logic().startGameClient("GPokerTest"), nullptr);
}

TEST_F(RoomLogicTest, HorseCardsOfTheUpdateScript) {
    // The lookup stores the suit and the point even when it finds no card, so both getters change
    // although the path is empty.
    EXPECT_EQ(logic().getHorseInfo(4, 10), "") << "no update script loaded yet";
    EXPECT_EQ(logic().GetHorseSuit(), 4);
    EXPECT_EQ(logic().getHorsePoint(), 10);
    ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
    // Suit and point together select the entry: 4 with 14 gives card/S14.png, while 3 with 14 has
    // none and gives an empty path, as does 0 with 0.
    const struct {
        char suit, point;
        const char* path;
    } cases[] = {{4, 10, "card/S10.png"},
                 {3, 10, "card/H10.png"},
                 {4, 14, "card/S14.png"},
                 {3, 14, ""},
                 {1, 2, ""},
                 {0, 0, ""}};
    for (const auto& c : cases) {
        // The casts make a failure print numbers. As plain char the values would come out as
        // control characters.
        EXPECT_EQ(logic().getHorseInfo(c.suit, c.point), c.path) << int(c.suit) << int(c.point);
        EXPECT_EQ(logic().GetHorseSuit(), c.suit);
        EXPECT_EQ(logic().getHorsePoint(), c.point);
    }
}

// Without a connection the create request sends nothing, but its wait runs: after 10 s the
// player is back at the login scene with "CloseSocket".
TEST_F(RoomLogicTest, TheRequestWaitEndsInTheLoginSceneAfterTenSeconds) {
    hostkit::Settings& settings = hostkit::Settings::get();
    // Other tests may have flushed the same settings, so the count is compared with its value at
    // the start and not with a fixed number.
    const int flushes = settings.flushCount();
    EXPECT_EQ(logic().landGameSrv(), 0);
    EXPECT_TRUE(driver_.scene()->isScheduled(RoomLogic::kWaitTimer));
    driver_.advance(9.9);
    EXPECT_FALSE(settings.getBool("CloseSocket"));
    // 9.9 s and 0.1 s make the full 10 s and fire the wait. The step after it gives the requested
    // scene change its frame.
    driver_.advance(0.1);
    driver_.step();
    EXPECT_TRUE(settings.getBool("CloseSocket"));
    EXPECT_GT(settings.flushCount(), flushes);
    EXPECT_TRUE(config_.isRequestedClose());
    EXPECT_TRUE(atLogin());
}

// An answer at 9.9 s cancels the wait; a second request restarts it.
TEST_F(RoomLogicTest, AnAnswerInTimeCancelsTheWait) {
    LoggingObserver observer(log_);
    EXPECT_EQ(logic().landJoinGameSrv("201234"), 0);
    driver_.advance(5);
    EXPECT_EQ(logic().landJoinGameSrv("201234"), 0);
    // 14.9 s after the first request and 9.9 s after the second. Had the second not restarted the
    // wait, it would have ended at 10 s. The 11 s further down would likewise run it out if the
    // answer had not cancelled it.
    driver_.advance(9.9);
    EXPECT_FALSE(atLogin()) << "armed again, the wait started over";
    EXPECT_EQ(deliver(received(MSG_JOIN_ROOM_REFUSED, 0, "")), 1);
    driver_.advance(11);
    EXPECT_FALSE(atLogin());
    EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket"));
}

TEST_F(RoomLogicTest, ASceneChangeDropsTheWait) {
    EXPECT_EQ(logic().landGameSrv(), 0);
    driver_.advance(5);
    // The wait is a timer on the running scene and goes with it. The 5 s before and 6 s after the
    // change add up to 11 s, more than the wait, yet nothing fires.
    enter(CCSceneList::SceneId_Game);
    driver_.advance(6);
    EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket"));
    EXPECT_FALSE(atLogin());
}

// A broken template shows the internal-fault box and abandons the request: nothing armed.
TEST_F(RoomLogicTest, MissingTemplatesOrKeysAbandonTheRequest) {
    // One removal from each of three templates, so that each of the three requests below meets a
    // fault and shows one box.
    db_.getdatatoC()->getLevels("GameNumberType")->delnode("HorsePoint");
    db_.getdatatoC()->delLevels("JoinRoom");
    db_.getdatatoC()->getLevels("User")->delnode("pass");
    // Boxes are collected globally, so earlier ones are dropped before counting.
    hostkit::clearMessageBoxes();
    EXPECT_EQ(logic().landGameSrv(), 0);
    EXPECT_EQ(logic().landJoinGameSrv("201234"), 0);
    EXPECT_EQ(logic().InGameSrv(), 0);
    EXPECT_EQ(hostkit::messageBoxes().size(), 3u);
    for (const auto& box : hostkit::messageBoxes())
        EXPECT_EQ(box.text.rfind("LINE = ", 0), 0u) << box.text;
    EXPECT_FALSE(driver_.scene()->isScheduled(RoomLogic::kWaitTimer));
    EXPECT_FALSE(driver_.scene()->isScheduled(RoomLogic::kCheckTimer));
}

// A dropped game-server connection: the login flag goes, the scene stays for the way back.
TEST_F(RoomLogicTest, ALostGameServerClearsTheLoginFlag) {
    // Builds the state of a live connection by hand: logged in, with a current server record,
    // which the configuration takes over. The disconnected flag is then raised for the next frame
    // to find.
    logic().SetGameSrvConnect(true);
    auto* record = new Levels();
    record->insert("IPv4", "127.0.0.1");
    config_.setCurrentGameSrv(record);
    config_.setDisconnected(true);
    RecordingScene* before = game_;
    driver_.step();
    EXPECT_FALSE(logic().GetGameSrvConnect());
    EXPECT_TRUE(config_.isPingSuspended());
    EXPECT_FALSE(config_.isDisconnected());
    // A scene change would need a further frame to show, so one more is run before the scene is
    // compared.
    driver_.step();
    EXPECT_EQ(driver_.scene(), before);
}

} // namespace

// --- the return to a running room ---

namespace {

std::string nickAndPoints(const LevelManage& totals, const std::string& name) {
    const Levels* r = totals.getLevels(name);
    return r ? r->getStrValue("NickName") + " " + r->getStrValue("LastTotalPoint") : "<none>";
}

} // namespace

TEST_F(RoomLogicTest, TotalRoundPointItemsBecomeOneRecordEach) {
    struct Case {
        const char* text;
        Log expected; // "name nick points" per group, in name order
    };
    // Items end with } and their parts are split by colons. Empty items give no record, missing
    // points count as 0, the first of two equal names is kept, and a last item without its } is
    // still read.
    const Case cases[] = {
        {"x:Ann:40}y:Bob:-40}", {"x Ann 40", "y Bob -40"}},
        {"", {}},
        {"}", {}},
        {"solo}", {"solo  0"}},
        {"x:Ann:5}x:Again:9}", {"x Ann 5"}},
        {"x:Ann:7", {"x Ann 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy, because GetSelTotalPoint takes the text by reference and empties it while
        // reading.
        std::string text = c.text;
        std::unique_ptr<LevelManage> totals(RoomLogic::GetSelTotalPoint(text));
        ASSERT_NE(totals, nullptr);
        EXPECT_TRUE(text.empty()) << "consumed";
        Log got;
        std::vector<std::string> names;
        for (const auto& g : totals->groups())
            names.push_back(g.first);
        // The expected lists are in name order, so the names are sorted and the test does not
        // depend on the order in which groups() yields them.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names)
            got.push_back(n + " " + nickAndPoints(*totals, n));
        EXPECT_EQ(got, c.expected);
    }
}

// 10309 caches the answer, sets the room's rounds, tells the overlay and hands the observers a
// copy of the seats; 10310 and a 10309 that lacks its parts end the road with the tip.
TEST_F(RoomLogicTest, ResumeAnswers) {
    LoggingObserver dialog(log_);
    // The observer is already registered by its constructor, so this adds nothing. A double entry
    // would show as a second line in the log.
    logic().addRoomObserver(&dialog);
    bool success = false;
    auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
    // The listener writes to a local of this test, so it has to be removed before the test ends.
    // The token carries what RemoveEventListener needs for that.
    EventArg token = bus.AddEventListener("RECONNECT_SUCCESS_EVENT",
                                          [&](hostkit::Value v) { success = v.asBool(); });
    // Two seats give "InJoinGameRoom 2" and RoundCount 20 becomes the player's rounds. The cached
    // answer must still hold RoomGameState after the observers have had their copy of the seats.
    const std::string state =
        "[^RoomSeatInfo=[acc1=SeatNum,1,NickName,Ann][acc2=SeatNum,0,NickName,Cy]^]"
        "[^RoomGameState=[GameState=RoundCount,20,RoundIndex,3,CurrGameState,1]^]";
    EXPECT_EQ(deliver(received(MSG_RESUME_ROOM, 1, state)), 1);
    EXPECT_EQ(log_, (Log{"InJoinGameRoom 2"}));
    EXPECT_TRUE(success);
    EXPECT_EQ(player_.getRoundALL(), 20);
    auto* cached = dynamic_cast<sLevelManage*>(config_.getResumeAnswer());
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(cached->getLevels("RoomGameState"), nullptr);

    log_.clear();
    // The first text is a resume answer without its seats. The empty one stands for the answer
    // that the room is gone, sent with type 0 and no body.
    for (const std::string& gone :
         {std::string("[^RoomGameState=[GameState=RoundCount,20]^]"), std::string()}) {
        const int id = gone.empty() ? MSG_RESUME_ROOM_GONE : MSG_RESUME_ROOM;
        SCOPED_TRACE(id);
        // A value of "0" means there are no totals to show, so the road ends with the tip and not
        // with the result screen.
        player_.getLevel("userdb", "userdb")->insert("TotalRoundPoint", "0");
        LoadingEvents loading;
        EXPECT_EQ(deliver(received(id, gone.empty() ? 0 : 1, gone)), 1);
        EXPECT_TRUE(log_.empty()) << "nothing entered";
        EXPECT_EQ(loading.seen, (Log{kRemove, kRemove}));
        EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("roomNumber"), "0")
            << "the room forgotten";
        driver_.step();
        EXPECT_NE(game_->findByName("Tag_TipLayout"), nullptr) << "NO_16";
        // Puts the room number back, otherwise the next round would find the "0" left by this one
        // and prove nothing.
        player_.getLevel("userdb", "userdb")->changeStrValue("roomNumber", "201234");
    }
    bus.RemoveEventListener(token.name, token.type, token.index);
    logic().removeRoomObserver(&dialog);
}

// A room gone with totals shows the final result in its lost-connection form, for a known
// table size only.
TEST_F(RoomLogicTest, AGoneRoomShowsItsTotals) {
    player_.getLevel("userdb", "userdb")->insert("TotalRoundPoint", "x:Ann:40}y:Bob:-40}");
    logic().setCurSelMode(-1);
    EXPECT_EQ(logic().reconnectFailed(), 1);
    EXPECT_EQ(game_->childByName("GPokerResultUI"), nullptr) << "no table size";
    // The totals are written again so that the second call starts with the same text and differs
    // from the first in the selected mode alone.
    player_.getLevel("userdb", "userdb")->changeStrValue("TotalRoundPoint", "x:Ann:40}y:Bob:-40}");
    logic().setCurSelMode(2);
    config_.setReconnectOffers(2);
    EXPECT_EQ(logic().reconnectFailed(), 1);
    EXPECT_EQ(config_.getReconnectOffers(), 0);
    EXPECT_EQ(logic().getGameMode(), 2);
    hostkit::Node* result = nullptr;
    // The result is looked for by its z-order of 10000 among the scene's children, since the test
    // does not rely on its name here.
    for (hostkit::Node* child : game_->children())
        if (child->localZ() == 10000)
            result = child;
    EXPECT_NE(result, nullptr);
}

// Refused logins on the road: one quiet retry, then the countdown prompt, whose retry button
// comes back at the tick after 0; no goes to the login scene.
TEST_F(RoomLogicTest, RefusedLoginsGiveTheCountdownPrompt) {
    player_.setAccount("acc1");
    player_.setPassword("pw");
    ASSERT_EQ(logic().ReconnectGameSrv(false), 1);
    EXPECT_EQ(deliver(received(MSG_LOGIN_REFUSED, 0, "")), 1);
    // Looks the prompt up afresh on each call and gives null while there is none, so the same
    // lambda serves before and after it appears.
    auto prompt = [&] {
        return dynamic_cast<GamePromptLayer*>(game_->childByName(RoomLogic::kReconnectPrompt));
    };
    EXPECT_EQ(prompt(), nullptr) << "the first refusal logs in again quietly";
    EXPECT_EQ(deliver(received(MSG_LOGIN_REFUSED_QUIT, 0, "")), 1);
    ASSERT_NE(prompt(), nullptr);
    // The expected text is built from the same script entry the prompt uses, so a change of
    // wording there does not break the test.
    const std::string format = db_.getText2("NO_25", "Text_China");
    auto shown = [&](int n) { return NKTFormat(format.c_str(), n); };
    EXPECT_EQ(prompt()->getContentText()->text(), shown(60));
    EXPECT_EQ(prompt()->getPromptType(), 1);
    auto* retry = dynamic_cast<hostkit::Button*>(prompt()->findByName("Button_2"));
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(retry->isEnabled());
    // The count starts at 60: after 1 s it shows 59, after 59 s more it shows 0 with the button
    // still disabled, and the 61st second enables it. That last tick also sets the countdown back
    // to 60 and ends the timer.
    driver_.advance(1.0);
    EXPECT_EQ(prompt()->getContentText()->text(), shown(59));
    driver_.advance(59.0);
    EXPECT_EQ(prompt()->getContentText()->text(), shown(0));
    EXPECT_FALSE(retry->isEnabled());
    driver_.advance(1.0);
    EXPECT_TRUE(retry->isEnabled()) << "the tick after 0";
    EXPECT_EQ(config_.getReconnectCountdown(), 60);
    EXPECT_FALSE(game_->isScheduled(RoomLogic::kReconnectTick));

    logic().mCancel(1);
    driver_.step();
    EXPECT_TRUE(atLogin());
}

// An accepted resume login starts the count of failures over: the road back after a later
// loss gets its quiet retry again instead of the prompt at its first refusal.
TEST_F(RoomLogicTest, AnAcceptedResumeLoginStartsTheFailuresOver) {
    player_.setAccount("acc1");
    player_.setPassword("pw");
    ASSERT_EQ(logic().ReconnectGameSrv(false), 1);
    EXPECT_EQ(deliver(received(MSG_LOGIN_REFUSED, 0, "")), 1);
    EXPECT_EQ(logic().getReconnectFailures(), 1);
    // The accepted login reports room 0 and seat -1, so the player holds no room and the check
    // concerns the failure count alone.
    EXPECT_EQ(
        deliver(received(MSG_LOGIN_OK, 1, "[^userdb=[userdb=name,acc1,roomNumber,0,SeatPos,-1]^]")),
        1);
    EXPECT_EQ(logic().getReconnectFailures(), 0);

    ASSERT_EQ(logic().ReconnectGameSrv(false), 1);
    // The count goes 1, 0, 1. Without the reset this refusal would be the second in a row and
    // bring up the prompt.
    EXPECT_EQ(deliver(received(MSG_LOGIN_REFUSED, 0, "")), 1);
    EXPECT_EQ(game_->childByName(RoomLogic::kReconnectPrompt), nullptr) << "a quiet retry";
    EXPECT_EQ(logic().getReconnectFailures(), 1);
}

// The held room's server unknown: 99994 changes nothing; 10310 there ends the road.
TEST_F(RoomLogicTest, PendingRoomAnswers) {
    player_.setAccount("acc1");
    // Moves the messages to the pending road. There a gone room gives one loading removal and
    // leaves the player's room number alone, where the hall's handling writes "0".
    logic().clearRoomNumber();
    EXPECT_EQ(deliver(received(MSG_HELD_ROOM_SERVER_NONE, 0, "")), 1);
    EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
    EXPECT_FALSE(logic().GetGameSrvConnect());
    player_.getLevel("userdb", "userdb")->insert("TotalRoundPoint", "0");
    LoadingEvents loading;
    EXPECT_EQ(deliver(received(MSG_RESUME_ROOM_GONE, 0, "")), 1);
    EXPECT_EQ(loading.seen, (Log{kRemove}));
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("roomNumber"), "201234")
        << "kept, as the pending road leaves it";
    // Binding the hall messages again replaces the pending handlers, so the same packet now takes
    // the hall's road and forgets the room.
    logic().initHallMessage();
    EXPECT_EQ(deliver(received(MSG_RESUME_ROOM_GONE, 0, "")), 1);
    EXPECT_EQ(player_.getLevel("userdb", "userdb")->getStrValue("roomNumber"), "0")
        << "the hall's own handling is back";
}
