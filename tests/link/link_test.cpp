// The server link end to end against a loopback peer: the three worker threads, the
// main-thread message list, drops, bad input from the peer, and tear-down at every stage.

#include "Basic/Levels.h"
#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/cPack.h"
#include "CilentComm/SocketClient/ccClinet.h"
#include "CilentComm/SocketClient/ccSendLogic.h"
#include "CilentComm/SocketClient/sMap.h"
#include "support/LoopbackPeer.h"
#include "support/ThreadViolations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using hktest::LoopbackPeer;
using hktest::PeerPacket;
using hktest::waitUntil;
using namespace std::chrono_literals;

// The link with a notice when the logic thread hands a packet over, so tests can wait on it.
class TestLink : public CClineConfig {
public:
    ~TestLink() override { clear(); }
    int insertContainer(sMap* packet) override {
        const int result = CClineConfig::insertContainer(packet);
        std::lock_guard<std::mutex> lock(mutex_);
        ++handedOver_;
        changed_.notify_all();
        return result;
    }
    // Main thread: the next packet of the message list, waiting for the logic thread.
    std::unique_ptr<sMap> next(std::chrono::milliseconds timeout = 20s) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return handedOver_ > taken_; });
        if (handedOver_ <= taken_)
            return nullptr;
        ++taken_;
        lock.unlock();
        return std::unique_ptr<sMap>(getContainer());
    }
    int handedOver() {
        std::lock_guard<std::mutex> lock(mutex_);
        return handedOver_;
    }
    void resetCounts() {
        std::lock_guard<std::mutex> lock(mutex_);
        handedOver_ = taken_ = 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int handedOver_ = 0;
    int taken_ = 0;
};

std::unique_ptr<Levels> record(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    auto r = std::make_unique<Levels>();
    for (const auto& p : pairs)
        r->insert(p.first, p.second);
    return r;
}

int idOf(const std::unique_ptr<sMap>& packet) {
    return packet ? packet->messageId() : -1;
}

// Connects link to peer and sends one packet, so all three threads run.
void activate(CClineConfig& link, LoopbackPeer& peer) {
    ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr);
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(link.Sends(1, "first"), 1);
    PeerPacket in;
    ASSERT_TRUE(peer.receive(in));
    ASSERT_EQ(in.id, 1);
    ASSERT_TRUE(link.threadsStarted());
}

TEST(ServerLink, NoConnectionSendsNothing) {
    TestLink link;
    EXPECT_EQ(link.Sends(1, "a"), 0);
    EXPECT_EQ(link.getContainer(), nullptr);
    EXPECT_EQ(link.CilentOL("127.0.0.1", LoopbackPeer::closedPort()), nullptr);
    EXPECT_EQ(link.Sends(1, "a"), 0);
    auto r = record({{"k", "v"}});
    EXPECT_EQ(link.Sends(r.get(), 2, "a"), 0);
    EXPECT_FALSE(link.CheckSends(3, "a"));
    EXPECT_TRUE(link.requestedCloseFlag().load());
    link.clear();
    link.clear();
    EXPECT_TRUE(link.requestedCloseFlag().load());
    EXPECT_FALSE(link.disconnectedFlag().load());
}

