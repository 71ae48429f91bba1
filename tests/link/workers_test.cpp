// Worker threads and queues: each thread runs the task it was started for, consumers wake for
// every packet and stop at once, and a stop right after the start is safe.

#include "CilentComm/SocketClient/ThreadPool.h"
#include "CilentComm/SocketClient/ThreadTask.h"
#include "CilentComm/SocketClient/ccClinetLogic.h"
#include "CilentComm/SocketClient/ccClinetSend.h"
#include "CilentComm/SocketClient/ccSendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Recorder : public ThreadTask {
public:
    explicit Recorder(int tag) : tag_(tag) {}
    ~Recorder() override { Join(); }
    int Run() override {
        ran_ = tag_;
        return 0;
    }
    int ran() const { return ran_; }

private:
    int tag_;
    int ran_ = -1;
};

TEST(Workers, EachThreadRunsItsOwnTask) {
    for (int round = 0; round < 50; ++round) {
        std::vector<std::unique_ptr<Recorder>> tasks;
        for (int i = 0; i < 4; ++i)
            tasks.push_back(std::make_unique<Recorder>(i));
        for (auto& t : tasks)
            ASSERT_EQ(t->Begin(1), 0);
        EXPECT_EQ(tasks[0]->Begin(1), 1) << "started once";
        for (int i = 0; i < 4; ++i) {
            tasks[static_cast<size_t>(i)]->Join();
            EXPECT_EQ(tasks[static_cast<size_t>(i)]->ran(), i);
            EXPECT_FALSE(tasks[static_cast<size_t>(i)]->isStarted());
        }
    }
    EXPECT_EQ(ThreadPool::current().GetNext(), nullptr) << "no task left listed";
}

TEST(Workers, PoolListIsFifo) {
    ThreadPool pool;
    Recorder a(1), b(2);
    pool.AddTask(nullptr);
    pool.AddTask(&a);
    pool.AddTask(&b);
    EXPECT_EQ(pool.GetNext(), &a);
    EXPECT_EQ(pool.GetNext(), &b);
    EXPECT_EQ(pool.GetNext(), nullptr);
    EXPECT_EQ(pool.GetThreadNember(), 0);
}

// A consumer that records the ids it sees.
class Collector : public ccClinetLogic {
public:
    using ccClinetLogic::ccClinetLogic;
    ~Collector() override { Stop(); }
    int Logic(sMap* packet) override {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(packet->messageId());
        changed.notify_all();
        return 1;
    }
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return seen.size() >= count; });
    }
    // Returns once the consumer has finished with its packet and is on its way to the wait.
    void awaitIdle() { std::lock_guard<std::mutex> working(mutex_); }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> seen;
};

sMap* numbered(int id) {
    auto* p = new sMap;
    p->setMessageId(id);
    return p;
}

TEST(Workers, QueueKeepsPacketsUntilAConsumerAndWakesItEveryTime) {
    ccSendLogic queue;
    queue.insert(numbered(1));
    queue.insert(numbered(2));
    EXPECT_EQ(queue.size(), 2u) << "no consumer yet: the packets wait";
    Collector consumer(&queue);
    ASSERT_EQ(consumer.Begin(1), 0);
    ASSERT_TRUE(consumer.waitFor(2));
    // One packet at a time, each put in from another thread once the consumer is done with the
    // one before, so it finds the consumer going into its wait or in it. A lost wake-up leaves
    // the packet to the idle wake a second later, far past the deadline here.
    constexpr std::chrono::milliseconds kWellBeforeTheIdleWake{250};
    static_assert(kWellBeforeTheIdleWake * 4 <= kIdleWake, "the deadline must not reach it");
    for (int i = 3; i <= 100; ++i) {
        consumer.awaitIdle();
        std::thread producer([&] { queue.insert(numbered(i)); });
        producer.join();
        ASSERT_TRUE(consumer.waitFor(static_cast<size_t>(i), kWellBeforeTheIdleWake))
            << "packet " << i << " was not taken at once";
    }
    std::vector<int> want;
    for (int i = 1; i <= 100; ++i)
        want.push_back(i);
    std::lock_guard<std::mutex> lock(consumer.mutex);
    EXPECT_EQ(consumer.seen, want);
}

TEST(Workers, StopRightAfterBeginAndWhileIdle) {
    for (int i = 0; i < 300; ++i) {
        ccSendLogic queue;
        auto consumer = std::make_unique<Collector>(&queue);
        ASSERT_EQ(consumer->Begin(1), 0);
        consumer.reset();
        queue.insert(numbered(i)); // the condition is gone from the queue: no wake of a freed one
        EXPECT_EQ(queue.size(), 1u);

        ccClinetSend sender;
        ASSERT_EQ(sender.begin(), 0);
        EXPECT_EQ(sender.insert(nullptr), 0);
    }
}

} // namespace
