// Hooks that bend the servers' answers, the received log, and pushes to a client.
#include "ServerFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"
#include "support/LoopbackPeer.h"

using namespace servertest;
using localserver::Hook;
using localserver::HookAction;
using localserver::kLoginServer;

namespace {

// The hook tests bind a hook to a server and a packet id, send traffic that triggers it, then
// compare what the client got with what the servers recorded. setHook acts on packets that arrive
// and setSendHook on packets that go out.
class ServerHooks : public ServerFixture {};

} // namespace

TEST_F(ServerHooks, ReplaceAnswersDifferentlyForItsUses) {
    startServers();
    Hook hook;
    hook.action = HookAction::Replace;
    // A reply whose name does not fit the header is left out; the others go.
    hook.replies = {localserver::Packet{std::string(200, 'n'), MSG_LOGIN_OK, 0, ""},
                    localserver::Packet{"", MSG_LOGIN_REFUSED_QUIT, 0, ""}};
    // One use covers the whole replies list, not one packet of it: the first login triggers both
    // replies and spends the hook.
    hook.uses = 1;
    servers_->setHook(kLoginServer, MSG_LOGIN, hook);
    RawClient client;
    ASSERT_TRUE(client.connect(servers_->loginPort()));
    ASSERT_TRUE(client.send(MSG_LOGIN, "ann", "name,ann,pass,pw"));
    Answer a;
    ASSERT_TRUE(client.receive(a));
    // The first packet to arrive is the second reply, so the one with the 200-character name was
    // skipped without holding up the rest.
    EXPECT_EQ(a.id, MSG_LOGIN_REFUSED_QUIT);
    EXPECT_FALSE(servers_->account("ann").has_value()); // the usual handling did not run
    // Used up: the next login is handled as usual.
    ASSERT_TRUE(client.send(MSG_LOGIN, "ann", "name,ann,pass,pw"));
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, MSG_LOGIN_OK);
    // Packets are counted on arrival whatever a hook does with them: one replaced login and one
    // handled login make 2.
    EXPECT_EQ(servers_->receivedCount(kLoginServer, MSG_LOGIN), 2u);
}

