/*
 * Serves time from the system clocks or, in manual mode, from a counter that advance() moves.
 * Blocked threads come in two kinds: waitFor callers are listed as Waiters, each with its own wake
 * function, while sleepFor callers wait on changed_ and are only counted. Both kinds are counted
 * in begun_ as they start. mutex_ guards the mode, the manual time and these counts, and changed_
 * is notified after time moves or a thread enters or leaves.
 */
#include "hostkit/base/Clock.h"

#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"

#include <cmath>
#include <thread>
#include <vector>

namespace hostkit {

// Rounds rather than truncates: 0.0000026 s gives 3, where a plain cast would give 2.
Micros secondsToMicros(double seconds) {
    return static_cast<Micros>(std::llround(seconds * static_cast<double>(kMicrosPerSecond)));
}

double microsToSeconds(Micros micros) {
    return static_cast<double>(micros) / static_cast<double>(kMicrosPerSecond);
}

Clock::Clock() : realStart_(std::chrono::steady_clock::now()) {}

Clock& Clock::get() {
    static Clock* clock = new Clock; // never destroyed: detached threads may still wait on it
    return *clock;
}

Micros Clock::now() const {
    LockGuard<Mutex> lock(mutex_);
    if (manual_)
        return manualNow_;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 realStart_)
        .count();
}

Micros Clock::wallNow() const {
    LockGuard<Mutex> lock(mutex_);
    if (manual_)
        return wallStart_ + manualNow_;
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool Clock::isManual() const {
    LockGuard<Mutex> lock(mutex_);
    return manual_;
}

void Clock::useManual(Micros start, Micros wallStart) {
    LockGuard<Mutex> lock(mutex_);
    manual_ = true;
    manualNow_ = start;
    // Stored as an offset so that wallNow() can add the manual time. With start 5 and wallStart
    // 100 it holds 95: wallNow() first gives 100, and 103 after advance(3).
    wallStart_ = wallStart - start;
}

void Clock::useReal() {
    LockGuard<Mutex> lock(mutex_);
    manual_ = false;
}

void Clock::advance(Micros delta) {
    std::vector<Waiter*> toWake;
    {
        LockGuard<Mutex> lock(mutex_);
        if (!manual_) {
            logText("Clock::advance ignored: the clock runs in real time");
            return;
        }
        if (delta <= 0)
            return;
        manualNow_ += delta;
        for (Waiter& w : waiters_) {
            // The raised busy count keeps delist() from erasing this entry, so the pointer stays
            // valid after the lock is dropped. Other threads may add or remove entries meanwhile,
            // as a std::list never moves its elements.
            ++w.busy;
            toWake.push_back(&w);
        }
    }
    changed_.notify_all();
    // Wake outside our own mutex: the wake takes the waiter's mutex, which the waiter may hold
    // while it reads the time.
    for (Waiter* w : toWake)
        w->wake();
    {
        LockGuard<Mutex> lock(mutex_);
        for (Waiter* w : toWake)
            --w->busy;
    }
    changed_.notify_all();
}

std::list<Clock::Waiter>::iterator Clock::enlist(std::function<void()> wake) {
    std::list<Waiter>::iterator it;
    {
        LockGuard<Mutex> lock(mutex_);
        waiters_.push_back(Waiter{std::move(wake), 0});
        ++begun_;
        it = std::prev(waiters_.end());
    }
    changed_.notify_all();
    return it;
}

void Clock::delist(std::list<Waiter>::iterator it) {
    {
        UniqueLock<Mutex> lock(mutex_);
        // Holds the leaving thread until advance() has finished its wake calls on this entry. The
        // wait releases mutex_, which advance() needs to lower busy.
        changed_.wait(lock.get(), [&] { return it->busy == 0; });
        waiters_.erase(it);
    }
    changed_.notify_all();
}

void Clock::sleepFor(Micros duration) {
    if (duration < 0)
        duration = 0;
    UniqueLock<Mutex> lock(mutex_);
    if (!manual_) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(duration));
        return;
    }
    if (isMainThread()) {
        // The main thread is the one that moves manual time; nobody else could wake it.
        lock.unlock();
        // advance() locks mutex_ itself, hence the unlock before it.
        advance(duration);
        return;
    }
    // The deadline is set under the same lock that raises begun_, so a thread released by
    // awaitWaitsBegun() can only advance after it is fixed. At time 100 a sleep of 50 ends once
    // the time reaches 150.
    Micros deadline = manualNow_ + duration;
    ++sleepers_;
    ++begun_;
    changed_.notify_all();
    changed_.wait(lock.get(),
                  [&]() HK_REQUIRES(mutex_) { return !manual_ || manualNow_ >= deadline; });
    --sleepers_;
    lock.unlock();
    changed_.notify_all();
}

size_t Clock::blockedCount() const {
    LockGuard<Mutex> lock(mutex_);
    return waiters_.size() + sleepers_;
}

void Clock::awaitBlocked(size_t count) const {
    UniqueLock<Mutex> lock(mutex_);
    changed_.wait(lock.get(),
                  [&]() HK_REQUIRES(mutex_) { return waiters_.size() + sleepers_ >= count; });
}

size_t Clock::waitsBegun() const {
    LockGuard<Mutex> lock(mutex_);
    return begun_;
}

// begun_ never goes down, so count is a total: to await one more wait, read waitsBegun() first and
// pass that plus 1.
void Clock::awaitWaitsBegun(size_t count) const {
    UniqueLock<Mutex> lock(mutex_);
    changed_.wait(lock.get(), [&]() HK_REQUIRES(mutex_) { return begun_ >= count; });
}

} // namespace hostkit
