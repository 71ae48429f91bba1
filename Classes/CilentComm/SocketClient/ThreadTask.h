#pragma once
// A unit of work that runs on a thread of its own. The thread is started by Begin on the
// owner's thread and runs exactly this task; the owner waits for its end with Join.

#include <atomic>
#include <thread>

class ThreadTask {
public:
    ThreadTask();
    virtual int Run();
    virtual int OnEnd();
    virtual ~ThreadTask();
    ThreadTask(const ThreadTask&) = delete;
    ThreadTask& operator=(const ThreadTask&) = delete;

    // Owner's thread: hands the task to the pool and starts its thread. 0 started, 1 not
    // (already started, or the system refused a thread). n is not used.
    int Begin(int n);
    // Owner's thread: true from a successful Begin until Join returned.
    bool isStarted() const { return started_.load(); }
    // Owner's thread: waits until the task's thread has ended; harmless when none was started.
    void Join();

private:
    friend class ThreadPool;
    std::thread thread_;
    std::atomic<bool> started_{false};
};
