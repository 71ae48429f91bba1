// Misbehaving clients close only themselves; stop() ends everything with clients connected.
#include "ServerFixture.h"

#include "CilentComm/SocketClient/MessageIds.h"
#include "support/LoopbackPeer.h"

#include <sys/socket.h>

using namespace servertest;
using localserver::kLoginServer;

namespace {

// These tests send broken or unfinished packets, or stop the servers at awkward moments, and check
// that connections close while accounts, rooms and other clients keep their state.
class BadClients : public ServerFixture {};

// Builds just the length field that opens a packet, lowest byte first: 500 (0x1F4) becomes F4 01
// 00 00. Nothing follows it.
std::vector<unsigned char> lengthOnly(uint32_t total) {
    return {static_cast<unsigned char>(total), static_cast<unsigned char>(total >> 8),
            static_cast<unsigned char>(total >> 16), static_cast<unsigned char>(total >> 24)};
}

} // namespace

TEST_F(BadClients, EachBadPacketClosesOnlyItsSender) {
    startServers();
    RawClient good;
    player(good, "ann");
    const std::string room = createRoom(good, 2);

    auto garbageBody = RawClient::bytes(MSG_CREATE_ROOM, "x", "GameNumber,10", 3);
    garbageBody.back() ^= 0x33; // the body's NUL no longer unscrambles to NUL
    auto unknownType = RawClient::bytes(MSG_PING, "x", "a,1", 3);
    // The body type is stored at offset 136, past the length in bytes 0 to 3 and the name in bytes
    // 4 to 131.
    unknownType[136] = 9;
    // The pass key has no value after it, so the text can't be split into pairs.
    auto badText = RawClient::bytes(MSG_LOGIN, "x", "name,ann,pass", 3);
    auto longName = RawClient::bytes(MSG_PING, "x", "", 0);
    // Fills all 128 bytes of the name field, leaving no room for the closing NUL.
    std::fill(longName.begin() + 4, longName.begin() + 132, 'n');
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // 64u << 20 announces 67,108,864 bytes, and 0xFFFFFFF0 reads as -16 in a signed 32-bit length.
    const std::vector<Case> cases = {
        {"a length below the header", lengthOnly(20)},
        {"a length far too long", lengthOnly(64u << 20)},
        {"a negative length", lengthOnly(0xFFFFFFF0u)},
        {"a body that does not unscramble to text", garbageBody},
        {"an unknown body type", unknownType},
        {"a body that does not parse", badText},
        {"a name without NUL", longName},
    };
    // The seven cases run against both the login server and a game server, with a new connection
    // each time because the server closes the old one.
    for (int server : {kLoginServer, 0}) {
        for (const Case& c : cases) {
            RawClient bad;
            ASSERT_TRUE(bad.connect(server == kLoginServer ? servers_->loginPort()
                                                           : servers_->gamePort(0)));
            ASSERT_TRUE(bad.sendRaw(c.bytes)) << c.what;
            EXPECT_TRUE(bad.closedByServer()) << c.what << " on " << server;
        }
    }
    // A client that closes in the middle of a packet.
    RawClient half;
    ASSERT_TRUE(half.connect(servers_->gamePort(0)));
    const auto login = RawClient::bytes(MSG_LOGIN, "ann", "name,ann,pass,pw-ann", 3);
    // 60 bytes end inside the name field, so the server has the length but not a whole header when
    // the connection closes.
    ASSERT_TRUE(half.sendRaw(std::vector<unsigned char>(login.begin(), login.begin() + 60)));
    half.close();

    // The good client, its login and its room are untouched.
    EXPECT_TRUE(good.pingBarrier());
    EXPECT_TRUE(servers_->room(room)->seats[0].online);
    EXPECT_TRUE(servers_->push(0, "ann", localserver::Packet{"", MSG_LEAVE_ASKED, 0, ""}));
    Answer a;
    ASSERT_TRUE(good.receive(a));
    EXPECT_EQ(a.id, MSG_LEAVE_ASKED);
    // The count drops to the good client alone once the server has noticed that the others are
    // gone, which may take a moment, so it is polled.
    EXPECT_TRUE(hktest::waitUntil([&] { return servers_->clientCount(0) == 1; }));
}

TEST_F(BadClients, StopJoinsEverythingWithClientsConnected) {
    startServers();
    RawClient loggedIn, idle, half, hall;
    player(loggedIn, "ann");
    createRoom(loggedIn, 2);
    ASSERT_TRUE(idle.connect(servers_->gamePort(1)));
    ASSERT_TRUE(half.connect(servers_->gamePort(0)));
    // Announces 500 bytes but sends only 4, so the server is still expecting the rest when stop()
    // is called.
    ASSERT_TRUE(half.sendRaw(lengthOnly(500)));
    hallLogin(hall, "bob", "pw", "Bob");
    servers_->stop();
    for (RawClient* client : {&loggedIn, &idle, &half, &hall})
        EXPECT_TRUE(client->closedByServer());
    // What the servers kept stays readable; a second stop is harmless.
    EXPECT_EQ(servers_->rooms().size(), 1u);
    EXPECT_TRUE(servers_->account("bob").has_value());
    EXPECT_GE(servers_->receivedCount(kLoginServer, MSG_LOGIN), 1u);
    servers_->stop();
    RawClient late;
    // The port number can still be read after stop(), but nothing listens there any more.
    EXPECT_FALSE(late.connect(servers_->loginPort()));
}

TEST_F(BadClients, StopWhileADelayedAnswerWaits) {
    hostkit::Clock& clock = hostkit::Clock::get();
    clock.useManual();
    startServers();
    localserver::Hook slow;
    slow.delay = 60 * hostkit::kMicrosPerSecond;
    servers_->setHook(kLoginServer, MSG_LOGIN, slow);
    RawClient client;
    ASSERT_TRUE(client.connect(servers_->loginPort()));
    // Read before the send, so that begun + 1 is the wait started by the delayed login.
    const size_t begun = clock.waitsBegun();
    ASSERT_TRUE(client.send(MSG_LOGIN, "ann", "name,ann,pass,pw"));
    clock.awaitWaitsBegun(begun + 1);
    servers_->stop(); // the timer thread leaves its wait without the clock moving
    EXPECT_TRUE(client.closedByServer());
    // Stopping drops the delayed login instead of running it early, so no account is created.
    EXPECT_FALSE(servers_->account("ann").has_value());
}

TEST_F(BadClients, StartRefusesAPortInUse) {
    startServers();
    localserver::ServerOptions options;
    options.loginPort = servers_->loginPort();
    localserver::LocalServers second(options);
    std::string error;
    EXPECT_FALSE(second.start(&error));
    // The error text has to name the port, so that a failed start shows which one was taken.
    EXPECT_NE(error.find(std::to_string(options.loginPort)), std::string::npos) << error;
    // stop() may also be called after a start that failed.
    second.stop();
}
