/*
 * Sends a heartbeat over the link after each 30-second wait until Stop sets the flag, wakes the
 * wait and joins the thread.
 */
#include "CilentComm/SocketClient/cHeartbeat.h"

#include "CilentComm/SocketClient/MessageIds.h"
#include "hostkit/base/Clock.h"

#include <chrono>
#include <thread>

CClineConfig::cHeartbeat::cHeartbeat(CClineConfig* link) : link_(link) {}

CClineConfig::cHeartbeat::~cHeartbeat() {
    Stop();
}

int CClineConfig::cHeartbeat::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_.load()) {
        // On the process clock, so a test's manual time drives it.
        hostkit::Clock::get().waitFor(lock, condition_, 30 * hostkit::kMicrosPerSecond,
                                      [&] { return stop_.load(); });
        // The wait also ends on Stop, and no heartbeat may go out then.
        if (!stop_.load() && link_ != nullptr)
            link_->Sends(MSG_HEARTBEAT_PACK, "HEARTBEAT_PACK");
    }
    lock.unlock();
    condition_.notify_all();
    return 0;
}

void CClineConfig::cHeartbeat::Stop() {
    {
        // Setting the flag under the mutex keeps it from changing between the waiter's check and
        // its sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
    }
    condition_.notify_all();
    Join();
}
