/*
 * Starts one thread per task and lists the tasks that no thread has claimed yet. A task has to go
 * through AddTask before Init, because the new thread runs it only if take still finds it listed;
 * a task that GetNext removed first is not run by that thread. The mutex guards the list, while
 * the thread count is atomic.
 */
#include "CilentComm/SocketClient/ThreadPool.h"

#include "CilentComm/SocketClient/ThreadTask.h"

#include <algorithm>
#include <system_error>

ThreadPool::ThreadPool() : Singleton<ThreadPool>(this, IfVacant{}) {}

ThreadPool::~ThreadPool() = default;

ThreadPool& ThreadPool::current() {
    if (ThreadPool* pool = Singleton<ThreadPool>::mSingleton)
        return *pool;
    static ThreadPool processPool;
    return processPool;
}

void ThreadPool::AddTask(ThreadTask* task) {
    if (task == nullptr)
        return;
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    tasks_.push_back(task);
}

bool ThreadPool::Init(int n, ThreadTask* task, std::thread& handle) {
    // Counted before the start, since the thread may finish and uncount itself before this
    // function goes on.
    threads_.fetch_add(1);
    try {
        handle = std::thread(&ThreadPool::ThreadFunc, this, task);
    } catch (const std::system_error&) {
        threads_.fetch_sub(1);
        take(task);
        return false;
    }
    return true;
}

ThreadTask* ThreadPool::GetNext() {
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    if (tasks_.empty())
        return nullptr;
    ThreadTask* task = tasks_.front();
    tasks_.pop_front();
    return task;
}

bool ThreadPool::take(ThreadTask* task) {
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    auto it = std::find(tasks_.begin(), tasks_.end(), task);
    if (it == tasks_.end())
        return false;
    tasks_.erase(it);
    return true;
}

void ThreadPool::ThreadFunc(ThreadTask* task) {
    // A thread runs the task it was started for, never whichever task is oldest.
    if (take(task))
        task->Run();
    threads_.fetch_sub(1);
}
