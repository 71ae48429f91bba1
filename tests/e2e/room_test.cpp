// The room logic against the stand-in servers: the game-server login, creating a room, joining
// it from a second client, the answers reaching the observers, the refusals, the 10 s waits on
// the manual clock, and a game server that goes away. The game's link is one per process, so
// the other players are raw packet clients (tests/server/RawClient).

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "GUI/XMessagebox.h"
#include "Interface/GameEventMessage.h"
#include "Interface/RoomLogic.h"
#include "ServerFixture.h"
#include "hostkit/files/Settings.h"
#include "localserver/LocalServers.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "server/RawClient.h"
#include "support/FrameDriver.h"
#include "support/LoopbackPeer.h"
#include "support/RoomFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using localserver::Hook;
using localserver::HookAction;
using localserver::LocalServers;
using localserver::Packet;
using roomtest::LoadingEvents;
using roomtest::LoggingObserver;
using roomtest::RecordingScene;
using servertest::RawClient;
using Log = std::vector<std::string>;

using e2etest::logic;

// The seated player's table messages, as the table controller will take them.
class SitDownObserver : public GameEventMessage {
public:
    explicit SitDownObserver(Log& log) : log_(log) { AddEventListener(MSG_PLAYER_SAT); }
    int dealGameMessage(int id, def* record) override {
        auto* sat = dynamic_cast<Levels*>(record);
        log_.push_back(std::to_string(id) + " " + (sat ? sat->getStrValue("Nameid") : "?") + " " +
                       (sat ? sat->getStrValue("SeatNum") : "?"));
        return 1;
    }

private:
    Log& log_;
};

class RoomE2E : public e2etest::ServerFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare(false));
        enterRecordingGameScene(&game_);

        ASSERT_NO_FATAL_FAILURE(startServers());
        addAccounts({"ann", "bob", "cy"}, 10, 0);
        // What the hall's login left in the player model.
        takeAnnsLogin();
        player_.setHeadUrl("http://127.0.0.1/ann.png");
    }

    // The game scene entered again, with the link's last close not the player's and no hooks.
    void reenterGameScene() {
        scenes_.witchScene(CCSceneList::SceneId_Game, false);
        driver_.step();
        logic().initHallMessage();
        hostkit::Settings::get().setBool("CloseSocket", false);
        servers_->clearHooks();
    }
    // A request's 10 s wait runs out: the login scene, with "CloseSocket".
    void expectTheWaitEndsAtTheLoginScene() {
        driver_.advance(9.9);
        EXPECT_FALSE(atLogin());
        driver_.advance(0.2);
        driver_.step();
        EXPECT_TRUE(atLogin());
        EXPECT_TRUE(hostkit::Settings::get().getBool("CloseSocket"));
    }
    // The hall on a loopback peer: the game connects to it and sends `asked`, and the hall
    // answers with `answerId` and the fields.
    void hallAnswers(hktest::LoopbackPeer& hall, int asked, int answerId,
                     const std::string& fields) {
        ASSERT_NE(config_.CilentOL("127.0.0.1", hall.port()), nullptr);
        ASSERT_TRUE(hall.accept());
        ASSERT_EQ(config_.Sends(asked, "ann"), 1);
        hktest::PeerPacket received;
        ASSERT_TRUE(hall.receive(received));
        ASSERT_TRUE(hall.sendPacket(answerId, 3, "ann", fields));
    }
    // An address answer naming a game server's port, its type and a room of the prefix.
    static std::string address(int port, const std::string& type, const std::string& prefix) {
        return "IPv4,127.0.0.1,PORT," + std::to_string(port) + ",GameType," + type + ",GameRoom," +
               prefix + "0000";
    }
    // The pump's results, including any after a switch to the login scene.
    std::vector<int> results() const {
        std::vector<int> all = game_ ? game_->results : std::vector<int>();
        if (login_)
            all.insert(all.end(), login_->results.begin(), login_->results.end());
        return all;
    }
    bool sawResult(int value) const {
        const auto r = results();
        return std::find(r.begin(), r.end(), value) != r.end();
    }
    // The last packet of that id game server 0 got, as a record.
    std::unique_ptr<Levels> fieldsOf(int id, int server = 0) {
        auto out = std::make_unique<Levels>();
        for (const auto& r : servers_->received()) {
            if (r.server == server && r.packet.id == id) {
                out->clear();
                out->setBuffer(r.packet.body.c_str(), BUFFER_TEXT);
                lastName_ = r.packet.name;
            }
        }
        return out;
    }
    // The game's player creates a room of the mode on server 0; its number.
    // What the create dialog stores before it asks.
    static void createParameters(int mode, int rounds) {
        logic().setCurSelMode(mode);
        logic().setGameMode(mode);
        logic().SetGameBoard(rounds);
        logic().setIsHorse(1);
        logic().setHorseSuit(4);
        logic().setHorsePoint(10);
    }
    std::string createRoom(int mode, int rounds) {
        createParameters(mode, rounds);
        connectTo(0);
        EXPECT_EQ(logic().InGameSrv(), 1);
        EXPECT_TRUE(pumpUntil([&] { return !log_.empty(); }));
        EXPECT_EQ(log_.size(), 1u);
        return log_.empty() ? "" : log_[0].substr(log_[0].rfind(' ') + 1);
    }

    RecordingScene* game_ = nullptr;
    Log log_;
    std::string lastName_;
};

