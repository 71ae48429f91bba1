/*
 * Holds picture rectangles and frame sequences as reference-counted objects, with one process-wide
 * cache for each kind, keyed by name. The caches and animations own what they store through
 * RefPtr, while find() hands out a plain pointer or null. A frame dropped from the cache therefore
 * lives on while an animation or sprite still holds it.
 */
#include "hostkit/scene/SpriteFrame.h"

#include "hostkit/base/Log.h"
#include "hostkit/scene/Picture.h"

namespace hostkit {

bool SpriteFrame::init(const std::string& picture, const Rect& rect) {
    // A zero width or height passes; only negative sizes are refused, before any field changes.
    if (rect.size.width < 0 || rect.size.height < 0)
        return false;
    picture_ = picture;
    rect_ = rect;
    return true;
}

bool SpriteFrame::initStandIn(const std::string& sheet, const Size& size,
                              const std::string& label) {
    if (!init(sheet, Rect(0, 0, size.width, size.height)))
        return false;
    standIn_ = true;
    label_ = label;
    return true;
}

bool SpriteFrame::initFromPicture(const std::string& picture) {
    Picture* p = PictureCache::get().load(picture);
    if (!p)
        return false;
    picture_ = picture;
    rect_ = Rect(0, 0, static_cast<float>(p->width()), static_cast<float>(p->height()));
    return true;
}

SpriteFrameCache& SpriteFrameCache::get() {
    // Allocated once and not deleted, so the cache's destructor does not run at program exit and
    // release frames then.
    static SpriteFrameCache* c = new SpriteFrameCache;
    return *c;
}

void SpriteFrameCache::add(const std::string& name, SpriteFrame* frame, const std::string& sheet) {
    // Keeping null out lets find() use null for an unknown name and lets removeUnused()
    // dereference entries unchecked.
    if (!frame) {
        logText("SpriteFrameCache::add: null frame for " + name);
        return;
    }
    frames_[name] = Entry{RefPtr<SpriteFrame>(frame), sheet};
}

SpriteFrame* SpriteFrameCache::find(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame.get();
}

void SpriteFrameCache::remove(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSheet(const std::string& sheet) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second.sheet == sheet)
            it = frames_.erase(it);
        else
            ++it;
    }
}

bool SpriteFrameCache::hasSheet(const std::string& sheet) const {
    for (auto& [name, e] : frames_) {
        if (e.sheet == sheet)
            return true;
    }
    return false;
}

void SpriteFrameCache::removeUnused() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the cache's own reference; a frame also held by an animation has at
        // least 2 and stays.
        if (it->second.frame->referenceCount() == 1)
            it = frames_.erase(it);
        else
            ++it;
    }
}

void SpriteFrameCache::purge() {
    frames_.clear();
}

bool Animation::init() {
    return true;
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, double delayPerFrame, int loops) {
    // The whole list is checked before the first append, so a null in the middle leaves frames_,
    // delay and loops untouched.
    for (SpriteFrame* f : frames) {
        if (!f)
            return false;
    }
    for (SpriteFrame* f : frames)
        frames_.emplace_back(f);
    setDelayPerFrame(delayPerFrame);
    setLoops(loops);
    return true;
}

bool Animation::addPictureFrame(const std::string& picture) {
    SpriteFrame* f = new SpriteFrame();
    if (!f->initFromPicture(picture)) {
        delete f;
        return false;
    }
    frames_.emplace_back(f);
    f->release(); // the list holds it now
    return true;
}

void Animation::addFrame(SpriteFrame* frame) {
    if (frame)
        frames_.emplace_back(frame);
}

void Animation::setDelayPerFrame(double seconds) {
    // Zero and negative delays both become 0, so totalDuration() cannot go negative.
    delay_ = seconds > 0 ? secondsToMicros(seconds) : 0;
}

Micros Animation::totalDuration() const {
    // With a delay of 100000, 4 frames and 2 loops this gives 800000; an animation without frames
    // gives 0.
    return delay_ * static_cast<Micros>(frames_.size()) * loops_;
}

AnimationCache& AnimationCache::get() {
    static AnimationCache* c = new AnimationCache;
    return *c;
}

void AnimationCache::add(const std::string& name, Animation* animation) {
    if (!animation) {
        logText("AnimationCache::add: null animation for " + name);
        return;
    }
    animations_[name] = RefPtr<Animation>(animation);
}

Animation* AnimationCache::find(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::remove(const std::string& name) {
    animations_.erase(name);
}

void AnimationCache::purge() {
    animations_.clear();
}

} // namespace hostkit
