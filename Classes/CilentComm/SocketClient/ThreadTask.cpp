#include "CilentComm/SocketClient/ThreadTask.h"

#include "CilentComm/SocketClient/ThreadPool.h"

ThreadTask::ThreadTask() = default;

ThreadTask::~ThreadTask() {
    // Owners join before their own part goes; this only catches a task never joined.
    Join();
}

int ThreadTask::Run() {
    return 0;
}

int ThreadTask::OnEnd() {
    return 0;
}

int ThreadTask::Begin(int n) {
    if (started_.load())
        return 1;
    ThreadPool& pool = ThreadPool::current();
    pool.AddTask(this);
    // Recorded here, on the starting thread, so a stop right after Begin always joins.
    started_.store(true);
    if (!pool.Init(n, this, thread_)) {
        started_.store(false);
        return 1;
    }
    return 0;
}

void ThreadTask::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    started_.store(false);
}