TEST(ServerLink, RoundTripOfRecords) {
    LoopbackPeer peer;
    TestLink link;
    ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr);
    EXPECT_FALSE(link.requestedCloseFlag().load());
    EXPECT_FALSE(link.localAddresses().empty());
    ASSERT_TRUE(peer.accept());

    auto login = record({{"mode", "2"}});
    ASSERT_EQ(link.Sends(login.get(), MSG_LOGIN, "abc"), 1);
    PeerPacket in;
    ASSERT_TRUE(peer.receive(in));
    EXPECT_EQ(in.total, 147);
    EXPECT_EQ(in.id, MSG_LOGIN);
    EXPECT_EQ(in.type, 3);
    EXPECT_EQ(in.name, "abc");
    EXPECT_EQ(in.body, "mode,2");

    LevelManage groups;
    groups.insert("0", record({{"PokerSuit", "4"}, {"PokerPoint", "14"}}).release());
    ASSERT_EQ(link.Sends(&groups, MSG_ARRANGE, "abc"), 1);
    ASSERT_TRUE(peer.receive(in));
    EXPECT_EQ(in.type, 2);
    LevelManage echoed;
    EXPECT_TRUE(echoed.setBuffer(in.body.c_str(), true, BUFFER_TEXT));
    ASSERT_NE(echoed.getLevels("0"), nullptr);
    EXPECT_EQ(echoed.getLevels("0")->getIntValue("PokerPoint"), 14);

    ASSERT_TRUE(peer.sendPacket(MSG_LOGIN_OK, 3, "server", "Result,1,Name,abc"));
    ASSERT_TRUE(peer.sendBytes(LoopbackPeer::header(MSG_PING_ANSWER, "abc")));
    auto reply = link.next();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->messageId(), MSG_LOGIN_OK);
    int id = 0, type = 0;
    std::string name;
    std::unique_ptr<def> body(link.getPack(reply.get(), id, type, name));
    auto* levels = dynamic_cast<Levels*>(body.get());
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getStrValue("Name"), "abc");
    EXPECT_EQ(name, "server");
    auto ping = link.next();
    EXPECT_EQ(idOf(ping), MSG_PING_ANSWER);
    EXPECT_EQ(link.getPack(ping.get()), nullptr) << "header only: no record";
    EXPECT_EQ(link.getContainer(), nullptr);

    EXPECT_TRUE(link.CheckSends(MSG_PAY_CHECK, "pid"));
    ASSERT_TRUE(peer.receive(in));
    EXPECT_EQ(in.id, MSG_PAY_CHECK);
    EXPECT_EQ(in.name, "pid");
}

TEST(ServerLink, NothingQueuedAnswersZero) {
    LoopbackPeer peer;
    TestLink link;
    ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr);
    Levels never;
    EXPECT_EQ(link.Sends(1, std::string(128, 'n')), 0);
    EXPECT_EQ(link.Sends(&never, 1, "n"), 0);
    auto r = record({{"k", "v"}});
    EXPECT_EQ(link.Sends(r.get(), 1, std::string(128, 'n')), 0);
    EXPECT_FALSE(link.threadsStarted()) << "nothing queued starts nothing";
    EXPECT_EQ(link.Sends(r.get(), 1, std::string(127, 'n')), 1);
}

TEST(ServerLink, ServerFirstPacketWaitsForTheFirstSend) {
    LoopbackPeer peer;
    TestLink link;
    ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.sendBytes(LoopbackPeer::header(MSG_HEARTBEAT_ECHO, "srv")));
    ccSendLogic* received = link.receiveQueue();
    ASSERT_TRUE(waitUntil([&] { return received->size() == 1; }));
    EXPECT_EQ(link.handedOver(), 0);
    EXPECT_EQ(link.getContainer(), nullptr);

    // A send from another thread only queues; the main thread's first send starts the threads.
    std::async(std::launch::async, [&] { EXPECT_EQ(link.Sends(7, "worker"), 1); }).get();
    EXPECT_FALSE(link.threadsStarted());
    EXPECT_EQ(link.Sends(8, "main"), 1);
    EXPECT_TRUE(link.threadsStarted());
    PeerPacket in;
    ASSERT_TRUE(peer.receive(in));
    EXPECT_EQ(in.id, 7);
    ASSERT_TRUE(peer.receive(in));
    EXPECT_EQ(in.id, 8);
    EXPECT_EQ(idOf(link.next()), MSG_HEARTBEAT_ECHO);
}

