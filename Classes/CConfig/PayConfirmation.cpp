/*
 * Runs each send on its own thread after a wait that stop can cut short; a done flag per thread
 * tells the main thread which ones it can join without waiting.
 */
#include "CConfig/PayConfirmation.h"

#include <utility>

PayConfirmation::~PayConfirmation() {
    stop();
}

void PayConfirmation::start(Send send) {
    joinFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, send = std::move(send), done] {
        bool stopped;
        {
            hostkit::UniqueLock<hostkit::Mutex> lock(mutex_);
            stopped = hostkit::Clock::get().waitFor(
                lock.get(), wake_, kDelay, [this]() HK_REQUIRES(mutex_) { return stopped_; });
        }
        // The lock is already released here, so a slow send does not keep stop from setting its
        // flag.
        if (!stopped && send)
            send();
        done->store(true);
    });
    waiters_.push_back(Waiter{std::move(thread), std::move(done)});
}

size_t PayConfirmation::running() const {
    size_t count = 0;
    for (const Waiter& w : waiters_)
        count += w.done->load() ? 0 : 1;
    return count;
}

void PayConfirmation::joinFinished() {
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = waiters_.erase(it);
        } else {
            ++it;
        }
    }
}

void PayConfirmation::stop() {
    {
        hostkit::LockGuard<hostkit::Mutex> lock(mutex_);
        // Set under the mutex, so no waiter can miss it between its test and its sleep.
        stopped_ = true;
    }
    wake_.notify_all();
    for (Waiter& w : waiters_)
        w.thread.join();
    waiters_.clear();
}
