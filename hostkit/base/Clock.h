#pragma once
// The one clock of the process. Frames, timers, actions, the game's time queries and every timed
// wait or sleep the game makes go through it, so a test that switches it to manual time controls
// all of them: a thread blocked in waitFor or sleepFor wakes when the test advances the clock past
// its deadline, even while no frames run. Time is integer microseconds.

#include "hostkit/base/ThreadSafety.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

namespace hostkit {

using Micros = std::int64_t;
constexpr Micros kMicrosPerSecond = 1000000;

// Seconds as whole microseconds, rounded to the nearest (0.1 s is exactly 100000).
Micros secondsToMicros(double seconds);
double microsToSeconds(Micros micros);

class Clock {
public:
    // The process clock; starts in real mode.
    static Clock& get();

    // Monotonic time. Real mode: microseconds since the process clock was made. Manual mode: the
    // manual time, which moves only through advance().
    Micros now() const HK_EXCLUDES(mutex_);
    // Microseconds since 1970-01-01 UTC. Manual mode: the wall time given to useManual() plus
    // the manual time advanced since.
    Micros wallNow() const HK_EXCLUDES(mutex_);

    bool isManual() const HK_EXCLUDES(mutex_);
    // Switch modes only while no thread waits or sleeps through the clock.
    void useManual(Micros start = 0, Micros wallStart = kDefaultWallStart) HK_EXCLUDES(mutex_);
    void useReal() HK_EXCLUDES(mutex_);
    // Manual mode only (ignored with an error log in real mode); negative deltas are ignored.
    // Wakes every timed wait and sleep so each one checks its deadline against the new time.
    void advance(Micros delta) HK_EXCLUDES(mutex_);

    // Waits on `cv` until `pred()` holds or `timeout` has passed on this clock; returns pred().
    // `lock` must hold its mutex; a notify on `cv` wakes the waiter at once, as usual. pred runs
    // with that mutex held, which the lock analysis cannot see through a std::unique_lock: a
    // predicate marked HK_REQUIRES(the mutex) is accepted here as in condition_variable::wait.
    template <class Mutex, class Cv, class Pred>
    bool waitFor(std::unique_lock<Mutex>& lock, Cv& cv, Micros timeout,
                 Pred pred) HK_NO_THREAD_SAFETY_ANALYSIS;
    // Sleeps for `duration` on this clock. Manual mode on the main thread, which alone moves
    // manual time: the sleep advances the clock by `duration` itself and returns.
    void sleepFor(Micros duration) HK_EXCLUDES(mutex_);

    // Threads blocked in waitFor/sleepFor right now (manual mode). Lets a test know a worker has
    // reached its wait before it advances the clock, without sleeping.
    size_t blockedCount() const HK_EXCLUDES(mutex_);
    // Blocks the caller until at least `count` threads are blocked in manual waits or sleeps.
    void awaitBlocked(size_t count) const HK_EXCLUDES(mutex_);
    // Manual waits and sleeps begun since the process started, and a block until `count` have
    // begun. A wait that has begun cannot miss a later advance, so a test can advance at once.
    size_t waitsBegun() const HK_EXCLUDES(mutex_);
    void awaitWaitsBegun(size_t count) const HK_EXCLUDES(mutex_);

    // 2017-01-01 00:00:00 UTC: a fixed, readable start for manual wall time.
    static constexpr Micros kDefaultWallStart = 1483228800LL * kMicrosPerSecond;

private:
    Clock();

    struct Waiter {
        std::function<void()> wake; // locks the waiter's mutex and notifies its condition
        int busy = 0;               // wake calls in flight; the waiter leaves only at 0
    };
    std::list<Waiter>::iterator enlist(std::function<void()> wake) HK_EXCLUDES(mutex_);
    void delist(std::list<Waiter>::iterator it) HK_EXCLUDES(mutex_);

    std::chrono::steady_clock::time_point realStart_;
    mutable Mutex mutex_;
    mutable std::condition_variable changed_; // manual time moved, or a thread blocked/left
    bool manual_ HK_GUARDED_BY(mutex_) = false;
    Micros manualNow_ HK_GUARDED_BY(mutex_) = 0;
    Micros wallStart_ HK_GUARDED_BY(mutex_) = kDefaultWallStart;
    std::list<Waiter> waiters_ HK_GUARDED_BY(mutex_);
    size_t sleepers_ HK_GUARDED_BY(mutex_) = 0;
    size_t begun_ HK_GUARDED_BY(mutex_) = 0;
};

template <class Mutex, class Cv, class Pred>
bool Clock::waitFor(std::unique_lock<Mutex>& lock, Cv& cv, Micros timeout, Pred pred) {
    if (timeout < 0)
        timeout = 0;
    if (!isManual()) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
        return cv.wait_until(lock, deadline, pred);
    }
    Mutex* mutex = lock.mutex();
    // The deadline is fixed before the wait counts as begun (see awaitWaitsBegun). The waker
    // takes the waiter's own mutex before notifying, so an advance cannot slip in between the
    // deadline check below and the wait.
    Micros deadline = now() + timeout;
    auto it = enlist([mutex, &cv] {
        std::lock_guard<Mutex> guard(*mutex);
        cv.notify_all();
    });
    while (!pred() && now() < deadline)
        cv.wait(lock);
    // Leaving needs the waiter's mutex free, since a waker may be waiting for it.
    lock.unlock();
    delist(it);
    lock.lock();
    return pred();
}

} // namespace hostkit