TEST(ServerLink, EverySplitOfTheStreamGivesTheSamePackets) {
    LoopbackPeer peer;
    TestLink link;
    activate(link, peer);
    std::vector<unsigned char> stream = LoopbackPeer::header(501, "a");
    const auto second = LoopbackPeer::build(502, 3, "b", "mode,2");
    stream.insert(stream.end(), second.begin(), second.end());
    const int reader = link.connection()->GetSocket();

    std::vector<std::vector<size_t>> splits;
    for (size_t cut = 1; cut < stream.size(); ++cut)
        splits.push_back({cut});
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < stream.size(); ++cut)
        everyByte.push_back(cut);
    splits.push_back(everyByte);
    splits.push_back({2, 4, 6, 131, 139, 140, 142, 283});

    for (const auto& cuts : splits) {
        ASSERT_TRUE(peer.sendInPieces(stream, cuts, reader)) << "cut at " << cuts.front();
        auto a = link.next();
        auto b = link.next();
        ASSERT_EQ(idOf(a), 501) << "cut at " << cuts.front();
        ASSERT_EQ(idOf(b), 502) << "cut at " << cuts.front();
        std::unique_ptr<def> body(link.getPack(b.get()));
        ASSERT_NE(dynamic_cast<Levels*>(body.get()), nullptr);
    }
    EXPECT_EQ(link.getContainer(), nullptr) << "nothing delivered twice";
    EXPECT_FALSE(link.disconnectedFlag().load());
}

TEST(ServerLink, BodiesThatDoNotParseAreDroppedAndTheStreamGoesOn) {
    LoopbackPeer peer;
    TestLink link;
    activate(link, peer);
    const std::vector<std::vector<unsigned char>> dropped = {
        LoopbackPeer::build(601, 3, "x", "a,1,b"),   LoopbackPeer::build(602, 3, "x", "a,1,a,2"),
        LoopbackPeer::build(603, 2, "x", "[g=a,1"),  LoopbackPeer::build(604, 7, "x", "a,1"),
        LoopbackPeer::build(605, 3, "x", "", false),
    };
    for (const auto& bad : dropped) {
        ASSERT_TRUE(peer.sendBytes(bad));
        ASSERT_TRUE(peer.sendBytes(LoopbackPeer::header(700, "ok")));
    }
    for (size_t i = 0; i < dropped.size(); ++i)
        EXPECT_EQ(idOf(link.next()), 700);
    ASSERT_TRUE(peer.sendBytes(LoopbackPeer::build(701, 3, std::string(128, 'z'), "k,v")));
    auto full = link.next();
    ASSERT_EQ(idOf(full), 701);
    std::string name;
    std::unique_ptr<def> body(link.getPack(full.get(), name));
    EXPECT_EQ(name, std::string(128, 'z'));
    EXPECT_EQ(link.getContainer(), nullptr);
    EXPECT_FALSE(link.disconnectedFlag().load());
}

TEST(ServerLink, BrokenStreamEndsTheConnectionOnce) {
    const std::vector<int> badLengths = {4, 0, -1, INT_MIN, packet::kMaxTotalLength + 1, INT_MAX};
    for (int total : badLengths) {
        LoopbackPeer peer;
        TestLink link;
        activate(link, peer);
        std::vector<unsigned char> bytes = LoopbackPeer::header(800, "ok");
        const auto bad = LoopbackPeer::lengthField(total);
        bytes.insert(bytes.end(), bad.begin(), bad.end());
        bytes.resize(bytes.size() + 300, 0);
        const auto after = LoopbackPeer::header(801, "never");
        bytes.insert(bytes.end(), after.begin(), after.end());
        ASSERT_TRUE(peer.sendBytes(bytes));
        EXPECT_EQ(idOf(link.next()), 800) << total;
        ASSERT_TRUE(waitUntil([&] { return link.disconnectedFlag().load(); })) << total;
        ASSERT_TRUE(waitUntil([&] { return link.connection()->isClosing(); })) << total;
        EXPECT_EQ(link.next(0ms), nullptr) << "nothing parsed after a bad length " << total;
        EXPECT_EQ(link.handedOver(), 1) << total;
    }
}

