// The older polling connection family and the heartbeat task: nothing in the game creates
// them; these show that they build, do their work, and stop cleanly.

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
#include "support/FrameDriver.h"
#include "support/LoopbackPeer.h"

#include "Basic/EncryptKeys.h"
#include "hostkit/base/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// The older connection, counting the packets its receive thread reads into its queue.
class CountingConnection : public XClinet {
public:
    ~CountingConnection() override { Close(); }
    bool SetMemcry(int socket, char*& buffer, int& length) override {
        const bool read = XClinet::SetMemcry(socket, buffer, length);
        if (read)
            ++reads;
        return read;
    }
    std::atomic<int> reads{0};
};

TEST(OlderClasses, PollingConnectionSendsAndReads) {
    LoopbackPeer peer;
    CountingConnection connection;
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

    // Both read into the queue (what the consumer makes of them is checked below), then the
    // peer's close ends the receive thread.
    ASSERT_TRUE(peer.sendPacket(5, 3, "s", "a,1"));
    ASSERT_TRUE(peer.sendPacket(6, 3, "s", "a,1,b"));
    peer.closeClient();
    ASSERT_TRUE(hktest::waitUntil([&] { return connection.isClosing(); }));
    EXPECT_EQ(connection.reads.load(), 2);
    connection.Close();
}

// A received payload as the receive thread makes it: the packet without its length field,
// the body unscrambled.
sMap* received(const std::vector<unsigned char>& wire) {
    const size_t length = wire.size() - 4;
    auto* bytes = new char[length];
    std::memcpy(bytes, wire.data() + 4, length);
    auto* packet = new sMap;
    packet->fastSet(-1, bytes, static_cast<int>(length), false, 136, keys::packetKey());
    return packet;
}

// The polling consumer, recording its answers, the packets that passed the check with the value
// their record held, and the records it freed.
class CheckingConsumer : public cClientRecv {
public:
    using cClientRecv::cClientRecv;
    ~CheckingConsumer() override { Stop(); }
    int Logic(sMap* packet) override {
        const int answer = cClientRecv::Logic(packet);
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back(answer);
        changed.notify_all();
        return answer;
    }
    int Run(sMap* packet, int socket, def* record, char*& buffer, int& length,
            bool& flag) override {
        const int id = packet::getInt(reinterpret_cast<const unsigned char*>(packet->data()) + 128);
        auto* levels = dynamic_cast<Levels*>(record);
        std::lock_guard<std::mutex> lock(mutex);
        passed.emplace_back(id, levels ? levels->getStrValue("a") : "(none)");
        checked.push_back(record);
        return cClientRecv::Run(packet, socket, record, buffer, length, flag);
    }
    void del(def* record) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            freed.push_back(record);
        }
        cClientRecv::del(record);
    }
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20),
                                [&] { return answers.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> answers;
    std::vector<std::pair<int, std::string>> passed;
    std::vector<def*> checked;
    std::vector<def*> freed;
};

TEST(OlderClasses, PollingConsumerChecksEveryPacketAndFreesIt) {
    SendLogic queue;
    queue.insert(received(LoopbackPeer::build(5, 3, "s", "a,1")));
    queue.insert(received(LoopbackPeer::build(6, 3, "s", "a,1,b")));
    queue.insert(received(LoopbackPeer::header(7, "s")));
    auto shortFrame = LoopbackPeer::lengthField(24);
    shortFrame.resize(24, 0);
    queue.insert(received(shortFrame));
    CheckingConsumer consumer(&queue);
    ASSERT_EQ(consumer.Begin(1), 0);
    ASSERT_TRUE(consumer.waitFor(4));
    consumer.Stop();
    EXPECT_EQ(queue.getBuffer(), nullptr) << "every packet taken";
    // 1 for each: the consumer frees every packet, whether it passed or was dropped.
    EXPECT_EQ(consumer.answers, std::vector<int>(4, 1));
    // The body that parses and the header-only packet pass; the odd field count and the frame
    // shorter than a header are dropped before the hand-over.
    const std::vector<std::pair<int, std::string>> passed = {{5, "1"}, {7, "(none)"}};
    EXPECT_EQ(consumer.passed, passed);
    ASSERT_EQ(consumer.checked.size(), 2u);
    EXPECT_NE(consumer.checked[0], nullptr);
    EXPECT_EQ(consumer.freed, consumer.checked) << "each parsed record is freed after the check";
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

// On the manual clock: a packet MSG_HEARTBEAT_PACK "HEARTBEAT_PACK" every 30 s, not before.
TEST(OlderClasses, HeartbeatSendsItsPacketEvery30Seconds) {
    hktest::FrameDriver driver;
    LoopbackPeer peer;
    CClineConfig link;
    ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr);
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(link.Sends(1, "first"), 1) << "the main thread's first send starts the threads";
    hktest::PeerPacket in;
    ASSERT_TRUE(peer.receive(in));

    hostkit::Clock& clock = hostkit::Clock::get();
    const size_t begun = clock.waitsBegun();
    CClineConfig::cHeartbeat beat(&link);
    ASSERT_EQ(beat.Begin(1), 0);
    for (size_t round = 1; round <= 3; ++round) {
        ASSERT_TRUE(hktest::waitUntil([&] { return clock.waitsBegun() >= begun + round; }))
            << "the heartbeat waits on the process clock";
        driver.advanceClock(29.9);
        // Sent after 29.9 s, so it comes first unless the heartbeat went early.
        ASSERT_EQ(link.Sends(2, "marker"), 1);
        ASSERT_TRUE(peer.receive(in));
        EXPECT_EQ(in.id, 2) << "round " << round;
        driver.advanceClock(0.1);
        ASSERT_TRUE(peer.receive(in));
        EXPECT_EQ(in.id, MSG_HEARTBEAT_PACK) << "round " << round;
        EXPECT_EQ(in.name, "HEARTBEAT_PACK");
        EXPECT_EQ(in.total, 140);
        EXPECT_EQ(in.type, 0);
    }
    beat.Stop();
    EXPECT_FALSE(beat.isStarted());
}

} // namespace