TEST_F(RoomE2E, CreateARoomAndASecondPlayerJoinsIt) {
    LoggingObserver observer(log_);
    Log table;
    SitDownObserver seated(table);
    EXPECT_FALSE(logic().GetGameSrvConnect());
    const std::string room = createRoom(3, 20);
    ASSERT_EQ(log_, (Log{"InGameRoom " + room}));
    EXPECT_EQ(room.size(), 6u);
    EXPECT_EQ(room.substr(0, 2), LocalServers::roomPrefix(0, 3));
    EXPECT_TRUE(logic().GetGameSrvConnect()) << "set by the login answer";
    EXPECT_EQ(player_.getAccount(), "ann") << "the login answer's name";
    EXPECT_EQ(player_.getUserId(), servers_->account("ann")->userId);

    const auto login = fieldsOf(MSG_LOGIN);
    EXPECT_EQ(lastName_, "ann");
    EXPECT_EQ(login->getStrValue("name"), "ann");
    EXPECT_EQ(login->getStrValue("pass"), "pw-ann");
    const auto create = fieldsOf(MSG_CREATE_ROOM);
    EXPECT_EQ(lastName_, "ann");
    EXPECT_EQ(create->getIntValue("GameNumber"), 20);
    EXPECT_EQ(create->getIntValue("SelectHorse"), 1);
    EXPECT_EQ(create->getIntValue("HorseSuit"), 4);
    EXPECT_EQ(create->getIntValue("HorsePoint"), 10);
    EXPECT_EQ(create->getIntValue("RoomMode"), 2);
    EXPECT_EQ(create->getStrValue("head"), "http://127.0.0.1/ann.png");
    EXPECT_EQ(servers_->room(room)->rounds, 20);

    // Bob joins from his own client; the seated player hears the sit-down.
    RawClient bob;
    EXPECT_TRUE(rawLogin(bob, "bob", 0));
    servertest::Answer joined;
    ASSERT_TRUE(e2etest::rawJoin(bob, room, 2, joined));
    EXPECT_EQ(joined.value("ann", "SeatNum"), "0");
    ASSERT_TRUE(pumpUntil([&] { return !table.empty(); }));
    EXPECT_EQ(table, (Log{"10305 bob 1"}));

    // The wait was cancelled by the answer.
    driver_.advance(11);
    EXPECT_FALSE(atLogin());
    EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket"));
    EXPECT_EQ(results(), (std::vector<int>{1, 1, 1}));
}