// A frame with a length field but less than a header is not a packet: its bytes are read and
// dropped, and the stream goes on with the next packet.
TEST(ServerLink, ShortFramesAreDroppedAndTheLinkStaysUp) {
    for (int total : {5, 20, 139}) {
        LoopbackPeer peer;
        TestLink link;
        activate(link, peer);
        std::vector<unsigned char> bytes = LoopbackPeer::header(810, "before");
        const auto shortFrame = LoopbackPeer::lengthField(total);
        bytes.insert(bytes.end(), shortFrame.begin(), shortFrame.end());
        bytes.resize(bytes.size() + static_cast<size_t>(total) - 4, 0x5a);
        const auto good = LoopbackPeer::build(811, 3, "after", "a,1");
        for (int i = 0; i < 3; ++i)
            bytes.insert(bytes.end(), good.begin(), good.end());
        ASSERT_TRUE(peer.sendBytes(bytes));
        EXPECT_EQ(idOf(link.next()), 810) << total;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(idOf(link.next()), 811) << total;
        EXPECT_EQ(link.next(0ms), nullptr) << total;
        EXPECT_FALSE(link.disconnectedFlag().load()) << total;
        EXPECT_FALSE(link.connection()->isClosing()) << total;
        ASSERT_EQ(link.Sends(812, "still"), 1);
        PeerPacket in;
        ASSERT_TRUE(peer.receive(in)) << total;
        EXPECT_EQ(in.id, 812);
    }
}

TEST(ServerLink, PeerDropsReportOnceAndSendsStillSurvive) {
    struct Case {
        const char* name;
        std::function<void(LoopbackPeer&)> drop;
    };
    const auto packet = LoopbackPeer::build(900, 3, "p", "a,1,b,2");
    const std::vector<Case> cases = {
        {"close between packets", [](LoopbackPeer& p) { p.closeClient(); }},
        {"reset", [](LoopbackPeer& p) { p.closeClient(true); }},
        {"close inside the length", [&](LoopbackPeer& p) { p.sendPartThenClose(packet, 2); }},
        {"close inside the header", [&](LoopbackPeer& p) { p.sendPartThenClose(packet, 60); }},
        {"close inside the body", [&](LoopbackPeer& p) { p.sendPartThenClose(packet, 145); }},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer;
        TestLink link;
        activate(link, peer);
        c.drop(peer);
        ASSERT_TRUE(waitUntil([&] { return link.disconnectedFlag().load(); })) << c.name;
        ASSERT_TRUE(waitUntil([&] { return link.connection()->isClosing(); })) << c.name;
        // The pump consumes the flag; the ended receive thread never raises it again.
        link.disconnectedFlag().store(false);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(link.Sends(901, "late"), 1) << c.name;
        EXPECT_EQ(link.next(0ms), nullptr) << c.name;
        EXPECT_FALSE(link.disconnectedFlag().load()) << c.name;
        link.clear();
        EXPECT_FALSE(link.disconnectedFlag().load()) << c.name;
        EXPECT_TRUE(link.requestedCloseFlag().load()) << c.name;
    }
}

TEST(ServerLink, TearDownWhilePeerStalls) {
    // Half a packet, then nothing: the receive thread is blocked mid-packet.
    {
        LoopbackPeer peer;
        TestLink link;
        activate(link, peer);
        const auto packet = LoopbackPeer::build(1, 3, "p", "a,1");
        ASSERT_TRUE(
            peer.sendBytes(std::vector<unsigned char>(packet.begin(), packet.begin() + 70)));
        link.clear();
        EXPECT_FALSE(link.disconnectedFlag().load());
        EXPECT_TRUE(peer.waitClosed());
    }
    // The peer reads nothing: the send thread blocks in a write until the socket is shut down.
    {
        LoopbackPeer peer;
        TestLink link;
        activate(link, peer);
        peer.shrinkReceiveBuffer();
        Levels big;
        big.insert("blob", std::string(60000, 'x'));
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(link.Sends(&big, 2, "p"), 1);
        link.clear();
        EXPECT_FALSE(link.disconnectedFlag().load());
        EXPECT_EQ(link.Sends(2, "p"), 0);
    }
}

// Runs tearDown on this (the main) thread; when it has not returned in 20 s, resets the peer's
// connection, which frees a send blocked on it, and answers false.
bool returnsInTime(const std::function<void()>& tearDown, LoopbackPeer& peer) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool hung = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_for(lock, 20s, [&] { return done; })) {
            hung = true;
            peer.closeClient(true);
        }
    });
    tearDown();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    changed.notify_all();
    watchdog.join();
    return !hung;
}

bool clearReturns(TestLink& link, LoopbackPeer& peer) {
    return returnsInTime([&] { link.clear(); }, peer);
}

