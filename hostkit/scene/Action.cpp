/*
 * Steps node changes over time and keeps the list of those running. A factory builds an
 * autoreleased action, ActionManager::add binds it to a node through start(), and
 * ActionManager::update calls advance() on it each frame. For simple actions advance() turns
 * elapsed time into progress and hands it to update(), which writes to the node; composites and
 * Timeline override advance() instead. The unused time that advance() returns lets a composite
 * pass a remainder on to its next part. Only start() clears stopped_, so it has to come before any
 * new run of a stopped action.
 */
#include "hostkit/scene/Action.h"

#include "hostkit/base/Log.h"
#include "hostkit/scene/Node.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace hostkit {

Action::~Action() = default;

void Action::start(Node* target) {
    target_ = target;
    elapsed_ = 0;
    done_ = false;
    stopped_ = false;
}

// Clamps the step to the time left and returns the rest. With duration 100000, 90000 elapsed and
// dt 16667, used is 10000, update() gets 1.0 and 6667 goes back.
Micros Action::advance(Micros dt) {
    if (done_ || stopped_)
        return dt;
    if (duration_ <= 0) {
        // Marked done before update(), because a called function may start this action again;
        // setting the flag afterwards would overwrite that fresh state.
        done_ = true;
        update(1.0f);
        return dt;
    }
    Micros used = std::min(dt, duration_ - elapsed_);
    elapsed_ += used;
    if (elapsed_ >= duration_)
        done_ = true;
    update(static_cast<float>(static_cast<double>(elapsed_) / static_cast<double>(duration_)));
    return dt - used;
}

void Action::stop() {
    stopped_ = true;
}

