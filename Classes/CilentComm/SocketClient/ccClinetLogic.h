#pragma once
// A consumer thread over one packet queue: takes packets oldest first and hands each to Logic;
// a non-zero answer means the packet was not passed on and is freed here.

#include "CilentComm/SocketClient/ThreadTask.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class ccSendLogic;
class sMap;

// How long an idle consumer waits before it looks at its stop flag again.
constexpr std::chrono::milliseconds kIdleWake{1000};

class ccClinetLogic : public ThreadTask {
public:
    explicit ccClinetLogic(ccSendLogic* queue);
    ~ccClinetLogic() override;
    int Run() override;
    int OnEnd() override;
    // Consumer thread. 0 when the packet was handed on, non-zero to have it freed.
    virtual int Logic(sMap* packet) = 0;

    // Owner's thread: installs the condition in the queue, then starts the thread.
    int Begin(int n);
    void Close() {}
    // Owner's thread: sets the stop flag, wakes the thread and waits for its end. Derived
    // classes call it first in their destructor, while Logic still exists.
    void Stop();

protected:
    ccSendLogic* queue_;
    std::atomic<bool> stop_{true};
    std::mutex mutex_;
    std::unique_ptr<std::condition_variable_any> condition_;
};