// Queues packets far larger than both socket buffers together and waits until the first bytes
// are out: the send thread is then inside a write that cannot finish while the peer reads nothing.
void blockTheSendThread(CClineConfig& link) {
    Levels big;
    big.insert("blob", std::string(1 << 20, 'x'));
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(link.Sends(&big, 2, "p"), 1);
    const int fd = link.connection()->GetSocket();
    ASSERT_TRUE(waitUntil([&] {
        int queued = 0;
        return ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0;
    }));
}

// The receive loop ends by itself while the peer keeps the connection and reads nothing; the
// send thread is then blocked in a write that only a shut-down socket frees.
TEST(ServerLink, TearDownReturnsAfterTheReceiveLoopEndedByItself) {
    struct Case {
        const char* name;
        std::function<void(LoopbackPeer&)> end;
    };
    const std::vector<Case> cases = {
        {"bad length", [](LoopbackPeer& p) { p.sendBytes(LoopbackPeer::lengthField(4)); }},
        {"peer half-closes", [](LoopbackPeer& p) { p.halfClose(); }},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer;
        TestLink link;
        activate(link, peer);
        peer.shrinkReceiveBuffer();
        c.end(peer);
        ASSERT_TRUE(waitUntil([&] { return link.disconnectedFlag().load(); })) << c.name;
        ASSERT_TRUE(waitUntil([&] { return link.connection()->isClosing(); })) << c.name;
        // Each packet far larger than both socket buffers together: once its first bytes are
        // out, the send thread is inside a write that cannot finish.
        Levels big;
        big.insert("blob", std::string(1 << 20, 'x'));
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(link.Sends(&big, 2, "p"), 1) << c.name;
        const int fd = link.connection()->GetSocket();
        ASSERT_TRUE(waitUntil([&] {
            int queued = 0;
            return ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0;
        })) << c.name;
        EXPECT_TRUE(clearReturns(link, peer)) << c.name;
        EXPECT_EQ(link.Sends(2, "p"), 0) << c.name;
    }
}

// Every way the link goes (a logout's clear, a connect to another server, the link's end when
// the program exits) shuts the socket down and returns: with the send thread blocked in a write,
// after the receive loop ended by itself, and after the peer went away.
TEST(ServerLink, EveryTearDownShutsTheSocketDownAndReturns) {
    struct State {
        const char* name;
        std::function<void(LoopbackPeer&)> reach;
        bool loopEnds; // the receive loop ends by itself before the tear-down
        bool blocked;  // the send thread is blocked in a write at the tear-down
    };
    const std::vector<State> states = {
        {"send blocked", [](LoopbackPeer&) {}, false, true},
        {"bad length, then send blocked",
         [](LoopbackPeer& p) { p.sendBytes(LoopbackPeer::lengthField(4)); }, true, true},
        {"half-close, then send blocked", [](LoopbackPeer& p) { p.halfClose(); }, true, true},
        {"peer gone", [](LoopbackPeer& p) { p.closeClient(true); }, true, false},
    };
    enum class Way { Logout, Reconnect, Exit };
    const std::vector<std::pair<const char*, Way>> ways = {
        {"logout", Way::Logout}, {"reconnect", Way::Reconnect}, {"exit", Way::Exit}};
    for (const State& state : states) {
        for (const auto& named : ways) {
            const Way way = named.second;
            SCOPED_TRACE(std::string(state.name) + ", " + named.first);
            LoopbackPeer peer;
            LoopbackPeer other;
            auto link = std::make_unique<CClineConfig>();
            activate(*link, peer);
            peer.shrinkReceiveBuffer();
            state.reach(peer);
            if (state.loopEnds) {
                ASSERT_TRUE(waitUntil([&] { return link->disconnectedFlag().load(); }));
                ASSERT_TRUE(waitUntil([&] { return link->connection()->isClosing(); }));
            }
            if (state.blocked)
                blockTheSendThread(*link);
            const bool returned = returnsInTime(
                [&] {
                    switch (way) {
                    case Way::Logout:
                        link->clear();
                        break;
                    case Way::Reconnect:
                        EXPECT_NE(link->CilentOL("127.0.0.1", other.port()), nullptr);
                        break;
                    case Way::Exit:
                        link.reset();
                        break;
                    }
                },
                peer);
            // A blocked write returns only once the socket is shut down (or the watchdog
            // resets the peer).
            EXPECT_TRUE(returned);
            if (way == Way::Exit)
                continue;
            EXPECT_FALSE(link->disconnectedFlag().load()) << "the end was the program's own";
            if (way == Way::Logout) {
                EXPECT_TRUE(link->requestedCloseFlag().load());
                EXPECT_EQ(link->Sends(2, "p"), 0);
                continue;
            }
            ASSERT_TRUE(other.accept());
            ASSERT_EQ(link->Sends(3, "second"), 1);
            PeerPacket in;
            ASSERT_TRUE(other.receive(in));
            EXPECT_EQ(in.id, 3);
            link->clear();
        }
    }
}

