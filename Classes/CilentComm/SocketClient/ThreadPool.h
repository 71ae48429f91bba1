#pragma once
// The pool every worker is started through: it lists the tasks not yet taken and starts one
// thread per task, which takes its own task off the list, runs it and ends.

#include "Basic/NKTMutex.h"
#include "CConfig/Singleton.h"

#include <atomic>
#include <list>
#include <thread>

class ThreadTask;

// The static theThreadPool is the one in Singleton<ThreadPool>::mSingleton; a pool made besides
// it stays a pool of its own.
class ThreadPool : public Singleton<ThreadPool> {
public:
    ThreadPool();
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The pool tasks are started through: Singleton<ThreadPool>::mSingleton, else a pool of the
    // process made on first use (code that runs before the managers are built or after they
    // are gone).
    static ThreadPool& current();

    // Any thread. Appends under the lock; null is ignored.
    void AddTask(ThreadTask* task);
    // Any thread. Starts one thread that runs exactly task (which must be listed) and counts
    // it; false when the system refused the thread (the task is taken off the list again).
    bool Init(int n, ThreadTask* task, std::thread& handle);
    // Any thread. The oldest listed task, removed; null when none.
    ThreadTask* GetNext();
    void Lock() HK_ACQUIRE(mutex_) { mutex_.lock(); }
    void UnLock() HK_RELEASE(mutex_) { mutex_.unlock(); }
    int GetThreadNember() const { return threads_.load(); }

private:
    // The started thread's body: takes its task off the list, runs it, uncounts itself.
    void ThreadFunc(ThreadTask* task);
    bool take(ThreadTask* task);

    NKTMutex mutex_;
    std::list<ThreadTask*> tasks_ HK_GUARDED_BY(mutex_);
    std::atomic<int> threads_{0};
};
