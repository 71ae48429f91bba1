/*
 * Keeps timers in one list and fires them from update(), every-frame timers first and interval
 * timers second. A pass counter decides which timers are old enough to run: one added during a
 * frame waits for the next. Removal only marks a timer dead, and compact() erases it once no pass
 * is running, so callbacks may schedule and unschedule freely.
 */
#include "hostkit/scene/Scheduler.h"

#include "hostkit/base/MainThread.h"
#include "hostkit/scene/Node.h"

#include <algorithm>

namespace hostkit {

void Scheduler::add(std::unique_ptr<Timer> t) {
    assertMainThread("Scheduler::schedule");
    // An owner and key name at most one live timer, so scheduling again replaces the earlier one.
    unschedule(t->owner, t->key);
    // A timer runs only when armedIn is below passes_: armed at 7 between frames, it can run in
    // pass 8; armed during pass 8, it waits for 9.
    t->armedIn = passes_;
    timers_.push_back(std::move(t));
}

void Scheduler::scheduleEveryFrame(const void* owner, const std::string& key, TimerFn fn) {
    auto t = std::make_unique<Timer>();
    t->owner = owner;
    t->key = key;
    t->fn = std::move(fn);
    t->everyFrame = true;
    add(std::move(t));
}

void Scheduler::scheduleInterval(const void* owner, const std::string& key, TimerFn fn,
                                 Micros interval, long repeats, Micros delay) {
    auto t = std::make_unique<Timer>();
    t->owner = owner;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max<Micros>(interval, 0);
    // A negative delay makes the first wait one interval long. Repeats count the calls after the
    // first, so 2 gives three calls.
    t->delay = delay < 0 ? t->interval : delay;
    t->repeatsLeft = repeats < 0 ? kRepeatForever : repeats;
    add(std::move(t));
}

void Scheduler::scheduleOnce(const void* owner, const std::string& key, TimerFn fn, Micros delay) {
    scheduleInterval(owner, key, std::move(fn), 0, 0, std::max<Micros>(delay, 0));
}

void Scheduler::scheduleEveryFrame(Node* node, const std::string& key, TimerFn fn) {
    // The cast picks the owner overload; without it this would call itself. add() appends last, so
    // back() is the new timer.
    scheduleEveryFrame(static_cast<const void*>(node), key, std::move(fn));
    timers_.back()->node = node;
}

void Scheduler::scheduleInterval(Node* node, const std::string& key, TimerFn fn, Micros interval,
                                 long repeats, Micros delay) {
    scheduleInterval(static_cast<const void*>(node), key, std::move(fn), interval, repeats, delay);
    timers_.back()->node = node;
}

void Scheduler::scheduleOnce(Node* node, const std::string& key, TimerFn fn, Micros delay) {
    scheduleOnce(static_cast<const void*>(node), key, std::move(fn), delay);
    timers_.back()->node = node;
}

void Scheduler::unschedule(const void* owner, const std::string& key) {
    assertMainThread("Scheduler::unschedule");
    for (auto& t : timers_) {
        if (!t->dead && t->owner == owner && t->key == key)
            t->dead = true;
    }
    compact();
}

void Scheduler::unscheduleAll(const void* owner) {
    assertMainThread("Scheduler::unscheduleAll");
    for (auto& t : timers_) {
        if (t->owner == owner)
            t->dead = true;
    }
    compact();
}

bool Scheduler::isScheduled(const void* owner, const std::string& key) const {
    for (auto& t : timers_) {
        // A timer making its last call is already dead, so its own callback gets false here.
        if (!t->dead && t->owner == owner && t->key == key)
            return true;
    }
    return false;
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return !t->dead; }));
}

void Scheduler::clear() {
    assertMainThread("Scheduler::clear");
    for (auto& t : timers_)
        t->dead = true;
    compact();
}

void Scheduler::compact() {
    // Timers are only erased outside a pass, so a running callback never loses its own storage.
    if (depth_ > 0)
        return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->dead; }),
                  timers_.end());
}

void Scheduler::beginFrame() {
    assertMainThread("Scheduler::beginFrame");
    ++passes_;
    frameBegun_ = true;
}

void Scheduler::update(Micros dt) {
    assertMainThread("Scheduler::update");
    // beginFrame() has already counted this frame if it was called; counting twice would let
    // timers added since then run too early.
    if (!frameBegun_)
        ++passes_;
    frameBegun_ = false;
    ++depth_;
    runPass(dt, true);
    runPass(dt, false);
    --depth_;
    compact();
}

void Scheduler::runPass(Micros dt, bool everyFrame) {
    float dtSeconds = static_cast<float>(microsToSeconds(dt));
    // Index loop: timers scheduled by callbacks are appended and wait for the next frame.
    for (size_t i = 0; i < timers_.size(); ++i) {
        // The vector may grow during a callback, but that moves only the unique_ptrs, so t stays
        // valid.
        Timer* t = timers_[i].get();
        if (t->dead || t->everyFrame != everyFrame || t->armedIn >= passes_)
            continue;
        // Skipped before any time is added, so a node's timers stand still while it is not
        // running.
        if (t->node && !t->node->isRunning())
            continue;
        auto keep = keepWithAncestors(t->node);
        if (t->everyFrame) {
            t->fn(dtSeconds);
            continue;
        }
        // A long frame is caught up in several calls: with delay 300, interval 100 and dt 450, it
        // fires at 300 and 100 and carries 50 over.
        t->elapsed += dt;
        while (!t->dead) {
            Micros due = t->fired ? t->interval : t->delay;
            if (t->elapsed < due)
                break;
            // A zero interval fires once per frame, not endlessly.
            t->elapsed = due == 0 ? 0 : t->elapsed - due;
            // The state is settled before the call, so the callback can unschedule or replace this
            // very timer; the loop then sees it dead and stops.
            t->fired = true;
            if (t->repeatsLeft == 0)
                t->dead = true;
            else if (t->repeatsLeft > 0)
                --t->repeatsLeft;
            t->fn(static_cast<float>(microsToSeconds(due == 0 ? dt : due)));
            if (due == 0)
                break;
        }
    }
}

} // namespace hostkit