// A write that fails half-way through a packet leaves the peer's framing mid-packet: nothing more
// may go into that stream, and the link ends as a lost connection.
TEST(ServerLink, PacketGivenUpHalfWrittenEndsTheLinkAsLost) {
    LoopbackPeer peer;
    TestLink link;
    activate(link, peer);
    const int fd = link.connection()->GetSocket();
    // The peer reads nothing, and writes that cannot go on time out instead of waiting for it:
    // the packet, far larger than the socket buffers, is given up after the bytes that fitted.
    timeval brief{0, 50000};
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &brief, sizeof(brief)), 0);
    const std::string text = "blob," + std::string(2 << 20, 'x');
    Levels big;
    big.insert("blob", text.substr(5));
    ASSERT_EQ(link.Sends(&big, 3, "big"), 1);
    ASSERT_EQ(link.Sends(4, "later"), 1);
    ASSERT_TRUE(waitUntil([&] { return link.disconnectedFlag().load(); }));
    ASSERT_TRUE(waitUntil([&] { return link.connection()->isClosing(); }));
    EXPECT_FALSE(link.requestedCloseFlag().load());

    // What reached the peer is the first part of the big packet and nothing after it.
    std::vector<unsigned char> got;
    ASSERT_TRUE(peer.readUntilClosed(got));
    const auto whole = LoopbackPeer::build(3, 3, "big", text);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), whole.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << "a stream cut, not mended";
    EXPECT_EQ(link.Sends(5, "dropped"), 1) << "the connection stays until the next clear";
    link.clear();
    EXPECT_FALSE(link.disconnectedFlag().load());
}

// The buffers in force are the sizes the link asks for first: a large receive buffer and a
// 32 KiB send buffer, not the kernel's smallest.
TEST(ServerLink, SocketBuffersKeepTheirSizes) {
    LoopbackPeer peer;
    TestLink link;
    ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr);
    const int fd = link.connection()->GetSocket();
    auto inForce = [](int descriptor, int option) {
        int value = 0;
        socklen_t length = sizeof(value);
        ::getsockopt(descriptor, SOL_SOCKET, option, &value, &length);
        return value;
    };
    // What the kernel makes of those requests on a socket of the same kind.
    const int reference = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int receive = 5242880;
    const int send = 32768;
    ::setsockopt(reference, SOL_SOCKET, SO_RCVBUF, &receive, sizeof(receive));
    ::setsockopt(reference, SOL_SOCKET, SO_SNDBUF, &send, sizeof(send));
    EXPECT_EQ(inForce(fd, SO_RCVBUF), inForce(reference, SO_RCVBUF));
    EXPECT_EQ(inForce(fd, SO_SNDBUF), inForce(reference, SO_SNDBUF));
    ::close(reference);
    linger off{};
    socklen_t length = sizeof(off);
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_LINGER, &off, &length), 0);
    EXPECT_EQ(off.l_onoff, 0);
}