TEST_F(RoomE2E, JoinARoomOnAnotherServer) {
    // Cy holds a four-seat room of 30 rounds on server 1.
    RawClient cy;
    EXPECT_TRUE(rawLogin(cy, "cy", 1));
    servertest::Answer made;
    ASSERT_TRUE(e2etest::rawCreate(cy, e2etest::roomFields(30, 3), made));
    const std::string room = made.value("roomNumber");

    LoggingObserver observer(log_);
    LoadingEvents events;
    logic().SetGameNumber(room);
    logic().setCurSelMode(4);
    connectTo(1);
    EXPECT_EQ(logic().JoinGameSrv(), 1);
    ASSERT_TRUE(pumpUntil([&] { return !log_.empty(); }));
    EXPECT_EQ(log_, (Log{"InJoinGameRoom 2"}));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"HallEvent.CREATE.LOADING"}));
    EXPECT_EQ(player_.getRoundALL(), 30);
    EXPECT_EQ(logic().GetGameBoard(), 30);
    EXPECT_TRUE(logic().GetGameSrvConnect());
    const auto join = fieldsOf(MSG_JOIN_ROOM, 1);
    EXPECT_EQ(lastName_, "ann");
    EXPECT_EQ(join->getStrValue("roomNumber"), room);
    EXPECT_EQ(join->getStrValue("roomPassword"), "0");
    EXPECT_EQ(join->getStrValue("head"), "http://127.0.0.1/ann.png");
    EXPECT_EQ(join->getIntValue("RoomMode"), 3);
    EXPECT_EQ(servers_->receivedCount(1, MSG_CREATE_ROOM), 1u) << "only cy's";
    ASSERT_TRUE(servers_->room(room).has_value());
    EXPECT_EQ(servers_->room(room)->seats.size(), 2u);
}

// The join dialog's observer copies the seats it keeps: the room logic frees its record after
// the dispatch (AddressSanitizer would see a use after that).
TEST_F(RoomE2E, AnObserverKeepsACopyOfTheSeats) {
    RawClient cy;
    EXPECT_TRUE(rawLogin(cy, "cy", 0));
    servertest::Answer made;
    ASSERT_TRUE(e2etest::rawCreate(cy, e2etest::roomFields(10, 1), made));

    class Seating : public RoomEventMessage {
    public:
        int InJoinGameRoom(LevelManage* seats) override {
            cPlayer* p = Singleton<cPlayer>::mSingleton;
            p->deleteSeats();
            auto* copy = new LevelManage();
            seats->copyLevel(copy, true);
            done = p->makeSeats()->insertPlayer(copy);
            return 1;
        }
        bool done = false;
    } seating;
    logic().SetGameNumber(made.value("roomNumber"));
    logic().setCurSelMode(2);
    connectTo(0);
    ASSERT_EQ(logic().JoinGameSrv(), 1);
    ASSERT_TRUE(pumpUntil([&] { return seating.done; }));
    EXPECT_EQ(player_.getSeats()->getSeatNum("ann"), 1);
    EXPECT_EQ(player_.getSeats()->getSeatNum("cy"), 0);
    EXPECT_EQ(player_.getSeats()->getMaster(), "Nick-cy");
    EXPECT_EQ(player_.getUserToRoom(), 2);
}

struct Refusal {
    int hooked; // the request the server answers differently
    int answer; // with this header-only answer
    bool join;  // the join road (else create)
    Log calls;  // what the observer hears
    int result; // the handler's result
};

