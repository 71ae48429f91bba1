// The background keep-alive and the pay confirmation over the manual clock, against a loopback
// game server: what reaches the server, one thread at a time, and shutdown while one waits.

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/PayConfirmation.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "GUI/Base/VXScene.h"
#include "GameApplication.h"
#include "PackScene.h"
#include "hostkit/base/Clock.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "support/FrameDriver.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using hktest::LoopbackPeer;
using hktest::PeerPacket;
using hktest::waitUntil;
using hostkit::Clock;

class KeepAliveTest : public ::testing::Test {
protected:
    void SetUp() override {
        e2etest::usePackScenes(scenes_);
        hk_application_init();
        app_ = static_cast<GameApplication*>(hostkit::Application::instance());
        enter(CCSceneList::SceneId_Game);
        ASSERT_NE(config_.CilentOL("127.0.0.1", peer_.port()), nullptr);
        ASSERT_TRUE(peer_.accept());
        // The first packet sent on the main thread starts the link's workers.
        ASSERT_EQ(config_.Sends(1, "first"), 1);
        expectNext(1, "first");
        idle_ = Clock::get().blockedCount();
        waits_ = Clock::get().waitsBegun();
    }
    void TearDown() override {
        hostkit::Application::destroyInstance();
        config_.clear();
    }

    void enter(int id) {
        scenes_.witchScene(id, false);
        driver_.step();
    }
    // The next packet the server gets.
    void expectNext(int id, const std::string& name) {
        PeerPacket in;
        ASSERT_TRUE(peer_.receive(in)) << "waiting for " << id;
        EXPECT_EQ(in.id, id);
        EXPECT_EQ(in.name, name);
    }
    // Nothing else was sent before a marker that the main thread sends now.
    void expectNothingMore() {
        ASSERT_EQ(config_.Sends(2, "marker"), 1);
        expectNext(2, "marker");
    }
    // Returns once the thread under test has begun its next timed wait, whose deadline is then
    // fixed: an advance after it cannot be missed.
    void awaitWaiting() { Clock::get().awaitWaitsBegun(++waits_); }
    void awaitStopped() {
        ASSERT_TRUE(waitUntil([this] { return !app_->keepAliveRunning(); }));
    }

    hktest::FrameDriver driver_;
    CCSceneList scenes_;
    CCConfig config_;
    LoopbackPeer peer_;
    GameApplication* app_ = nullptr;
    size_t idle_ = 0;
    size_t waits_ = 0;
};

TEST_F(KeepAliveTest, SixtyFiveSecondsInTheBackgroundSendTwoKeepAlives) {
    app_->applicationDidEnterBackground();
    EXPECT_TRUE(app_->keepAliveRunning());
    awaitWaiting();
    driver_.advanceClock(29.9);
    driver_.advanceClock(0.1);
    expectNext(MSG_HEARTBEAT_PING, "NULL");
    awaitWaiting();
    driver_.advanceClock(30);
    expectNext(MSG_HEARTBEAT_PING, "NULL");
    awaitWaiting();
    driver_.advanceClock(5);
    app_->applicationWillEnterForeground();
    awaitStopped();
    expectNothingMore();
}

TEST_F(KeepAliveTest, TwoCyclesNeverRunTwoThreads) {
    app_->applicationDidEnterBackground();
    awaitWaiting();
    app_->applicationWillEnterForeground();
    awaitStopped();

    app_->applicationDidEnterBackground();
    awaitWaiting();
    // A foreground at once followed by a background: one thread carries on or a new one starts,
    // never two.
    app_->applicationWillEnterForeground();
    app_->applicationDidEnterBackground();
    EXPECT_TRUE(app_->keepAliveRunning());
    ASSERT_TRUE(waitUntil([this] { return Clock::get().blockedCount() == idle_ + 1; }));
    driver_.advanceClock(30);
    expectNext(MSG_HEARTBEAT_PING, "NULL");
    ASSERT_TRUE(waitUntil([this] { return Clock::get().blockedCount() == idle_ + 1; }));
    EXPECT_TRUE(app_->keepAliveRunning());
    app_->applicationWillEnterForeground();
    awaitStopped();
    expectNothingMore();
}

TEST_F(KeepAliveTest, OnlyAForegroundInTheGameSceneStopsIt) {
    app_->applicationDidEnterBackground();
    awaitWaiting();
    // The scene changes while the activity is still paused (frames let through for it).
    hostkit::Director::get().startFrames();
    enter(CCSceneList::SceneId_Login);
    ASSERT_NE(driver_.scene()->tag(), CCSceneList::kGameSceneTag);
    app_->applicationWillEnterForeground();
    ASSERT_TRUE(app_->keepAliveRunning());
    driver_.advanceClock(30);
    expectNext(MSG_HEARTBEAT_PING, "NULL");
    awaitWaiting();
    enter(CCSceneList::SceneId_Game);
    app_->applicationDidEnterBackground();
    app_->applicationWillEnterForeground();
    awaitStopped();
    expectNothingMore();
}

