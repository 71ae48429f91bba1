#pragma once
// The link's heartbeat task: every 30 s it would send MSG_HEARTBEAT_PACK "HEARTBEAT_PACK". The link
// never creates one (its heartbeat pointer stays null).

#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/ThreadTask.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class CClineConfig::cHeartbeat : public ThreadTask {
public:
    explicit cHeartbeat(CClineConfig* link);
    ~cHeartbeat() override;
    // Heartbeat thread.
    int Run() override;
    // Owner's thread (main): stops the thread and waits for its end.
    void Stop();

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    std::atomic<bool> stop_{false};
    CClineConfig* link_;
};