// Every refusal the servers give, through the server's hooks, on both roads.
TEST_F(RoomE2E, RefusalsReachTheObserver) {
    const std::vector<Refusal> cases = {
        {MSG_LOGIN, MSG_LOGIN_REFUSED, false, {"ConnectRoom 1001"}, -1},
        {MSG_LOGIN, MSG_LOGIN_REFUSED_QUIT, true, {"ConnectRoom 100001"}, -1},
        {MSG_CREATE_ROOM, MSG_CREATE_ROOM_REFUSED, false, {"CreateRoomError 10202"}, 1},
        {MSG_CREATE_ROOM, MSG_CREATE_ROOM_BUSY, false, {"CreateRoomError 10203"}, 1},
        {MSG_CREATE_ROOM, MSG_CREATE_ROOM_NO_CARDS, false, {"CreateRoomError 10204"}, 1},
        {MSG_JOIN_ROOM, MSG_JOIN_ROOM_NOT_FOUND, true, {"JoinGameRoomError 10302"}, 1},
        {MSG_JOIN_ROOM, MSG_JOIN_ROOM_REFUSED, true, {"JoinGameRoomError 10303"}, 1},
        {MSG_JOIN_ROOM, MSG_JOIN_ROOM_QUIT, true, {}, -1},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(std::to_string(c.hooked) + " -> " + std::to_string(c.answer));
        servers_->clearHooks();
        Hook hook;
        hook.action = HookAction::Replace;
        hook.replies = {Packet{"ann", c.answer, localserver::kNoBody, ""}};
        servers_->setHook(0, c.hooked, hook);
        Log calls;
        LoggingObserver observer(calls);
        logic().setRequestedRoomNumber("201234");
        logic().SetGameNumber("201234");
        logic().setCurSelMode(2);
        game_->results.clear();
        connectTo(0);
        ASSERT_EQ(c.join ? logic().JoinGameSrv() : logic().InGameSrv(), 1);
        ASSERT_TRUE(pumpUntil([&] { return !calls.empty() || sawResult(-1); }));
        EXPECT_EQ(calls, c.calls);
        ASSERT_FALSE(game_->results.empty());
        EXPECT_EQ(game_->results.back(), c.result);
        if (c.answer == MSG_JOIN_ROOM_NOT_FOUND || c.answer == MSG_JOIN_ROOM_REFUSED) {
            EXPECT_EQ(logic().getRequestedRoomNumber(), "-1") << "the room is forgotten";
        }
        if (c.hooked == MSG_LOGIN) {
            EXPECT_FALSE(logic().GetGameSrvConnect());
        }
        config_.clear();
    }
}

// The real refusal of a room that does not exist, without hooks.
TEST_F(RoomE2E, JoiningARoomThatDoesNotExist) {
    LoggingObserver observer(log_);
    logic().SetGameNumber(LocalServers::roomPrefix(0, 2) + "9999");
    logic().setRequestedRoomNumber(logic().GetGameNumber());
    logic().setCurSelMode(2);
    connectTo(0);
    ASSERT_EQ(logic().JoinGameSrv(), 1);
    ASSERT_TRUE(pumpUntil([&] { return !log_.empty(); }));
    EXPECT_EQ(log_, (Log{"JoinGameRoomError 10302"}));
    EXPECT_EQ(logic().getRequestedRoomNumber(), "-1");
}

// A login answer without the user table: -1, and neither request goes out.
TEST_F(RoomE2E, ALoginAnswerWithoutTheUserTableSendsNoRequest) {
    Hook hook;
    hook.action = HookAction::Replace;
    hook.replies = {Packet{"ann", MSG_LOGIN_OK, localserver::kManagersBody,
                           "[^playerdb=[playerdb=binding,0]^]"}};
    servers_->setHook(0, MSG_LOGIN, hook);
    connectTo(0);
    ASSERT_EQ(logic().InGameSrv(), 1);
    ASSERT_TRUE(pumpUntil([&] { return sawResult(-1); }));
    EXPECT_FALSE(logic().GetGameSrvConnect());
    // A marker the server answers proves nothing else was sent before it.
    ASSERT_EQ(config_.Sends(MSG_PING, "ann"), 1);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_PING, 1));
    EXPECT_EQ(servers_->receivedCount(0, MSG_CREATE_ROOM), 0u);
    EXPECT_EQ(servers_->receivedCount(0, MSG_JOIN_ROOM), 0u);
}

struct Stall {
    int hooked;
    HookAction action;
    bool join;
};

