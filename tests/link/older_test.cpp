// The older polling connection family and the heartbeat task: nothing in the game creates
// them; these only show that they build, run and stop cleanly.

#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/ClinetSend.h"
#include "CilentComm/SocketClient/Clinet_Connect.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/NKTSocket.h"
#include "CilentComm/SocketClient/SendLogic.h"
#include "CilentComm/SocketClient/XClinet.h"
#include "CilentComm/SocketClient/cClientRecv.h"
#include "CilentComm/SocketClient/cHeartbeat.h"
#include "CilentComm/SocketClient/sMap.h"
#include "support/LoopbackPeer.h"

#include "Basic/EncryptKeys.h"

#include <gtest/gtest.h>

namespace {

using hktest::LoopbackPeer;

TEST(OlderClasses, QueueIsFifoAndFreesWhatItHolds) {
    SendLogic queue;
    EXPECT_EQ(queue.getBuffer(), nullptr);
    auto* a = new sMap;
    a->setMessageId(1);
    auto* b = new sMap;
    b->setMessageId(2);
    queue.insert(a);
    queue.insert(b);
    queue.insert(nullptr);
    sMap* first = queue.getBuffer();
    EXPECT_EQ(first, a);
    delete first;
    queue.insert(new sMap); // freed by the destructor
}

TEST(OlderClasses, PollingConnectionSendsAndReads) {
    LoopbackPeer peer;
    XClinet connection;
    ASSERT_TRUE(connection.InitClientSocket("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    EXPECT_EQ(connection.sBegin(), 1);

    cClientRecv coder(nullptr);
    char* buffer = nullptr;
    const int length = coder.getBuffer(MSG_HEARTBEAT_PACK, 0, "HEARTBEAT_PACK", buffer);
    ASSERT_EQ(length, 140);
    auto* packet = new sMap;
    packet->fastSet(connection.GetSocket(), buffer, length, true, 140, keys::packetKey());
    EXPECT_EQ(connection.Send(packet), 1);
    hktest::PeerPacket in;
    ASSERT_TRUE(peer.receive(in));
    EXPECT_EQ(in.id, MSG_HEARTBEAT_PACK);
    EXPECT_EQ(in.name, "HEARTBEAT_PACK");

    // Read, checked and freed by the polling consumer; a bad body is dropped the same way.
    ASSERT_TRUE(peer.sendPacket(5, 3, "s", "a,1"));
    ASSERT_TRUE(peer.sendPacket(6, 3, "s", "a,1,b"));
    peer.closeClient();
    ASSERT_TRUE(hktest::waitUntil([&] { return connection.isClosing(); }));
    connection.Close();
}

// A server-mode connection that reads single bytes.
class ByteServer : public Clinet_Connect {
public:
    ~ByteServer() override {
        Close();
        Join();
    }
    int LogicHandle(int, char*, int) override { return -1; }
    bool SetMemcry(int socket, char*&, int&) override {
        char byte;
        return ::recv(socket, &byte, 1, 0) == 1;
    }
};

// The receive thread swaps the listening socket for the accepted one while the owner may be
// closing the connection: the close must see one socket or the other, never a freed one.
TEST(OlderClasses, ServerModeCloseWhileAPeerIsAccepted) {
    for (int round = 0; round < 50; ++round) {
        ByteServer server;
        ASSERT_TRUE(server.InitSvrSocket(0, 0, SOCK_STREAM, "127.0.0.1"));
        std::string address;
        int port = 0;
        ASSERT_TRUE(server.GetNameIp(address, port));
        EXPECT_EQ(address, "127.0.0.1");
        ASSERT_EQ(server.begin(), 0);
        NKTSocket client(false, true);
        ASSERT_TRUE(client.CreateSocket(0, 0, SOCK_STREAM, nullptr));
        ASSERT_EQ(client.Connect("127.0.0.1", port), 1);
        if (round % 2 == 0) {
            EXPECT_EQ(client.Send("ab", 2, 0), 2);
        }
        server.Close();
        server.waitEnd();
        EXPECT_TRUE(server.isClosing());
    }
}

TEST(OlderClasses, HeartbeatStopsAtOnce) {
    CClineConfig link;
    CClineConfig::cHeartbeat beat(&link);
    ASSERT_EQ(beat.Begin(1), 0);
    beat.Stop();
    EXPECT_FALSE(beat.isStarted());
}

} // namespace
