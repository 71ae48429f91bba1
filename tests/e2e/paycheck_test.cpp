// The payment checks Java starts, against a loopback hall server: the phone call-back writes at
// once, the payment result waits 2 s on its thread; both carry the player id of the login
// answer.

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/LoadingLayer.h"
#include "PackScene.h"
#include "hostkit/base/Clock.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

namespace {

using hktest::LoopbackPeer;
using hktest::PeerPacket;
using hktest::waitUntil;
using hostkit::Clock;

// Drives the two native calls by which Java asks for a payment check, and reads what reaches a
// loopback peer. SetUp opens the game scene and stores a login answer whose Id, 4711, becomes the
// name of the check packet. A test that needs a link calls connect() first, which also takes the
// opening packet off the peer, so that the next packet read is the check itself. Time moves on the
// driver's clock, not by real waiting.
class PayCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        e2etest::usePackScenes(scenes_);
        scenes_.witchScene(CCSceneList::SceneId_Game, false);
        driver_.step();
        auto* tables = new sLevelManage();
        ASSERT_TRUE(tables->setBuffer("[^userdb=[userdb=name,acc9,pid,Ann,Id,4711]^]", true));
        player_.insert(tables);
    }
    // Clears the configuration while the peer still lives: peer_ is declared last, so it would be
    // destroyed before config_.
    void TearDown() override { config_.clear(); }

    void connect() {
        ASSERT_NE(config_.CilentOL("127.0.0.1", peer_.port()), nullptr);
        ASSERT_TRUE(peer_.accept());
        ASSERT_EQ(config_.Sends(1, "first"), 1); // starts the link's workers
        expectNext(1, "first");
    }
    void expectNext(int id, const std::string& name) {
        PeerPacket in;
        ASSERT_TRUE(peer_.receive(in)) << "waiting for " << id;
        EXPECT_EQ(in.id, id);
        EXPECT_EQ(in.name, name);
        EXPECT_EQ(in.type, 0);
    }

    hktest::FrameDriver driver_;
    CCSceneList scenes_;
    CCConfig config_;
    cPlayer player_;
    LoopbackPeer peer_;
};

TEST_F(PayCheckTest, PhoneCallBackWritesThePlayerIdAtOnceWithoutAPrompt) {
    connect();
    hostkit::Scene* before = driver_.scene();
    Java_org_hostkit_cpp_CommonNative_responsePhoneCallBack(nullptr, nullptr);
    EXPECT_TRUE(config_.isSilentCheck());
    expectNext(MSG_PAY_CHECK, "4711");
    driver_.step();
    EXPECT_EQ(driver_.scene(), before);
}

TEST_F(PayCheckTest, PhoneCallBackWithoutConnectionReturnsToTheLoginScene) {
    Java_org_hostkit_cpp_CommonNative_responsePhoneCallBack(nullptr, nullptr);
    EXPECT_TRUE(config_.isSilentCheck());
    driver_.step();
    EXPECT_NE(driver_.scene()->tag(), CCSceneList::kGameSceneTag);
}

TEST_F(PayCheckTest, PaymentResultShowsTheOverlayAndChecksTwoSecondsLater) {
    connect();
    // Counted before the call, because the new thread may begin its wait at any moment after it.
    // The clock is moved once that wait has begun; moved earlier, the two seconds would start late
    // and the packet would not come.
    const size_t waits = Clock::get().waitsBegun();
    Java_org_hostkit_cpp_PayHelper_cppDealPayResult(nullptr, nullptr);
    EXPECT_NE(driver_.scene()->childByTag(LoadingLayer::kLoadingTag), nullptr);
    Clock::get().awaitWaitsBegun(waits + 1);
    // The id is taken at the call: a later login answer does not change what is sent.
    auto* other = new sLevelManage();
    ASSERT_TRUE(other->setBuffer("[^userdb=[userdb=name,acc9,pid,Ann,Id,5]^]", true));
    player_.insert(other);
    driver_.advanceClock(1.9);
    driver_.advanceClock(0.1);
    expectNext(MSG_PAY_CHECK, "4711");
    // The thread may still be at work when its packet arrives, so the flag is read after the count
    // has fallen to 0.
    ASSERT_TRUE(waitUntil([this] { return config_.payConfirmationsRunning() == 0; }));
    EXPECT_FALSE(config_.isSilentCheck());
}

} // namespace