// A server that never answers the login, the create or the join (or answers with a body the
// link drops): 10 s later the player is at the login scene with "CloseSocket".
TEST_F(RoomE2E, UnansweredRequestsEndAtTheLoginSceneAfterTenSeconds) {
    const std::vector<Stall> cases = {
        {MSG_LOGIN, HookAction::Withhold, false},
        {MSG_CREATE_ROOM, HookAction::Withhold, false},
        {MSG_JOIN_ROOM, HookAction::Withhold, true},
        {MSG_CREATE_ROOM, HookAction::Malformed, false},
    };
    for (const Stall& c : cases) {
        SCOPED_TRACE(std::to_string(c.hooked) + " action " + std::to_string(int(c.action)));
        reenterGameScene();
        Hook hook;
        hook.action = c.action;
        hook.malformedId = MSG_CREATE_ROOM_OK; // a room answer the link cannot read
        servers_->setHook(0, c.hooked, hook);
        logic().SetGameNumber(LocalServers::roomPrefix(0, 2) + "0000");
        logic().setCurSelMode(2);
        const size_t before = servers_->receivedCount(0, c.hooked);
        connectTo(0);
        ASSERT_EQ(c.join ? logic().JoinGameSrv() : logic().InGameSrv(), 1);
        // The login answer (when not hooked) goes through before the wait of the request.
        if (c.hooked != MSG_LOGIN) {
            ASSERT_TRUE(pumpUntil([&] { return logic().GetGameSrvConnect(); }));
        }
        ASSERT_TRUE(servers_->awaitReceived(0, c.hooked, before + 1));
        expectTheWaitEndsAtTheLoginScene();
        EXPECT_TRUE(config_.isRequestedClose());
        config_.clear();
        logic().SetGameSrvConnect(false);
    }
}

// A slow server that answers within the 10 s: the wait is cancelled in time.
TEST_F(RoomE2E, ASlowAnswerInTimeCancelsTheWait) {
    LoggingObserver observer(log_);
    Hook slow;
    slow.action = HookAction::Answer;
    slow.delay = 9 * hostkit::kMicrosPerSecond;
    servers_->setHook(0, MSG_CREATE_ROOM, slow);
    createParameters(2, 10);
    const size_t waits = hostkit::Clock::get().waitsBegun();
    connectTo(0);
    ASSERT_EQ(logic().InGameSrv(), 1);
    ASSERT_TRUE(pumpUntil([&] { return logic().GetGameSrvConnect(); }));
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_CREATE_ROOM, 1));
    // The server's timer has taken its deadline once it waits on the clock.
    hostkit::Clock::get().awaitWaitsBegun(waits + 1);
    driver_.advance(9);
    ASSERT_TRUE(pumpUntil([&] { return !log_.empty(); }));
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].rfind("InGameRoom ", 0), 0u);
    driver_.advance(2);
    EXPECT_FALSE(atLogin());
}

// The game server goes away under a seated player: no login scene, the login flag goes, pings
// stop until the way back; the next login starts from a new connection.
TEST_F(RoomE2E, ALostGameServer) {
    LoggingObserver observer(log_);
    createRoom(2, 10);
    ASSERT_TRUE(logic().GetGameSrvConnect());
    ASSERT_TRUE(servers_->dropClient(0, "ann"));
    ASSERT_TRUE(pumpUntil([&] { return !logic().GetGameSrvConnect(); }));
    EXPECT_TRUE(config_.isPingSuspended());
    EXPECT_FALSE(config_.isDisconnected());
    driver_.advance(11);
    EXPECT_FALSE(atLogin());
    EXPECT_NE(config_.getCurrentGameSrv(), nullptr) << "kept for the way back";
}

// Without a connection the login sends nothing and arms nothing: the caller takes the 0.
TEST_F(RoomE2E, ALoginWithoutConnectionReportsTheFailure) {
    EXPECT_EQ(logic().InGameSrv(), 0);
    EXPECT_EQ(logic().JoinGameSrv(), 0);
    EXPECT_FALSE(driver_.scene()->isScheduled(RoomLogic::kCheckTimer));
    EXPECT_FALSE(Singleton<cAutoFun>::mSingleton->has(MSG_LOGIN_OK));
    driver_.advance(11);
    EXPECT_FALSE(atLogin());
}

// The hall's address answer: the game connects there, the answer becomes the current
// game-server record and the login follows; a refused address reaches the observer.
TEST_F(RoomE2E, TheHallsAddressAnswerLeadsToTheCreate) {
    LoggingObserver observer(log_);
    createParameters(4, 10);
    // The hall is a loopback peer here; its 1201 names game server 1.
    hktest::LoopbackPeer hall;
    ASSERT_NO_FATAL_FAILURE(hallAnswers(
        hall, MSG_CREATE_SERVER, MSG_CREATE_SERVER_OK,
        address(servers_->gamePort(1), "G13_Corvell_3", LocalServers::roomPrefix(1, 4))));
    ASSERT_TRUE(pumpUntil([&] { return !log_.empty(); }));
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].substr(0, 13), "InGameRoom " + LocalServers::roomPrefix(1, 4));
    ASSERT_NE(config_.getCurrentGameSrv(), nullptr);
    EXPECT_EQ(config_.getCurrentGameSrv()->getIntValue("PORT"), servers_->gamePort(1));
    EXPECT_EQ(config_.getCurrentGameSrv()->getStrValue("GameType"), "G13_Corvell_3");
    EXPECT_EQ(servers_->receivedCount(1, MSG_LOGIN), 1u);
    EXPECT_TRUE(hall.waitClosed()) << "the hall's link was replaced";
}

