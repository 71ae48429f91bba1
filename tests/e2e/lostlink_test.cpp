// The scene pump's reaction to a lost link, end to end: the game connected to a loopback peer,
// the connection lost by the peer or by a packet the send thread gave up half-written, and the
// pump taking the player to the login scene as for any lost connection.

#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/ccClinet.h"
#include "CilentComm/SocketClient/sMap.h"
#include "DBConfig/DBConfig.h"
#include "GUI/XMessagebox.h"
#include "ServerFixture.h"
#include "hostkit/files/Settings.h"
#include "support/FrameDriver.h"
#include "support/LoopbackPeer.h"
#include "support/RoomFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <vector>

namespace {

using hktest::LoopbackPeer;
using hktest::PeerPacket;
using roomtest::RecordingScene;

class LostLinkE2E : public e2etest::SceneFixture {
protected:
    void SetUp() override {
        recordLogin();
        scenes_.setSceneMaker(CCSceneList::SceneId_Game, [this] {
            game_ = hostkit::create<RecordingScene>();
            return game_;
        });
        scenes_.witchScene(CCSceneList::SceneId_Game, false);
        driver_.step();
    }

    RecordingScene* game_ = nullptr;
};

// However the connection is lost, the player lands at the login scene with "CloseSocket" set,
// and the link counts the end as lost, not as its own close.
TEST_F(LostLinkE2E, ALostLinkTakesThePlayerToTheLoginScene) {
    struct Case {
        const char* name;
        std::function<void(LoopbackPeer&)> lose;
    };
    const std::vector<Case> cases = {
        {"the peer closes", [](LoopbackPeer& peer) { peer.closeClient(); }},
        {"a packet given up half-written",
         [this](LoopbackPeer&) {
             // Writes that cannot go on time out instead of waiting for the peer, which reads
             // nothing: the packet, far larger than the socket buffers, is given up part-way.
             timeval brief{0, 50000};
             const int fd = config_.connection()->GetSocket();
             ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &brief, sizeof(brief)), 0);
             Levels big;
             big.insert("blob", std::string(2 << 20, 'x'));
             ASSERT_EQ(config_.Sends(&big, 3, "big"), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenes_.witchScene(CCSceneList::SceneId_Game, false);
        driver_.step();
        ASSERT_FALSE(atLogin());
        hostkit::Settings::get().setBool("CloseSocket", false);
        LoopbackPeer peer;
        ASSERT_NE(config_.CilentOL("127.0.0.1", peer.port()), nullptr);
        ASSERT_TRUE(peer.accept());
        ASSERT_EQ(config_.Sends(1, "first"), 1);
        PeerPacket in;
        ASSERT_TRUE(peer.receive(in));
        EXPECT_FALSE(config_.isRequestedClose());

        c.lose(peer);
        ASSERT_TRUE(pumpUntil([&] { return atLogin(); }));
        EXPECT_TRUE(hostkit::Settings::get().getBool("CloseSocket"));
        EXPECT_FALSE(config_.isDisconnected()) << "the pump consumed the report";
        EXPECT_TRUE(config_.isRequestedClose());
        config_.clear();
    }
}

// The program's end with the link busy: the configuration goes while the server streams packets
// and the logic thread hands them over. Its threads must be gone before any part of it goes.
TEST(LinkAtExit, TheConfigurationGoesWhilePacketsArrive) {
    hktest::FrameDriver driver;
    LoopbackPeer peer;
    auto config = std::make_unique<CCConfig>();
    ASSERT_NE(config->CilentOL("127.0.0.1", peer.port()), nullptr);
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(config->Sends(1, "first"), 1);
    PeerPacket in;
    ASSERT_TRUE(peer.receive(in));
    std::atomic<bool> stop{false};
    std::thread server([&] {
        const auto packet = LoopbackPeer::header(2, "stream");
        while (!stop.load() && peer.sendBytes(packet)) {
        }
    });
    // Packets reach the message list, and keep coming while the configuration goes.
    ASSERT_TRUE(hktest::waitUntil([&] {
        std::unique_ptr<sMap> got(config->getContainer());
        return got != nullptr;
    }));
    // Returns once the receive thread, blocked in a read, was woken by the socket's shut-down.
    config.reset();
    stop = true;
    server.join();
}

} // namespace
