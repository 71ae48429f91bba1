#pragma once
// The pay-confirmation threads. After a reported payment the game asks the server again, 2 s
// later, whether the payment arrived: each start() runs a thread that waits that long on the
// process clock and then runs its send, unless stop() comes first. The send must be safe off
// the main thread (CClineConfig::Sends, which only queues the packet).
//
// start, running and stop are main-thread calls; the destructor stops.

#include "hostkit/base/Clock.h"
#include "hostkit/base/ThreadSafety.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class PayConfirmation {
public:
    using Send = std::function<void()>;
    static constexpr hostkit::Micros kDelay = 2 * hostkit::kMicrosPerSecond;

    PayConfirmation() = default;
    ~PayConfirmation();
    PayConfirmation(const PayConfirmation&) = delete;
    PayConfirmation& operator=(const PayConfirmation&) = delete;

    // Joins the threads that have ended, then starts one for `send`. After stop() a new thread
    // ends at once without sending.
    void start(Send send);
    // Threads started that have not ended yet.
    size_t running() const;
    // Wakes every waiting thread (none of them sends) and joins them all.
    void stop() HK_EXCLUDES(mutex_);

private:
    struct Waiter {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void joinFinished();

    hostkit::Mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ HK_GUARDED_BY(mutex_) = false;
    std::vector<Waiter> waiters_; // main thread
};