TEST_F(ServerHooks, WithholdAndMalformed) {
    startServers();
    RawClient ann, bob;
    player(ann, "ann");
    player(bob, "bob");
    const std::string room = createRoom(ann, 2);

    Hook withhold;
    withhold.action = HookAction::Withhold;
    withhold.uses = 1;
    servers_->setHook(0, MSG_JOIN_ROOM, withhold);
    Answer a;
    ASSERT_TRUE(bob.send(MSG_JOIN_ROOM, "bob", "roomNumber," + room + ",RoomMode,1"));
    std::vector<int> before;
    // Silence can't be waited for directly, so a ping marks the end of it. Ids that arrived ahead
    // of the ping's answer land in before, and an empty list means the join got no reply.
    ASSERT_TRUE(bob.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
    // Only ann is seated: a withheld request is not carried out, rather than carried out without
    // an answer.
    EXPECT_EQ(servers_->room(room)->seats.size(), 1u);

    Hook broken;
    broken.action = HookAction::Malformed;
    broken.malformedId = MSG_JOIN_ROOM_OK;
    broken.malformedBodyType = localserver::kGroupsBody;
    // The withhold hook was spent by its single use, so the second join meets this one.
    servers_->setHook(0, MSG_JOIN_ROOM, broken);
    ASSERT_TRUE(bob.send(MSG_JOIN_ROOM, "bob", "roomNumber," + room + ",RoomMode,1"));
    ASSERT_TRUE(bob.receive(a));
    EXPECT_EQ(a.id, MSG_JOIN_ROOM_OK);
    EXPECT_EQ(a.bodyType, localserver::kGroupsBody);
    EXPECT_EQ(a.record, nullptr); // announced a body that does not parse

    // The log holds every packet, hooked ones included, with its body text.
    const auto log = servers_->received();
    size_t joins = 0;
    for (const auto& r : log)
        if (r.server == 0 && r.packet.id == MSG_JOIN_ROOM) {
            ++joins;
            EXPECT_EQ(r.packet.name, "bob");
            EXPECT_NE(r.packet.body.find("roomNumber," + room), std::string::npos);
        }
    // One withheld join and one answered with a malformed body make 2.
    EXPECT_EQ(joins, 2u);
}

TEST_F(ServerHooks, CloseEndsOnlyThatClient) {
    startServers();
    RawClient ann, bob;
    player(ann, "ann");
    player(bob, "bob");
    Hook close;
    close.action = HookAction::Close;
    servers_->setHook(0, MSG_CREATE_ROOM, close);
    ASSERT_TRUE(bob.send(MSG_CREATE_ROOM, "bob", "GameNumber,10,RoomMode,1"));
    EXPECT_TRUE(bob.closedByServer());
    // The hook closes the connection instead of handling the request, so no room was made.
    EXPECT_TRUE(servers_->rooms().empty());
    ann.account = "ann";
    EXPECT_TRUE(ann.pingBarrier());
}

TEST_F(ServerHooks, DelaysRunOnTheManualClock) {
    hostkit::Clock& clock = hostkit::Clock::get();
    // The clock goes manual before the servers start, so that their timed waits run on manual time
    // from the beginning.
    clock.useManual();
    startServers();
    Hook slow;
    slow.delay = 10 * hostkit::kMicrosPerSecond;
    servers_->setHook(kLoginServer, MSG_LOGIN, slow);
    RawClient client;
    ASSERT_TRUE(client.connect(servers_->loginPort()));
    client.account = "ann";
    // Read before the send. Read afterwards, the count could already include the login's wait, and
    // awaitWaitsBegun would then wait for one more.
    const size_t begun = clock.waitsBegun();
    ASSERT_TRUE(client.send(MSG_LOGIN, "ann", "name,ann,pass,pw"));
    clock.awaitWaitsBegun(begun + 1); // the timer thread waits for the login's time
    std::vector<int> before;
    ASSERT_TRUE(client.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
    // Stops one microsecond short of the delay, 9,999,999 of 10,000,000, to show that nothing
    // happens early. The advance by 1 below completes it.
    clock.advance(slow.delay - 1);
    ASSERT_TRUE(client.pingBarrier(&before));
    EXPECT_TRUE(before.empty());
    // The delay holds back the handling as well as the answer: the account does not exist until
    // the time is reached.
    EXPECT_FALSE(servers_->account("ann").has_value());
    clock.advance(1);
    Answer a;
    ASSERT_TRUE(client.receive(a));
    EXPECT_EQ(a.id, MSG_LOGIN_OK);
}

TEST_F(ServerHooks, SendHooksBendWhatTheServerSends) {
    hostkit::Clock& clock = hostkit::Clock::get();
    clock.useManual();
    startServers();
    RawClient ann;
    player(ann, "ann");
    const std::string room = createRoom(ann, 2);
    // The bot takes the other seat, so ann's ready is enough to bring on the deal.
    servers_->addBots(room);
    Hook late;
    late.delay = 3 * hostkit::kMicrosPerSecond;
    late.uses = 1;
    servers_->setSendHook(0, MSG_DEAL, late);
    Hook dropHands;
    dropHands.action = HookAction::Withhold;
    // Without a uses value of its own, unlike the late deal above, which is limited to one.
    servers_->setSendHook(0, MSG_ALL_HANDS, dropHands);

    const size_t begun = clock.waitsBegun();
    ASSERT_TRUE(ann.send(MSG_READY, "ann", "Account,ann"));
    Answer a;
    ASSERT_TRUE(ann.receiveId(MSG_READY_OK, a));
    clock.awaitWaitsBegun(begun + 1);
    std::vector<int> before;
    ASSERT_TRUE(ann.pingBarrier(&before));
    // Other packets may come before the ping's answer, so only deals are counted instead of
    // expecting an empty list.
    EXPECT_EQ(std::count(before.begin(), before.end(), MSG_DEAL), 0);
    clock.advance(late.delay);
    Answer deal;
    ASSERT_TRUE(ann.receiveId(MSG_DEAL, deal));
    ASSERT_TRUE(ann.send(MSG_ARRANGE, "ann", arrangementOf(deal), 2));
    ASSERT_TRUE(ann.receiveId(MSG_ARRANGE_OK, a));
    // The hands are withheld; the scores come all the same.
    ASSERT_TRUE(ann.receive(a));
    // receive takes the very next packet, so hands that slipped past the hook would show up here
    // in place of the scores.
    EXPECT_EQ(a.id, MSG_SCORES);
}

TEST_F(ServerHooks, PushAndDrop) {
    startServers();
    RawClient ann;
    player(ann, "ann");
    const std::string room = createRoom(ann, 2);
    EXPECT_TRUE(servers_->push(0, "ann", localserver::Packet{"", MSG_LEAVE_ASKED, 0, ""}));
    // Ann is logged in on game server 0 only, so the same push on server 1 finds nobody and
    // returns false.
    EXPECT_FALSE(servers_->push(1, "ann", localserver::Packet{"", MSG_LEAVE_ASKED, 0, ""}));
    Answer a;
    ASSERT_TRUE(ann.receive(a));
    EXPECT_EQ(a.id, MSG_LEAVE_ASKED);
    EXPECT_TRUE(servers_->dropClient(0, "ann"));
    EXPECT_TRUE(ann.closedByServer());
    // The server notices the closed connection in its own time, so the state is polled. The seat
    // itself stays, marked offline.
    EXPECT_TRUE(hktest::waitUntil([&] { return !servers_->room(room)->seats[0].online; }));
    // Closing a room tells everyone seated.
    RawClient back;
    // A new connection for the same account can join the room again, since the room outlived the
    // dropped client.
    gameLogin(back, "ann");
    joinRoom(back, room, 2, a);
    ASSERT_EQ(a.id, MSG_JOIN_ROOM_OK);
    EXPECT_TRUE(servers_->closeRoom(room));
    ASSERT_TRUE(back.receiveId(MSG_ROOM_CLOSED, a));
    // The room is gone after the first close, so the second returns false.
    EXPECT_FALSE(servers_->closeRoom(room));
}

TEST_F(ServerHooks, BotsActOnTheClock) {
    hostkit::Clock& clock = hostkit::Clock::get();
    clock.useManual();
    localserver::ServerOptions options;
    options.botDelay = 2 * hostkit::kMicrosPerSecond;
    options.autoBots = true;
    startServers(options);
    RawClient ann;
    player(ann, "ann");
    // The count is read before each action that starts a wait, here the create, so that begun + 1
    // stands for the wait it causes.
    size_t begun = clock.waitsBegun();
    const std::string room = createRoom(ann, 2);
    // The bot sits botDelay after the create, then gets ready botDelay later.
    clock.awaitWaitsBegun(begun + 1);
    // Creating the room only starts the bot's wait; the seat stays empty until the clock moves.
    EXPECT_TRUE(servers_->room(room)->seats.size() == 1);
    // Read again before the advance, because seating the bot is what starts its next wait, the one
    // for getting ready.
    begun = clock.waitsBegun();
    clock.advance(options.botDelay);
    Answer a;
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_SAT, a));
    clock.awaitWaitsBegun(begun + 1);
    begun = clock.waitsBegun();
    clock.advance(options.botDelay);
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_READY, a));
    // The number at the end of the bot's name matches its seat index, 1.
    EXPECT_EQ(a.value("Account"), "bot" + room + "_1");

    // Dealt: the bot arranges botDelay later, and the round ends once ann has arranged.
    ASSERT_TRUE(ann.send(MSG_READY, "ann", "Account,ann"));
    ASSERT_TRUE(ann.receiveId(MSG_DEAL, a));
    ASSERT_TRUE(ann.send(MSG_ARRANGE, "ann", arrangementOf(a), 2));
    ASSERT_TRUE(ann.receiveId(MSG_ARRANGE_OK, a));
    clock.awaitWaitsBegun(begun + 1);
    EXPECT_TRUE(servers_->awaitReceived(0, MSG_ARRANGE, 1));
    // Ann's arrangement has been received, yet the bot's seat is still open, because its own wait
    // needs one more advance.
    EXPECT_FALSE(servers_->room(room)->seats[1].arranged);
    clock.advance(options.botDelay);
    // The bot's arranging is announced first, then the hands, then the scores; receiving them in
    // this order also checks that order.
    ASSERT_TRUE(ann.receiveId(MSG_PLAYER_ARRANGED, a));
    ASSERT_TRUE(ann.receiveId(MSG_ALL_HANDS, a));
    ASSERT_TRUE(ann.receiveId(MSG_SCORES, a));
}