namespace {

template <class T, class... A>
Action* make(A&&... args) {
    T* action = new T(std::forward<A>(args)...);
    action->autorelease();
    return action;
}

float lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

// Takes the starting scale in start(), so inside a sequence it begins from what earlier parts
// left. The last step sets the target directly, since the interpolation can miss it by a rounding
// error.
class ScaleTo : public Action {
public:
    ScaleTo(Micros d, float sx, float sy) : Action(d), toX_(sx), toY_(sy) {}
    void start(Node* t) override {
        Action::start(t);
        fromX_ = t->scaleX();
        fromY_ = t->scaleY();
    }
    void update(float p) override {
        if (p >= 1.0f)
            target_->setScale(toX_, toY_);
        else
            target_->setScale(lerp(fromX_, toX_, p), lerp(fromY_, toY_, p));
    }

private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

// Serves moveTo and moveBy: from (10, 0) with delta (5, 0), the end is (5, 0) when absolute_ is
// set and (15, 0) otherwise.
class MoveBy : public Action {
public:
    MoveBy(Micros d, Point delta, bool absolute) : Action(d), delta_(delta), absolute_(absolute) {}
    void start(Node* t) override {
        Action::start(t);
        from_ = t->position();
        to_ = absolute_ ? delta_ : from_ + delta_;
    }
    void update(float p) override {
        if (p >= 1.0f)
            target_->setPosition(to_);
        else
            target_->setPosition(lerp(from_.x, to_.x, p), lerp(from_.y, to_.y, p));
    }

private:
    Point delta_;
    bool absolute_;
    Point from_, to_;
};

class RotateBy : public Action {
public:
    RotateBy(Micros d, float degrees) : Action(d), degrees_(degrees) {}
    void start(Node* t) override {
        Action::start(t);
        from_ = t->rotation();
    }
    void update(float p) override { target_->setRotation(from_ + degrees_ * p); }

private:
    float degrees_, from_ = 0;
};

class FadeTo : public Action {
public:
    FadeTo(Micros d, std::uint8_t to) : Action(d), to_(to) {}
    void start(Node* t) override {
        Action::start(t);
        from_ = t->opacity();
    }
    void update(float p) override {
        float v = lerp(static_cast<float>(from_), static_cast<float>(to_), p);
        // Both ends lie in 0..255, so the rounded value fits the byte. Halfway from 255 to 0, v is
        // 127.5 and becomes 128.
        target_->setOpacity(static_cast<std::uint8_t>(std::lround(v)));
    }

private:
    std::uint8_t to_, from_ = 255;
};

class Blink : public Action {
public:
    Blink(Micros d, int times) : Action(d), times_(std::max(times, 1)) {}
    void start(Node* t) override {
        Action::start(t);
        wasVisible_ = t->isVisible();
    }
    void update(float p) override {
        if (p >= 1.0f) {
            target_->setVisible(wasVisible_);
            return;
        }
        // Each slice shows the starting visibility first and the opposite in its second half. With
        // times_ 2 a slice is 0.5: p = 0.3 is past 0.25 and flips, p = 0.6 leaves m near 0.1 and
        // does not.
        float slice = 1.0f / static_cast<float>(times_);
        float m = std::fmod(p, slice);
        target_->setVisible(m > slice / 2 ? !wasVisible_ : wasVisible_);
    }
    void stop() override {
        // A blink cut short may be in its flipped half, so visibility is put back. This must
        // precede Action::stop(), which sets the flag tested here.
        if (target_ && !done_ && !stopped_)
            target_->setVisible(wasVisible_);
        Action::stop();
    }

private:
    int times_;
    bool wasVisible_ = true;
};

class Delay : public Action {
public:
    explicit Delay(Micros d) : Action(d) {}
};

class CallFunction : public Action {
public:
    explicit CallFunction(std::function<void()> fn) : Action(0), fn_(std::move(fn)) {}
    void update(float) override {
        if (fn_) {
            auto fn = fn_; // the call may drop this action
            fn();
        }
    }

private:
    std::function<void()> fn_;
};

class RemoveSelf : public Action {
public:
    RemoveSelf() : Action(0) {}
    // Removal can take away the parent's reference to the node, so this relies on the references
    // ActionManager::update holds during the step.
    void update(float) override { target_->removeFromParent(true); }
};

class SetVisible : public Action {
public:
    explicit SetVisible(bool v) : Action(0), visible_(v) {}
    void update(float) override { target_->setVisible(visible_); }

private:
    bool visible_;
};

class Place : public Action {
public:
    explicit Place(Point p) : Action(0), p_(p) {}
    void update(float) override { target_->setPosition(p_); }

private:
    Point p_;
};

// Holding references keeps the parts alive as long as their composite. With nulls left out here,
// the composites can dereference every part unchecked.
std::vector<RefPtr<Action>> keepParts(const std::vector<Action*>& parts, const char* what) {
    std::vector<RefPtr<Action>> kept;
    for (Action* a : parts) {
        if (a)
            kept.emplace_back(a);
        else
            logText(std::string(what) + ": null part skipped");
    }
    return kept;
}

// Starts each part only when its turn comes, so it reads the node's values as the previous part
// left them. An empty sequence is done at its first step and returns dt untouched.
class Sequence : public Action {
public:
    explicit Sequence(std::vector<RefPtr<Action>> parts) : Action(0), parts_(std::move(parts)) {
        for (auto& p : parts_)
            duration_ += p->duration();
    }
    void start(Node* t) override {
        Action::start(t);
        index_ = 0;
        partStarted_ = false;
    }
    Micros advance(Micros dt) override {
        if (done_ || stopped_)
            return dt;
        RefPtr<Action> self(this); // a part may stop and drop this sequence
        while (index_ < parts_.size()) {
            Action* part = parts_[index_].get();
            if (!partStarted_) {
                part->start(target_);
                partStarted_ = true;
            }
            // One part's remainder is the next part's step. With parts of 100000 and 50000 and dt
            // 120000, the first returns 20000 and the second advances by it in the same call.
            dt = part->advance(dt);
            if (stopped_)
                return 0;
            if (!part->isDone())
                return 0;
            ++index_;
            partStarted_ = false;
        }
        done_ = true;
        return dt;
    }
    // Only the part in progress needs stopping, which lets a blink restore its visibility; earlier
    // parts are done and later ones have not started.
    void stop() override {
        if (!done_ && !stopped_ && partStarted_ && index_ < parts_.size())
            parts_[index_]->stop();
        Action::stop();
    }

private:
    std::vector<RefPtr<Action>> parts_;
    size_t index_ = 0;
    bool partStarted_ = false;
};

class Spawn : public Action {
public:
    explicit Spawn(std::vector<RefPtr<Action>> parts) : Action(0), parts_(std::move(parts)) {
        for (auto& p : parts_)
            duration_ = std::max(duration_, p->duration());
    }
    void start(Node* t) override {
        Action::start(t);
        for (auto& p : parts_)
            p->start(t);
    }
    Micros advance(Micros dt) override {
        if (done_ || stopped_)
            return dt;
        RefPtr<Action> self(this);
        Micros left = dt;
        bool allDone = true;
        for (auto& p : parts_) {
            if (p->isDone())
                continue;
            // Each unfinished part gets the full dt, and the smallest remainder counts because the
            // spawn ends with its last part. Parts of 100000 and 60000 stepped by 150000 return
            // 50000 and 90000, so left is 50000.
            Micros rest = p->advance(dt);
            if (stopped_)
                return 0;
            if (p->isDone())
                left = std::min(left, rest);
            else
                allDone = false;
        }
        if (!allDone)
            return 0;
        done_ = true;
        return left;
    }
    void stop() override {
        if (!done_ && !stopped_) {
            for (auto& p : parts_) {
                if (!p->isDone())
                    p->stop();
            }
        }
        Action::stop();
    }

private:
    std::vector<RefPtr<Action>> parts_;
};

class RepeatForever : public Action {
public:
    explicit RepeatForever(Action* inner) : Action(inner->duration()), inner_(inner) {}
    void start(Node* t) override {
        Action::start(t);
        inner_->start(t);
    }
    Micros advance(Micros dt) override {
        if (stopped_)
            return dt;
        RefPtr<Action> self(this);
        // Leftover time flows into the next round: a round of 100000 stepped by 250000 runs twice
        // and enters the third with 50000. A round of length 0 uses no time, so without the early
        // return below this would loop forever.
        while (true) {
            dt = inner_->advance(dt);
            if (stopped_ || !inner_->isDone())
                return 0;
            inner_->start(target_);
            // An instant round runs once per frame.
            if (inner_->duration() == 0)
                return 0;
            // A round that ended exactly still begins the next one now.
            if (dt == 0) {
                // The zero step lets the new round apply its beginning, such as an instant part at
                // the head of a sequence.
                inner_->advance(0);
                return 0;
            }
        }
    }
    void stop() override {
        if (!stopped_)
            inner_->stop();
        Action::stop();
    }

private:
    RefPtr<Action> inner_;
};

class Animate : public Action {
public:
    explicit Animate(Animation* animation)
        : Action(animation->totalDuration()), animation_(animation) {}
    void start(Node* t) override {
        Action::start(t);
        sprite_ = dynamic_cast<Sprite*>(t);
        if (!sprite_)
            logText("animate: the target is not a sprite; nothing is shown");
        shown_ = -1;
    }
    void update(float p) override {
        size_t frames = animation_->frames().size();
        if (!sprite_ || frames == 0)
            return;
        // Frame k shows from k*delay on; loops repeat the list.
        size_t total = frames * static_cast<size_t>(std::max(animation_->loops(), 1));
        // With 4 frames and 2 loops, total is 8: p = 0.7 gives k = 5, index 1. At p = 1 k would be
        // 8, so it is held at 7 and the last frame stays.
        size_t k = static_cast<size_t>(p * static_cast<float>(total));
        if (k >= total)
            k = total - 1;
        int index = static_cast<int>(k % frames);
        if (index != shown_) {
            shown_ = index;
            sprite_->setFrame(animation_->frames()[static_cast<size_t>(index)].get());
        }
    }

private:
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    int shown_ = -1;
};

} // namespace

Action* scaleTo(double seconds, float scale) {
    return scaleTo(seconds, scale, scale);
}
Action* scaleTo(double seconds, float sx, float sy) {
    return make<ScaleTo>(secondsToMicros(seconds), sx, sy);
}
Action* moveTo(double seconds, const Point& to) {
    return make<MoveBy>(secondsToMicros(seconds), to, true);
}
Action* moveBy(double seconds, const Point& delta) {
    return make<MoveBy>(secondsToMicros(seconds), delta, false);
}
Action* rotateBy(double seconds, float degrees) {
    return make<RotateBy>(secondsToMicros(seconds), degrees);
}
Action* fadeIn(double seconds) {
    return fadeTo(seconds, 255);
}
Action* fadeOut(double seconds) {
    return fadeTo(seconds, 0);
}
Action* fadeTo(double seconds, std::uint8_t opacity) {
    return make<FadeTo>(secondsToMicros(seconds), opacity);
}
Action* blink(double seconds, int times) {
    return make<Blink>(secondsToMicros(seconds), times);
}
Action* delayFor(double seconds) {
    return make<Delay>(secondsToMicros(seconds));
}
Action* sequence(std::initializer_list<Action*> parts) {
    return sequence(std::vector<Action*>(parts));
}
Action* sequence(const std::vector<Action*>& parts) {
    return make<Sequence>(keepParts(parts, "sequence"));
}
Action* spawn(std::initializer_list<Action*> parts) {
    return spawn(std::vector<Action*>(parts));
}
Action* spawn(const std::vector<Action*>& parts) {
    return make<Spawn>(keepParts(parts, "spawn"));
}
Action* repeatForever(Action* inner) {
    if (!inner) {
        logText("repeatForever: null action");
        return nullptr;
    }
    return make<RepeatForever>(inner);
}
Action* callFunction(std::function<void()> fn) {
    return make<CallFunction>(std::move(fn));
}
Action* removeSelf() {
    return make<RemoveSelf>();
}
Action* hide() {
    return make<SetVisible>(false);
}
Action* show() {
    return make<SetVisible>(true);
}
Action* place(const Point& position) {
    return make<Place>(position);
}
Action* animate(Animation* animation) {
    if (!animation) {
        logText("animate: null animation");
        return nullptr;
    }
    return make<Animate>(animation);
}

// Timeline

Timeline::Timeline() : Action(0) {}

bool Timeline::init(int frameCount) {
    if (frameCount < 0)
        return false;
    frameCount_ = frameCount;
    end_ = frameCount;
    return true;
}

// Leaves stopped_ as it is, so a stopped timeline moves again only after start() too. The duration
// is rounded up: one frame gives (1000000 + 59) / 60 = 16667.
void Timeline::play(int startFrame, int endFrame, bool loop) {
    start_ = std::max(startFrame, 0);
    end_ = std::max(endFrame, start_);
    loop_ = loop;
    current_ = start_;
    elapsed_ = 0;
    done_ = false;
    running_ = true;
    duration_ =
        (static_cast<Micros>(end_ - start_) * kMicrosPerSecond + kFrameRate - 1) / kFrameRate;
}

bool Timeline::isPlaying() const {
    return running_ && !done_ && !stopped_;
}

void Timeline::start(Node* target) {
    Micros keepElapsed = elapsed_;
    bool keepRunning = running_;
    Action::start(target);
    // Playing before running keeps the chosen range; start only binds the target.
    elapsed_ = keepElapsed;
    running_ = keepRunning;
}

Micros Timeline::advance(Micros dt) {
    // A timeline still waiting for play() swallows its time, while a finished one hands dt on.
    if (done_ || stopped_ || !running_)
        return done_ ? dt : 0;
    // Comparing elapsed * 60 with frames * 1000000 keeps the arithmetic in whole numbers. For
    // frames 10 to 40 the span is 30000000; 250000 elapsed scales to 15000000, which is frame 25.
    // At 510000 a single run ends with 10000 left over.
    Micros span = static_cast<Micros>(end_ - start_) * kMicrosPerSecond; // in 1/60 µs units
    elapsed_ += dt;
    Micros scaled = elapsed_ * kFrameRate;
    if (!loop_ && scaled >= span) {
        current_ = end_;
        done_ = true;
        return (scaled - span) / kFrameRate;
    }
    // Reached only when looping, as an empty single run ended above; it keeps the modulo below
    // from dividing by zero.
    if (span == 0) {
        current_ = start_;
        return 0;
    }
    if (loop_)
        scaled %= span;
    current_ = start_ + static_cast<int>(scaled / kMicrosPerSecond);
    return 0;
}

// ActionManager

void ActionManager::add(Action* action, Node* target) {
    if (!action || !target) {
        logText("Node::run: null action or node ignored");
        return;
    }
    for (auto& e : entries_) {
        if (!e->dead && e->action.get() == action) {
            logText("Node::run: the action is already running; ignored");
            return;
        }
    }
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->action = action;
    // The stamp delays the first step: an action added during pass 7 is skipped by that pass's
    // update(), since 7 >= 7, and steps in pass 8.
    e->addedIn = passes_;
    action->start(target);
    entries_.push_back(std::move(e));
}

void ActionManager::remove(Action* action) {
    for (auto& e : entries_) {
        if (!e->dead && e->action.get() == action) {
            e->dead = true;
            // The local reference holds the action through stop(), even if its entry is erased
            // meanwhile.
            RefPtr<Action> keep = e->action;
            keep->stop();
        }
    }
    compact();
}

void ActionManager::removeAllFor(const Node* target) {
    // Collected first and stopped afterwards, so no stop() runs while entries_ is being walked.
    std::vector<RefPtr<Action>> stopped;
    for (auto& e : entries_) {
        if (!e->dead && e->target == target) {
            e->dead = true;
            stopped.push_back(e->action);
        }
    }
    for (auto& a : stopped)
        a->stop();
    compact();
}

size_t ActionManager::countFor(const Node* target) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](auto& e) {
        return !e->dead && e->target == target;
    }));
}

size_t ActionManager::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; }));
}

// Drops the entries without calling stop(), so an interrupted blink does not restore its
// visibility here.
void ActionManager::clear() {
    for (auto& e : entries_)
        e->dead = true;
    compact();
}

void ActionManager::compact() {
    // During update() an erase would shift the indices and free the entry being stepped. Dead
    // entries therefore wait until the outermost update() has lowered depth_ to 0.
    if (depth_ > 0)
        return;
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->dead; }),
        entries_.end());
}

void ActionManager::beginFrame() {
    ++passes_;
    frameBegun_ = true;
}

void ActionManager::update(Micros dt) {
    if (!frameBegun_)
        ++passes_;
    frameBegun_ = false;
    ++depth_;
    // Steps may append entries, so the size is read anew each turn and an index is used; the Entry
    // pointer survives a reallocation because the vector holds unique_ptrs.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i].get();
        if (e->dead || e->addedIn >= passes_ || !e->target->isRunning())
            continue;
        auto keepNodes = keepWithAncestors(e->target);
        RefPtr<Action> keepAction(e->action);
        keepAction->advance(dt);
        if (keepAction->isDone() && !e->dead)
            e->dead = true;
    }
    --depth_;
    compact();
}

} // namespace hostkit
