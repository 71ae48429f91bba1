/*
 * Checks the hand-driven clock with real threads waiting on it, the functions posted to the main
 * thread, and the Value type. In the thread tests the order is fixed: read the number of waits
 * begun, start the worker, await the next wait, and only then move the clock. Moving it earlier
 * could let the worker take its deadline from the later time, and the expected wake-up would not
 * come. Results are read after a join or a further wait, when the worker has written them.
 */
#include "support/FrameDriver.h"
#include "support/ThreadViolations.h"

#include "hostkit/base/Clock.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/base/Value.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace hostkit;
using namespace hktest;

namespace {

// A keep-alive style worker: waits 30 s at a time until told to stop, counting sends.
TEST(ManualClock, TimedWaitsWakeWhenTheClockPassesTheirDeadlineWhileFramesAreStopped) {
    FrameDriver driver;
    // With frames stopped, time moves through advanceClock alone.
    Director::get().stopFrames();
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::atomic<int> sends{0};
    // Counted before the worker starts, so its first wait cannot already be in the count.
    Clock& clock = Clock::get();
    size_t base = clock.waitsBegun();
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(m);
        while (!stop) {
            // Returns the predicate's value: true means stop was set, false means the 30 s ran out
            // and a send is due.
            if (Clock::get().waitFor(lock, cv, 30 * kMicrosPerSecond, [&] { return stop; }))
                break;
            ++sends;
        }
    });
    clock.awaitWaitsBegun(base + 1);
    driver.advanceClock(29.9);
    EXPECT_EQ(sends.load(), 0);
    driver.advanceClock(0.1); // 30 s: one send, then the second wait begins
    // The worker counts its send before it waits again, so once the second wait has begun the
    // count of 1 can be read without a race.
    clock.awaitWaitsBegun(base + 2);
    EXPECT_EQ(sends.load(), 1);
    // The clock goes from 30 s to 65 s in one jump, past the 60 s deadline. That gives one more
    // send, and the third wait then runs from 65 s to 95 s.
    driver.advanceClock(35); // past 60 s
    clock.awaitWaitsBegun(base + 3);
    EXPECT_EQ(sends.load(), 2);
    {
        // Set under the mutex, so the worker cannot test stop, find it false and then miss the
        // notify before it is asleep.
        std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    cv.notify_one(); // a notify wakes the waiter at once
    worker.join();
    // Still 2: the third wait ended by the notify, not by its deadline.
    EXPECT_EQ(sends.load(), 2);
    EXPECT_EQ(clock.blockedCount(), 0u);
}

TEST(ManualClock, SleepsAndAnyLockWaits) {
    FrameDriver driver;
    Clock& clock = Clock::get();
    std::atomic<bool> slept{false};
    size_t base = clock.waitsBegun();
    std::thread sleeper([&] {
        Clock::get().sleepFor(2 * kMicrosPerSecond);
        slept = true;
    });
    clock.awaitWaitsBegun(base + 1);
    driver.advanceClock(1.5);
    EXPECT_FALSE(slept.load());
    driver.advanceClock(0.5);
    sleeper.join();
    EXPECT_TRUE(slept.load());

    // A recursive mutex with the any-lock condition, timing out.
    std::recursive_mutex rm;
    std::condition_variable_any cva;
    // Starts as true, so the false checked below must come from the wait that timed out.
    std::atomic<bool> result{true};
    std::thread waiter([&] {
        std::unique_lock<std::recursive_mutex> lock(rm);
        result = Clock::get().waitFor(lock, cva, kMicrosPerSecond, [] { return false; });
    });
    // The sleep above counted as the first wait, so this one is the second after base.
    clock.awaitWaitsBegun(base + 2);
    driver.advanceClock(1);
    waiter.join();
    EXPECT_FALSE(result.load());
    Micros before = clock.wallNow();
    driver.advanceClock(0.25);
    // The wall time moves along with the manual clock: 0.25 s is 250000 microseconds.
    EXPECT_EQ(clock.wallNow() - before, 250000);
}

// The main thread drives manual time, so nobody else could end its sleep: the sleep itself moves
// the clock (a short retry pause inside a frame), waking what waits on another thread.
TEST(ManualClock, ASleepOnTheMainThreadMovesTheClockItself) {
    FrameDriver driver;
    Clock& clock = Clock::get();
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> timedOut{false};
    size_t base = clock.waitsBegun();
    std::thread waiter([&] {
        std::unique_lock<std::mutex> lock(m);
        // Due after 1500 microseconds, inside the 2000 that the main thread sleeps, so that sleep
        // alone must wake it.
        timedOut = !clock.waitFor(lock, cv, 1500, [] { return false; });
    });
    clock.awaitWaitsBegun(base + 1);
    Micros before = clock.now();
    clock.sleepFor(2000);
    EXPECT_EQ(clock.now() - before, 2000);
    waiter.join();
    EXPECT_TRUE(timedOut.load());
}