// The largest packet the link takes, from the server to the main-thread list, while the client
// keeps sending: it arrives whole.
TEST(ServerLink, LargestPacketArrivesWhole) {
    LoopbackPeer peer;
    TestLink link;
    activate(link, peer);
    const size_t textLength = static_cast<size_t>(packet::kMaxTotalLength) - 140 - 1 - 2;
    const std::string value(textLength, 'v');
    ASSERT_TRUE(peer.sendPacket(830, 3, "big", "k," + value));
    ASSERT_TRUE(peer.sendBytes(LoopbackPeer::header(831, "after")));
    auto big = link.next();
    ASSERT_EQ(idOf(big), 830);
    EXPECT_EQ(big->length(), packet::kMaxTotalLength - 4);
    std::unique_ptr<def> body(link.getPack(big.get()));
    auto* levels = dynamic_cast<Levels*>(body.get());
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getStrValue("k"), value);
    EXPECT_EQ(idOf(link.next()), 831);
    EXPECT_FALSE(link.disconnectedFlag().load());
}

TEST(ServerLink, SecondConnectReplacesTheFirst) {
    LoopbackPeer first;
    LoopbackPeer second;
    TestLink link;
    activate(link, first);
    ASSERT_TRUE(first.sendBytes(LoopbackPeer::header(11, "from-first")));
    ASSERT_TRUE(first.sendBytes(LoopbackPeer::header(12, "from-first")));
    ASSERT_TRUE(waitUntil([&] { return link.handedOver() == 2; }));

    ASSERT_NE(link.CilentOL("127.0.0.1", second.port()), nullptr);
    link.resetCounts();
    EXPECT_TRUE(first.waitClosed());
    EXPECT_FALSE(link.disconnectedFlag().load());
    EXPECT_FALSE(link.requestedCloseFlag().load());
    EXPECT_EQ(link.getContainer(), nullptr) << "none of the first server's packets remain";
    EXPECT_FALSE(link.threadsStarted());

    ASSERT_TRUE(second.accept());
    ASSERT_EQ(link.Sends(21, "to-second"), 1);
    PeerPacket in;
    ASSERT_TRUE(second.receive(in));
    EXPECT_EQ(in.id, 21);
    ASSERT_TRUE(second.sendBytes(LoopbackPeer::header(22, "from-second")));
    EXPECT_EQ(idOf(link.next()), 22);
}

TEST(ServerLink, CloseRightAfterTheFirstSendAndQuickCycles) {
    LoopbackPeer peer;
    TestLink link;
    for (int i = 0; i < 200; ++i) {
        ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr) << i;
        if (i % 2 == 0) {
            EXPECT_EQ(link.Sends(i, "n"), 1);
        }
        if (i % 3 == 0)
            link.clear();
        peer.dropWaiting();
    }
    link.clear();
    EXPECT_FALSE(link.disconnectedFlag().load());
    EXPECT_EQ(link.getContainer(), nullptr);
}

TEST(ServerLink, SendsFromAnotherThreadWhileTheMainThreadReconnects) {
    LoopbackPeer peer;
    TestLink link;
    std::atomic<bool> stop{false};
    std::atomic<int> queued{0};
    std::thread keepAlive([&] {
        while (!stop.load())
            queued += link.Sends(MSG_HEARTBEAT_PING, "NULL");
    });
    for (int i = 0; i < 100; ++i) {
        ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr) << i;
        link.Sends(1, "main");
        peer.dropWaiting();
    }
    ASSERT_TRUE(waitUntil([&] { return queued.load() > 0; }));
    stop = true;
    keepAlive.join();
    link.clear();
}

#ifndef NDEBUG
// Connect, tear-down, the message list read and the direct write report a call from another
// thread (debug builds); Sends, the one call other threads may make, reports nothing.
TEST(ServerLink, MainThreadCallsReportOtherThreads) {
    LoopbackPeer peer;
    TestLink link;
    ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr);
    ASSERT_TRUE(peer.accept());
    hktest::ThreadViolations violations;
    std::thread other([&] {
        EXPECT_EQ(link.Sends(1, "worker"), 1);
        EXPECT_EQ(link.getContainer(), nullptr);
        link.CheckSends(2, "direct");
        link.clear();
        EXPECT_EQ(link.CilentOL("", 0), nullptr);
    });
    other.join();
    EXPECT_EQ(violations.seen(),
              (std::vector<std::string>{"CClineConfig::getContainer", "CClineConfig::CheckSends",
                                        "CClineConfig::clear", "CClineConfig::Reset",
                                        "CClineConfig::clear"})); // the connect's own tear-down
}
#endif

} // namespace