// The hall names game server 1 (1201); the game connects there and logs in, and the game
// server then fails the login in every way it can. The 10 s login check ends each at the login
// scene with "CloseSocket"; a server that closes takes the login flag with it first and does
// not send the player to the login scene by itself.
TEST_F(RoomE2E, AGameServerFailingBetweenTheAddressAnswerAndTheLogin) {
    struct Case {
        HookAction action;
        bool closes;
    };
    for (const Case& c : {Case{HookAction::Close, true}, Case{HookAction::Withhold, false},
                          Case{HookAction::Malformed, false}}) {
        SCOPED_TRACE("action " + std::to_string(int(c.action)));
        reenterGameScene();
        Hook hook;
        hook.action = c.action;
        hook.malformedId = MSG_LOGIN_OK;
        hook.malformedBodyType = localserver::kManagersBody;
        servers_->setHook(1, MSG_LOGIN, hook);
        Log calls;
        LoggingObserver observer(calls);
        createParameters(2, 10);
        const size_t logins = servers_->receivedCount(1, MSG_LOGIN);

        hktest::LoopbackPeer hall;
        ASSERT_NO_FATAL_FAILURE(hallAnswers(
            hall, MSG_CREATE_SERVER, MSG_CREATE_SERVER_OK,
            address(servers_->gamePort(1), "G13_Corvell_1", LocalServers::roomPrefix(1, 2))));
        ASSERT_TRUE(pumpUntil([&] { return config_.getCurrentGameSrv() != nullptr; }));
        ASSERT_TRUE(servers_->awaitReceived(1, MSG_LOGIN, logins + 1));
        if (c.closes) {
            ASSERT_TRUE(pumpUntil([&] { return config_.isPingSuspended(); }));
            EXPECT_FALSE(logic().GetGameSrvConnect());
        }
        expectTheWaitEndsAtTheLoginScene();
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(servers_->receivedCount(1, MSG_CREATE_ROOM), 0u);
        config_.clear();
        config_.setCurrentGameSrv(nullptr);
        config_.setPingSuspended(false);
        logic().SetGameSrvConnect(false);
    }
}

struct BadAnswer {
    int hooked;   // the request the server answers with `reply`
    Packet reply; // what it sends instead
    bool join;    // the join road (else create)
    bool dropped; // the link cannot read it: the wait ends it 10 s later
};

