// The older polling connection family and the heartbeat task: nothing in the game creates
// them; these only show that they build, run and stop cleanly.

#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/ClinetSend.h"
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
    const int length = coder.getBuffer(99999, 0, "HEARTBEAT_PACK", buffer);
    ASSERT_EQ(length, 140);
    auto* packet = new sMap;
    packet->fastSet(connection.GetSocket(), buffer, length, true, 140, keys::packetKey());
    EXPECT_EQ(connection.Send(packet), 1);
    hktest::PeerPacket in;
    ASSERT_TRUE(peer.receive(in));
    EXPECT_EQ(in.id, 99999);
    EXPECT_EQ(in.name, "HEARTBEAT_PACK");

    // Read, checked and freed by the polling consumer; a bad body is dropped the same way.
    ASSERT_TRUE(peer.sendPacket(5, 3, "s", "a,1"));
    ASSERT_TRUE(peer.sendPacket(6, 3, "s", "a,1,b"));
    peer.closeClient();
    ASSERT_TRUE(hktest::waitUntil([&] { return connection.isClosing(); }));
    connection.Close();
}

TEST(OlderClasses, HeartbeatStopsAtOnce) {
    CClineConfig link;
    CClineConfig::cHeartbeat beat(&link);
    ASSERT_EQ(beat.Begin(1), 0);
    beat.Stop();
    EXPECT_FALSE(beat.isStarted());
}

} // namespace