TEST(MainThread, PostedFunctionsRunAtTheStartOfTheNextFrameInOrder) {
    FrameDriver driver;
    std::vector<std::string> order;
    std::thread other([&] {
        EXPECT_FALSE(isMainThread());
        postToMain([&] { order.push_back("from thread"); });
    });
    // Joining first puts the thread's post ahead of the main thread's, which fixes the order
    // expected below.
    other.join();
    EXPECT_TRUE(isMainThread());
    postToMain([&] {
        order.push_back("from main");
        postToMain([&] { order.push_back("posted while running"); });
    });
    Director::get().runFirstScene(create<Scene>());
    Director::get().scheduler().scheduleEveryFrame(&order, "t",
                                                   [&](float) { order.push_back("timer"); });
    EXPECT_TRUE(order.empty());
    driver.step();
    // The function posted from inside a posted function is missing here: it waits for the next
    // frame, or a function that posts itself again could hold up the frame for good.
    EXPECT_EQ(order, (std::vector<std::string>{"from thread", "from main", "timer"}));
    driver.step();
    // Index 3 is the first entry of the second frame, so the late post also ran ahead of that
    // frame's timer.
    EXPECT_EQ(order.at(3), "posted while running");
}

#ifndef NDEBUG
// The main-thread-only entries report a call from another thread (debug builds); on the main
// thread, and for the thread-safe post, nothing is reported.
TEST(MainThread, MainThreadOnlyEntriesReportCallsFromOtherThreads) {
    FrameDriver driver;
    Director& director = Director::get();
    director.runFirstScene(create<Scene>());
    driver.step();
    RefPtr<Node> parent(create<Node>());
    RefPtr<Node> child(create<Node>());
    // Its address serves as the owner key for the timers; the value is not used.
    int owner = 0;
    ThreadViolations violations;

    // Run once on another thread and once on the main thread, so the same calls give both the
    // reports and the silence.
    auto entries = [&] {
        director.stopFrames(); // the frame itself then does nothing
        director.frame();
        director.startFrames();
        director.switchScene(director.runningScene());
        director.scheduler().scheduleOnce(
            &owner, "t", [](float) {}, 0);
        director.scheduler().unschedule(&owner, "t");
        director.scheduler().unscheduleAll(&owner);
        parent->add(child.get());
        parent->remove(child.get());
        postToMain([] {});
    };
    std::thread other(entries);
    other.join();
    // The reports come in call order. entries() calls unschedule once itself, so one of the two
    // listed comes from inside another scheduler call.
    EXPECT_EQ(
        violations.seen(),
        (std::vector<std::string>{"Director::frame", "Director::switchScene", "Scheduler::schedule",
                                  "Scheduler::unschedule", "Scheduler::unschedule",
                                  "Scheduler::unscheduleAll", "Node::add", "Node::remove",
                                  "Scheduler::unscheduleAll"})); // the removal's cleanup
    violations.clear();
    entries();
    EXPECT_TRUE(violations.seen().empty());
    // Drops the empty functions that entries() posted, so they do not reach a later test's frame.
    clearPosted();
}
#endif

// Text gives the number it starts with, so "42abc" is 42, and a number too large for int stops at
// the nearest limit. As a bool, "False" is false in spite of its capital, though asString keeps
// the spelling. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an
// int literal.
TEST(Value, KindsAndConversions) {
    struct Row {
        Value v;
        Value::Type type;
        bool b;
        int i;
        std::string s;
    };
    std::vector<Row> rows = {
        {Value(), Value::Type::None, false, 0, ""},
        {Value(true), Value::Type::Bool, true, 1, "true"},
        {Value(false), Value::Type::Bool, false, 0, "false"},
        {Value(-12), Value::Type::Int, true, -12, "-12"},
        {Value(0), Value::Type::Int, false, 0, "0"},
        {Value("42abc"), Value::Type::Text, true, 42, "42abc"},
        {Value(""), Value::Type::Text, false, 0, ""},
        {Value("False"), Value::Type::Text, false, 0, "False"},
        {Value("99999999999"), Value::Type::Text, true, 2147483647, "99999999999"},
        {Value("-99999999999"), Value::Type::Text, true, -2147483647 - 1, "-99999999999"},
        {Value(ValueMap{{"a", Value(1)}}), Value::Type::Map, false, 0, ""},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(r.v.type(), r.type);
        EXPECT_EQ(r.v.asBool(), r.b);
        EXPECT_EQ(r.v.asInt(), r.i);
        EXPECT_EQ(r.v.asString(), r.s);
    }
    Value profile(ValueMap{{"sex", Value(1)}, {"name", Value("p")}});
    Value copy = profile;
    copy.mutableMap()["sex"] = Value(2);
    EXPECT_EQ(profile.at("sex").asString(), "1") << "copies are deep";
    // Looking up a missing key, or a key in a value that is no map, gives an empty value instead
    // of an error.
    EXPECT_TRUE(profile.at("missing").isNull());
    EXPECT_TRUE(Value(3).at("x").isNull());
    EXPECT_TRUE(Value(3).asValueMap().empty());
    EXPECT_NE(copy, profile);

    // A moved-from value is none and can be filled again.
    Value moved = std::move(copy);
    EXPECT_EQ(moved.at("sex").asInt(), 2);
    EXPECT_TRUE(copy.isNull());
    // Asking a none value for its map turns it into one, so it can be filled directly.
    copy.mutableMap()["seat"] = Value(3);
    EXPECT_EQ(copy.at("seat").asInt(), 3);
}

} // namespace
