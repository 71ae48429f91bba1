#pragma once
// Timers, run by the director once per frame: first every per-frame timer, then the interval
// timers, each group in the order it was scheduled.
//
// A timer is known by its owner and its key; scheduling a key the owner already uses replaces
// that timer and restarts its time. A timer scheduled during frame n (anywhere in it, even before
// the timer step) or between frames n and n+1 first receives time in frame n+1, with that frame's
// whole delta.
// - Every frame: called once per frame with the frame's delta.
// - Interval: called once `delay` has passed, then every `interval`; when one frame spans several
//   intervals it is called once per interval passed. `repeats` counts the calls after the first
//   one: 0 is a one-shot, N gives N+1 calls, kRepeatForever never ends. A zero interval (or a
//   zero one-shot delay) means the next frame.
// A timer bound to a node runs only while that node is running (no time passes for it
// meanwhile), keeps the node and its ancestors alive while it is being called, and dies with the
// node's cleanup.
// Unscheduling or destroying anything from inside a callback is safe.
// Main thread only: scheduling, unscheduling and the frame's calls check it in debug builds.

#include "hostkit/base/Clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostkit {

class Node;

using TimerFn = std::function<void(float dt)>;
constexpr long kRepeatForever = -1;

class Scheduler {
public:
    // A timer of a free owner (any address), not bound to a node.
    void scheduleEveryFrame(const void* owner, const std::string& key, TimerFn fn);
    void scheduleInterval(const void* owner, const std::string& key, TimerFn fn, Micros interval,
                          long repeats = kRepeatForever, Micros delay = -1);
    void scheduleOnce(const void* owner, const std::string& key, TimerFn fn, Micros delay);
    // The same, bound to a node (owner = the node).
    void scheduleEveryFrame(Node* node, const std::string& key, TimerFn fn);
    void scheduleInterval(Node* node, const std::string& key, TimerFn fn, Micros interval,
                          long repeats = kRepeatForever, Micros delay = -1);
    void scheduleOnce(Node* node, const std::string& key, TimerFn fn, Micros delay);

    // Harmless when nothing is scheduled under the key.
    void unschedule(const void* owner, const std::string& key);
    void unscheduleAll(const void* owner);
    bool isScheduled(const void* owner, const std::string& key) const;
    size_t timerCount() const;
    // Drops every timer (test reset).
    void clear();

    // The director's frame: beginFrame() at its very start, so that what is scheduled before
    // the timer step belongs to this frame; then update(). update() alone counts as both.
    void beginFrame();
    void update(Micros dt);

private:
    struct Timer {
        const void* owner = nullptr;
        Node* node = nullptr;
        std::string key;
        TimerFn fn;
        bool everyFrame = false;
        Micros interval = 0;
        Micros delay = 0;
        long repeatsLeft = 0;
        Micros elapsed = 0;
        bool fired = false;
        unsigned long armedIn = 0; // the pass counter when scheduled
        bool dead = false;
    };
    void add(std::unique_ptr<Timer> t);
    void runPass(Micros dt, bool everyFrame);
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;
    unsigned long passes_ = 0;
    bool frameBegun_ = false;
    int depth_ = 0;
};

} // namespace hostkit