// Answers no observer may see: a seat record that does not parse, bodies of the wrong record
// type, a room number with other characters than digits. Each gives -1 (the game scene's way to
// the login scene), or the 10 s wait ends it when the link drops the packet; nothing reaches
// the observer and no request follows a bad login answer.
TEST_F(RoomE2E, BadAnswersNeverReachTheObserver) {
    using localserver::kFieldsBody;
    using localserver::kGroupsBody;
    using localserver::kManagersBody;
    const std::vector<BadAnswer> cases = {
        {MSG_JOIN_ROOM,
         {"ann", MSG_JOIN_ROOM_OK, kGroupsBody, "[ann=SeatNum,1,SeatNum,2]"},
         true,
         true},
        {MSG_JOIN_ROOM,
         {"ann", MSG_JOIN_ROOM_OK, kGroupsBody, "[ann=SeatNum,1][ann=SeatNum,2]"},
         true,
         true},
        {MSG_JOIN_ROOM, {"ann", MSG_JOIN_ROOM_OK, kGroupsBody, "[ann=SeatNum]"}, true, true},
        {MSG_JOIN_ROOM,
         {"ann", MSG_JOIN_ROOM_OK, kFieldsBody, "SeatNum,1,RoundCount,10"},
         true,
         false},
        {MSG_JOIN_ROOM,
         {"ann", MSG_JOIN_ROOM_OK, kManagersBody, "[^ann=[g=SeatNum,1]^]"},
         true,
         false},
        {MSG_LOGIN,
         {"ann", MSG_LOGIN_OK, kGroupsBody, "[userdb=name,ann,pid,A,Id,7]"},
         false,
         false},
        {MSG_LOGIN, {"ann", MSG_LOGIN_OK, kFieldsBody, "name,ann,pid,A,Id,7"}, true, false},
        {MSG_CREATE_ROOM,
         {"ann", MSG_CREATE_ROOM_OK, kGroupsBody, "[r=roomNumber,101234]"},
         false,
         false},
        {MSG_CREATE_ROOM,
         {"ann", MSG_CREATE_ROOM_OK, kFieldsBody, "roomNumber,10a234,SeatNum,0"},
         false,
         false},
        {MSG_CREATE_ROOM,
         {"ann", MSG_CREATE_ROOM_OK, kFieldsBody, "roomNumber,-10234,SeatNum,0"},
         false,
         false},
        {MSG_CREATE_ROOM,
         {"ann", MSG_CREATE_ROOM_OK, kFieldsBody, "roomNumber,10/../1,SeatNum,0"},
         false,
         false},
    };
    for (const BadAnswer& c : cases) {
        SCOPED_TRACE(std::to_string(c.reply.id) + " type " + std::to_string(c.reply.bodyType) +
                     " " + c.reply.body);
        reenterGameScene();
        login_ = nullptr; // gone with the switch
        Hook hook;
        hook.action = HookAction::Replace;
        hook.replies = {c.reply};
        servers_->setHook(0, c.hooked, hook);
        Log calls;
        LoggingObserver observer(calls);
        createParameters(2, 10);
        logic().SetGameNumber(LocalServers::roomPrefix(0, 2) + "0000");
        game_->results.clear();
        const size_t requests =
            servers_->receivedCount(0, MSG_CREATE_ROOM) + servers_->receivedCount(0, MSG_JOIN_ROOM);
        connectTo(0);
        ASSERT_EQ(c.join ? logic().JoinGameSrv() : logic().InGameSrv(), 1);
        if (c.dropped) {
            ASSERT_TRUE(pumpUntil([&] { return logic().GetGameSrvConnect(); }));
            expectTheWaitEndsAtTheLoginScene();
        } else {
            ASSERT_TRUE(pumpUntil([&] { return sawResult(-1); }));
            // A marker the server answers: nothing was sent after the bad answer but it.
            const size_t pings = servers_->receivedCount(0, MSG_PING);
            ASSERT_EQ(config_.Sends(MSG_PING, "ann"), 1);
            ASSERT_TRUE(servers_->awaitReceived(0, MSG_PING, pings + 1));
            driver_.step();
        }
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(servers_->receivedCount(0, MSG_CREATE_ROOM) +
                      servers_->receivedCount(0, MSG_JOIN_ROOM),
                  requests + (c.hooked == MSG_LOGIN ? 0 : 1));
        config_.clear();
        logic().SetGameSrvConnect(false);
    }
}

// A second create before the first is answered (a double tap): two logins, two requests; the
// server makes one room and refuses the second request, the first answer cancels the waits
// and nothing expires later.
TEST_F(RoomE2E, ASecondCreateWhileOneIsPending) {
    LoggingObserver observer(log_);
    createParameters(2, 10);
    connectTo(0);
    ASSERT_EQ(logic().InGameSrv(), 1);
    ASSERT_EQ(logic().InGameSrv(), 1);
    ASSERT_TRUE(pumpUntil([&] { return log_.size() >= 2; }));
    ASSERT_EQ(servers_->rooms().size(), 1u);
    const std::string room = servers_->rooms()[0].number;
    EXPECT_EQ(log_, (Log{"InGameRoom " + room, "CreateRoomError 10202"}));
    EXPECT_EQ(servers_->receivedCount(0, MSG_LOGIN), 2u);
    EXPECT_EQ(servers_->receivedCount(0, MSG_CREATE_ROOM), 2u);
    EXPECT_FALSE(driver_.scene()->isScheduled(RoomLogic::kWaitTimer));
    EXPECT_FALSE(driver_.scene()->isScheduled(RoomLogic::kCheckTimer));
    driver_.advance(11);
    EXPECT_FALSE(atLogin());
    EXPECT_EQ(results(), (std::vector<int>{1, 1, 1, 1}));
}

