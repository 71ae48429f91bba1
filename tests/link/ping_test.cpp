// The ping timer: in the game scene every send re-arms it, so "SENDPING" fires only after a
// quiet spell of 15 s (5 s after a slow ping), never while pings are suspended, and never
// outside the game scene.

#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "support/FrameDriver.h"
#include "support/LoopbackPeer.h"

#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Ref.h"
#include "hostkit/scene/Scene.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace hostkit;
using hktest::LoopbackPeer;

struct PingFixture : ::testing::Test {
    void run(int tag) {
        Scene* scene = create<Scene>();
        scene->setTag(tag);
        Director::get().runFirstScene(scene);
        driver.step();
        listener = Director::get().events().addCustomListener("SENDPING",
                                                              [this](CustomEvent&) { ++pings; });
        ASSERT_NE(link.CilentOL("127.0.0.1", peer.port()), nullptr);
    }
    void TearDown() override {
        Director::get().events().removeListener(listener);
        link.clear();
    }
    hktest::FrameDriver driver{0.1};
    LoopbackPeer peer;
    CClineConfig link;
    ListenerId listener = 0;
    int pings = 0;
};

TEST_F(PingFixture, EverySendReArmsInTheGameScene) {
    run(CCSceneList::kGameSceneTag);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(link.Sends(MSG_PING, "acc"), 1);
        driver.advance(10);
    }
    EXPECT_EQ(pings, 0) << "a send every 10 s keeps the ping quiet";
    driver.advance(5.2);
    EXPECT_EQ(pings, 1) << "15 s after the last send";
    driver.advance(15);
    EXPECT_EQ(pings, 2) << "then every 15 s";

    link.fastPingFlag() = true;
    ASSERT_EQ(link.Sends(MSG_PING, "acc"), 1);
    driver.advance(4.8);
    EXPECT_EQ(pings, 2);
    driver.advance(0.4);
    EXPECT_EQ(pings, 3) << "5 s after the last send with the fast-ping flag";

    link.pingSuspendedFlag() = true;
    driver.advance(30);
    EXPECT_EQ(pings, 3) << "suspended pings raise nothing";
}

// The game scene answers "SENDPING" with the ping request, so the send re-arms the timer from
// inside that timer's own call; the ping then keeps its 15 s rhythm and each one is written.
TEST_F(PingFixture, PingSentFromTheEventReArmsFromInsideTheTimer) {
    run(CCSceneList::kGameSceneTag);
    const ListenerId answer = Director::get().events().addCustomListener(
        "SENDPING", [this](CustomEvent&) { link.Sends(MSG_PING, "acc"); });
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(link.Sends(MSG_LOGIN, "acc"), 1);
    hktest::PeerPacket in;
    ASSERT_TRUE(peer.receive(in));
    driver.advance(14.5);
    for (int expected = 1; expected <= 4; ++expected) {
        EXPECT_EQ(pings, expected - 1);
        driver.advance(1.0);
        EXPECT_EQ(pings, expected) << "15 s after the previous ping";
        driver.advance(14.0);
        ASSERT_TRUE(peer.receive(in));
        EXPECT_EQ(in.id, MSG_PING);
    }
    Director::get().events().removeListener(answer);
}

TEST_F(PingFixture, OtherThreadsAndOtherScenesDoNotArm) {
    run(CCSceneList::kGameSceneTag);
    std::async(std::launch::async, [&] {
        EXPECT_EQ(link.Sends(MSG_HEARTBEAT_PING, "NULL"), 1);
    }).get();
    EXPECT_FALSE(Director::get().scheduler().isScheduled(Director::get().runningScene(),
                                                         "updateForSendPing"));
    driver.advance(40);
    EXPECT_EQ(pings, 0);
}

TEST_F(PingFixture, LoginSceneHasNoPing) {
    run(1);
    ASSERT_EQ(link.Sends(MSG_LOGIN, "acc"), 1);
    driver.advance(40);
    EXPECT_EQ(pings, 0);
}

} // namespace
