#pragma once
// Actions: changes of a node over time, stepped by the director once per frame after the timers.
//
// Timing is integer microseconds. An action run during frame n (by a posted function, a timer or
// another action) or between frames n and n+1 takes its first step in frame n+1 with that frame's
// whole delta; an instant action at the head of a sequence runs then.
// Time left over when a part of a sequence ends goes on to the next part in the same frame, so
// parts add up exactly and "scale for 0.1 s, then remove" removes in the first frame at or after
// 0.1 s. Actions advance only while their node runs, keep the node and its ancestors alive while
// they step, and stop with the node's cleanup. Stopping actions (any, all, the one stepping) or
// running new ones from inside an action is safe: a stopped action never continues, a new one
// starts fresh.
//
// The factory functions answer autoreleased actions (the create idiom); run them with
// Node::run. An action runs on one node at a time; once stopped or done it may be run again.

#include "hostkit/base/Clock.h"
#include "hostkit/scene/Geometry.h"
#include "hostkit/scene/Ref.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace hostkit {

class Node;
class Animation;

class Action : public Ref {
public:
    ~Action() override;
    // 0 for instant actions; for endless ones, the length of one round.
    Micros duration() const { return duration_; }
    Node* target() const { return target_; }

    // (Re)starts on `target`, taking the target's current values as the starting point.
    virtual void start(Node* target);
    // Steps by dt; answers the part of dt left unused because the action finished.
    virtual Micros advance(Micros dt);
    bool isDone() const { return done_; }
    virtual void stop();
    bool isStopped() const { return stopped_; }

protected:
    explicit Action(Micros duration) : duration_(duration) {}
    // progress 0..1 of the duration (1 for instant actions).
    virtual void update(float progress) {}
    Micros elapsed() const { return elapsed_; }

    Micros duration_ = 0;
    Node* target_ = nullptr;
    Micros elapsed_ = 0;
    bool done_ = false;
    bool stopped_ = false;
};

Action* scaleTo(double seconds, float scale);
Action* scaleTo(double seconds, float scaleX, float scaleY);
Action* moveTo(double seconds, const Point& to);
Action* moveBy(double seconds, const Point& delta);
Action* rotateBy(double seconds, float degrees);
// Fades set absolute opacity: from the current value to 255, 0 or the given value.
Action* fadeIn(double seconds);
Action* fadeOut(double seconds);
Action* fadeTo(double seconds, std::uint8_t opacity);
// Toggles visibility `times` times over the duration; ends with the visibility it started with.
Action* blink(double seconds, int times);
Action* delayFor(double seconds);
// Null entries are skipped with a log line.
Action* sequence(std::initializer_list<Action*> parts);
Action* sequence(const std::vector<Action*>& parts);
// All parts at once; lasts as long as its longest part.
Action* spawn(std::initializer_list<Action*> parts);
Action* spawn(const std::vector<Action*>& parts);
// Never done; an instant inner action runs once per frame.
Action* repeatForever(Action* inner);
Action* callFunction(std::function<void()> fn);
// Removes the node from its parent with cleanup; the node dies after the step returns.
Action* removeSelf();
Action* hide();
Action* show();
Action* place(const Point& position);
// Shows each frame of the animation on a sprite target in turn, for its delay per frame.
Action* animate(Animation* animation);

// Plays a layout's timeline on the layout's root at 60 frames a second: frames start..end once,
// or looping. The caller keeps it (retain) and may play it again after stopping it.
class Timeline : public Action {
public:
    static constexpr int kFrameRate = 60;
    Timeline();
    bool init(int frameCount);

    // Sets the range and restarts from `startFrame`; run it on the root (before or after).
    void play(int startFrame, int endFrame, bool loop);
    int frameCount() const { return frameCount_; }
    int currentFrame() const { return current_; }
    bool isLooping() const { return loop_; }
    bool isPlaying() const;

    void start(Node* target) override;
    Micros advance(Micros dt) override;

private:
    int frameCount_ = 0;
    int start_ = 0;
    int end_ = 0;
    int current_ = 0;
    bool loop_ = false;
    bool running_ = false;
};

class ActionManager {
public:
    void add(Action* action, Node* target);
    // Harmless for an action that does not run.
    void remove(Action* action);
    void removeAllFor(const Node* target);
    size_t countFor(const Node* target) const;
    size_t count() const;
    void clear();
    // The director's frame: beginFrame() at its very start, then update() after the timers.
    // update() alone counts as both.
    void beginFrame();
    void update(Micros dt);

private:
    struct Entry {
        Node* target = nullptr;
        RefPtr<Action> action;
        unsigned long addedIn = 0;
        bool dead = false;
    };
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    unsigned long passes_ = 0;
    bool frameBegun_ = false;
    int depth_ = 0;
};

} // namespace hostkit