// Address answers whose connect fails end the request (-1, the loading overlay goes) without
// a current game server; one that connects replaces the current record, which is freed once
// (AddressSanitizer watches both).
TEST_F(RoomE2E, AddressAnswersOnFailedAndReplacedConnects) {
    LoggingObserver observer(log_);
    createParameters(2, 10);
    const std::string closed = address(hktest::LoopbackPeer::closedPort(), "G13_Corvell_1",
                                       LocalServers::roomPrefix(0, 2));
    for (int id : {MSG_CREATE_SERVER_OK, MSG_JOIN_SERVER_OK}) {
        SCOPED_TRACE(id);
        LoadingEvents events;
        game_->results.clear();
        hktest::LoopbackPeer hall;
        ASSERT_NO_FATAL_FAILURE(hallAnswers(hall, MSG_PING, id, closed));
        ASSERT_TRUE(pumpUntil([&] { return sawResult(-1); }));
        EXPECT_EQ(events.seen, (std::vector<std::string>{"HallEvent.REMOVE.LOADING"}));
        EXPECT_EQ(config_.getCurrentGameSrv(), nullptr);
        EXPECT_TRUE(hall.waitClosed()) << "the hall's link was given up for the connect";
    }
    // Game server 0 names game server 1: the game moves there and logs in again.
    createRoom(2, 10);
    const Levels* first = config_.getCurrentGameSrv();
    ASSERT_NE(first, nullptr);
    log_.clear();
    ASSERT_TRUE(servers_->push(
        0, "ann",
        Packet{"ann", MSG_CREATE_SERVER_OK, localserver::kFieldsBody,
               address(servers_->gamePort(1), "G13_Corvell_1", LocalServers::roomPrefix(1, 2))}));
    ASSERT_TRUE(pumpUntil([&] { return servers_->receivedCount(1, MSG_LOGIN) == 1; }));
    ASSERT_NE(config_.getCurrentGameSrv(), nullptr);
    EXPECT_EQ(config_.getCurrentGameSrv()->getIntValue("PORT"), servers_->gamePort(1));
    ASSERT_TRUE(pumpUntil([&] { return !log_.empty(); }));
    EXPECT_EQ(log_, (Log{"CreateRoomError 10202"})) << "ann sits in her room on server 0";
}

// The room logic goes (program end) while a login is out: the answer and the 10 s check find
// nobody, nothing is sent, and the observers still registered leave without making it again.
TEST_F(RoomE2E, TheRoomLogicDestroyedWithALoginOut) {
    auto observer = std::make_unique<LoggingObserver>(log_);
    Log table;
    auto seated = std::make_unique<SitDownObserver>(table);
    createParameters(2, 10);
    connectTo(0);
    ASSERT_EQ(logic().InGameSrv(), 1);
    RoomLogic::DestroySingletonPtr();
    ASSERT_TRUE(pumpUntil([&] { return !game_->results.empty(); }));
    EXPECT_EQ(game_->results, (std::vector<int>{0})) << "the login answer found nobody";
    driver_.advance(11);
    EXPECT_FALSE(atLogin());
    EXPECT_FALSE(hostkit::Settings::get().getBool("CloseSocket"));
    observer.reset();
    seated.reset();
    EXPECT_EQ(RoomLogic::existing(), nullptr);
    EXPECT_FALSE(Singleton<cAutoFun>::mSingleton->has(MSG_PLAYER_SAT));
    ASSERT_EQ(config_.Sends(MSG_PING, "ann"), 1);
    ASSERT_TRUE(servers_->awaitReceived(0, MSG_PING, 1));
    EXPECT_EQ(servers_->receivedCount(0, MSG_CREATE_ROOM), 0u);
}

} // namespace