TEST_F(KeepAliveTest, DestroyingTheApplicationStopsAWaitingKeepAlive) {
    app_->applicationDidEnterBackground();
    awaitWaiting();
    hostkit::Application::destroyInstance();
    app_ = nullptr;
    EXPECT_EQ(Clock::get().blockedCount(), idle_);
    driver_.advanceClock(60);
    expectNothingMore();
}

// The login scene's entry closes the link while the keep-alive may be sending from its own
// thread; the keep-alive goes on and reaches the next connection.
TEST_F(KeepAliveTest, KeepAliveGoesOnWhileTheMainThreadClosesAndReopensTheLink) {
    app_->applicationDidEnterBackground();
    for (int round = 0; round < 3; ++round) {
        awaitWaiting();
        driver_.advanceClock(30); // the thread wakes to send...
        config_.clear();          // ...while the main thread closes the link
    }
    awaitWaiting();
    driver_.advanceClock(30); // no connection: nothing is queued
    awaitWaiting();
    EXPECT_TRUE(app_->keepAliveRunning());

    LoopbackPeer next;
    ASSERT_NE(config_.CilentOL("127.0.0.1", next.port()), nullptr);
    ASSERT_TRUE(next.accept());
    ASSERT_EQ(config_.Sends(1, "again"), 1);
    PeerPacket in;
    ASSERT_TRUE(next.receive(in));
    EXPECT_EQ(in.id, 1);
    driver_.advanceClock(30);
    ASSERT_TRUE(next.receive(in));
    EXPECT_EQ(in.id, MSG_HEARTBEAT_PING);
    EXPECT_EQ(in.name, "NULL");
    awaitWaiting();
    app_->applicationWillEnterForeground();
    awaitStopped();
}

TEST_F(KeepAliveTest, PayConfirmationSendsThePlayerIdTwoSecondsLater) {
    config_.startPayConfirmation("pid-7");
    awaitWaiting();
    driver_.advanceClock(1.9);
    driver_.advanceClock(0.1);
    expectNext(MSG_PAY_CHECK, "pid-7");
    ASSERT_TRUE(waitUntil([this] { return config_.payConfirmationsRunning() == 0; }));
    expectNothingMore();
}

// A logout closes the link while the pay confirmation may be sending from its thread.
TEST_F(KeepAliveTest, PayConfirmationWhileTheMainThreadClosesTheLink) {
    config_.startPayConfirmation("pid-5");
    awaitWaiting();
    driver_.advanceClock(2);
    config_.clear();
    ASSERT_TRUE(waitUntil([this] { return config_.payConfirmationsRunning() == 0; }));
    EXPECT_EQ(Clock::get().blockedCount(), idle_);
    EXPECT_EQ(config_.Sends(2, "closed"), 0) << "nothing goes out on a closed link";
}

TEST_F(KeepAliveTest, PayConfirmationWithoutConnectionOrAtExitSendsNothing) {
    {
        CCConfig other; // no connection
        other.startPayConfirmation("pid-8");
        awaitWaiting();
        driver_.advanceClock(2);
        ASSERT_TRUE(waitUntil([&] { return other.payConfirmationsRunning() == 0; }));
        other.startPayConfirmation("pid-9");
        awaitWaiting();
    } // its destructor stops and joins the waiting thread
    EXPECT_EQ(Clock::get().blockedCount(), idle_);
    expectNothingMore();
}

// Stop alone wakes the waiting threads (the clock stands still), and a confirmation started
// after the stop ends without sending.
TEST_F(KeepAliveTest, PayConfirmationStopWakesItsThreadsAndLaterOnesSendNothing) {
    std::atomic<int> sent{0};
    PayConfirmation pay;
    pay.start([&] { ++sent; });
    pay.start([&] { ++sent; });
    awaitWaiting();
    awaitWaiting();
    EXPECT_EQ(pay.running(), 2u);
    pay.stop();
    EXPECT_EQ(pay.running(), 0u);
    pay.start([&] { ++sent; });
    ASSERT_TRUE(waitUntil([&] { return pay.running() == 0; }));
    driver_.advanceClock(2);
    EXPECT_EQ(sent.load(), 0);
    EXPECT_EQ(Clock::get().blockedCount(), idle_);
}

} // namespace
