/*
 * Steps a driver in frames of fixed length and checks in which frame, how often and in what order
 * scheduler callbacks run. A test builds its FrameDriver first, starts a scene through the
 * Director singleton, arms timers on the scene, a node or a free owner, and then steps. Callbacks
 * write into locals of the test, so all stepping has to happen while those locals are alive.
 */
#include "support/FrameDriver.h"

#include "hostkit/base/MainThread.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"

#include <gtest/gtest.h>

using namespace hostkit;
using namespace hktest;

namespace {

// The step has to come before runningScene is read. It also uses up a first frame, so timers armed
// on the returned scene count from the frame after it.
Scene* runScene(FrameDriver& driver) {
    Director::get().runFirstScene(create<Scene>());
    driver.step();
    return Director::get().runningScene();
}

// Frame numbers (from 1) at which a timer armed before frame 1 is called.
struct TimerCase {
    const char* what;
    double frameSeconds;
    int frames;
    // Gets the frame counter by pointer because the callback must read its value when it fires,
    // not when it is armed.
    std::function<void(Node*, std::vector<int>*, const int*)> arm;
    std::vector<int> calledAt;
};

TEST(Scheduler, TimerKindsOverExactTime) {
    std::vector<TimerCase> cases = {
        {"every frame",
         0.1,
         3,
         [](Node* n, std::vector<int>* at, const int* f) {
             n->scheduleEveryFrame("t", [=](float) { at->push_back(*f); });
         },
         {1, 2, 3}},
        {"0.1 s interval over 0.1 s frames",
         0.1,
         13,
         [](Node* n, std::vector<int>* at, const int* f) {
             // 0.1 has no exact binary form, so naive summing can land just short of a multiple;
             // thirteen calls in thirteen frames show that none slips.
             n->scheduleEvery(
                 "t", [=](float) { at->push_back(*f); }, 0.1);
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"1 s interval over 1/60 s frames",
         1.0 / 60,
         125,
         [](Node* n, std::vector<int>* at, const int* f) {
             // Cutting each frame to 16666 whole microseconds would give 999960 after sixty
             // frames, and the call would slip to frame 61.
             n->scheduleEvery(
                 "t", [=](float) { at->push_back(*f); }, 1.0);
         },
         {60, 120}},
        {"one-shot",
         0.1,
         10,
         [](Node* n, std::vector<int>* at, const int* f) {
             n->scheduleOnce(
                 "t", [=](float) { at->push_back(*f); }, 0.25);
         },
         {3}},
        {"delay 0 is the next frame",
         0.1,
         3,
         [](Node* n, std::vector<int>* at, const int* f) {
             n->scheduleOnce(
                 "t", [=](float) { at->push_back(*f); }, 0);
         },
         {1}},
        {"repeat 2 gives three calls",
         0.1,
         10,
         [](Node* n, std::vector<int>* at, const int* f) {
             // The repeat count excludes the first call: 2 means 1 + 2 calls, and frames 8 and 10
             // stay silent.
             n->scheduleEvery(
                 "t", [=](float) { at->push_back(*f); }, 0.2, 2);
         },
         {2, 4, 6}},
        {"first delay then interval",
         0.1,
         8,
         [](Node* n, std::vector<int>* at, const int* f) {
             n->scheduleEvery(
                 "t", [=](float) { at->push_back(*f); }, 0.3, kRepeatForever, 0.1);
         },
         {1, 4, 7}},
        {"a long frame fires once per passed interval",
         0.35,
         2,
         [](Node* n, std::vector<int>* at, const int* f) {
             // Frame 1 passes 0.1, 0.2 and 0.3 and carries 0.05 over; frame 2 ends at 0.7 and
             // passes 0.4 to 0.7, the last one exactly.
             n->scheduleEvery(
                 "t", [=](float) { at->push_back(*f); }, 0.1);
         },
         {1, 1, 1, 2, 2, 2, 2}},
        {"the same key twice leaves one timer",
         0.1,
         4,
         [](Node* n, std::vector<int>* at, const int* f) {
             n->scheduleEvery(
                 "t", [=](float) { at->push_back(-1); }, 0.1);
             n->scheduleEvery(
                 "t", [=](float) { at->push_back(*f); }, 0.2);
         },
         {2, 4}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDriver driver(c.frameSeconds);
        Scene* s = runScene(driver);
        std::vector<int> at;
        int frame = 0;
        c.arm(s, &at, &frame);
        for (frame = 1; frame <= c.frames; ++frame)
            driver.step();
        EXPECT_EQ(at, c.calledAt);
    }
}

TEST(Scheduler, ReArmingRestartsTheInterval) {
    FrameDriver driver(1.0);
    Scene* s = runScene(driver);
    int pings = 0;
    auto arm = [&] {
        if (s->isScheduled("ping"))
            s->unschedule("ping");
        s->scheduleEvery(
            "ping", [&](float) { ++pings; }, 15.0);
    };
    arm();
    for (int i = 1; i <= 60; ++i) {
        driver.step();
        // The last re-arming follows step 60, so the 15 steps below make up one full interval from
        // zero.
        if (i % 10 == 0)
            arm(); // something sent every 10 s
    }
    EXPECT_EQ(pings, 0);
    driver.step(15);
    EXPECT_EQ(pings, 1);
}

TEST(Scheduler, ChangesFromInsideCallbacks) {
    FrameDriver driver(0.1);
    Scene* s = runScene(driver);
    std::vector<std::string> calls;
    s->scheduleEvery(
        "self",
        [&](float) {
            calls.push_back("self");
            // The closure goes on using its captures after this, so dropping the timer must not
            // destroy the running callback.
            s->unschedule("self");
            // Due in this same frame but later in order, so it must be skipped although its time
            // has come.
            s->unschedule("other");
            s->scheduleEveryFrame("late", [&](float) { calls.push_back("late"); });
        },
        0.1);
    s->scheduleEvery(
        "other", [&](float) { calls.push_back("other"); }, 0.1);
    driver.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"self"})) << "new timers wait for the next frame";
    driver.step(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "late", "late"}));

    // A node destroyed by its own timer lives until the callback returns.
    Node* doomed = create<Node>();
    s->add(doomed);
    bool after = false;
    doomed->scheduleOnce(
        "close",
        [&, doomed](float) {
            doomed->removeFromParent();
            after = doomed->name().empty(); // still safe to touch
        },
        0.1);
    driver.step(2);
    EXPECT_TRUE(after);
}

TEST(Scheduler, NodeTimersPauseWhileNotRunningAndDieWithCleanup) {
    FrameDriver driver(0.1);
    Scene* s = runScene(driver);
    RefPtr<Node> n(create<Node>());
    int calls = 0;
    n->scheduleEvery(
        "t", [&](float) { ++calls; }, 0.3);
    driver.step(10);
    EXPECT_EQ(calls, 0) << "not in the tree: no time passes";
    s->add(n.get());
    driver.step(3);
    EXPECT_EQ(calls, 1);
    // False leaves the timer attached but stopped; true, further down, drops it, and adding the
    // node again does not bring it back.
    s->remove(n.get(), false);
    driver.step(10);
    EXPECT_EQ(calls, 1);
    s->add(n.get());
    driver.step(3);
    EXPECT_EQ(calls, 2) << "removal without cleanup keeps the timer";
    s->remove(n.get(), true);
    s->add(n.get());
    driver.step(10);
    EXPECT_EQ(calls, 2);

    // Free owners are not bound to a node.
    int freeCalls = 0;
    // Only the address of this int matters: it is the key under which the timer is filed and later
    // removed.
    int owner = 0;
    Director::get().scheduler().scheduleInterval(
        &owner, "f", [&](float) { ++freeCalls; }, secondsToMicros(0.2));
    driver.step(4);
    EXPECT_EQ(freeCalls, 2);
    Director::get().scheduler().unscheduleAll(&owner);
    driver.step(4);
    EXPECT_EQ(freeCalls, 2);
}

} // namespace

namespace {

// Things armed inside frame n (by a posted function, a timer or an action) count their time
// from that frame: none of frame n's delta is theirs.
TEST(Scheduler, TimersArmedInsideAFrameCountFromThatFrame) {
    FrameDriver driver(0.1);
    Scene* s = runScene(driver);
    std::vector<std::string> calls;
    int frame = 0;
    // The text is copied into the callback because the argument is gone when the timer fires;
    // frame is read by reference at that moment.
    auto note = [&](const std::string& what) {
        return [&, what](float) { calls.push_back(what + "@" + std::to_string(frame)); };
    };
    // If frame 1's own 0.1 s counted, this would be due at frame 3 (0.3 s) instead of 4.
    postToMain([&] { s->scheduleOnce("posted", note("posted"), 0.25); });
    s->scheduleOnce(
        "outer", [&](float) { s->scheduleOnce("inner", note("inner"), 0.1); }, 0.1);
    for (frame = 1; frame <= 5; ++frame)
        driver.step();
    // Armed at frame 1 (0.1 s): due at 0.35 s and 0.2 s, so frames 4 and 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"inner@2", "posted@4"}));
}

} // namespace
