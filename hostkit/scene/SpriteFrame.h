#pragma once
// Sprite frames (a named rectangle of a picture, with its size) and frame animations, with the
// caches the scenes fill and purge. Sprite sheets are loaded elsewhere (the UI's sheet reader)
// and add their frames here under the sheet's name, so they can be removed per sheet. A sheet
// without a picture gives stand-in frames: `picture` is then the sheet file, and drawing shows
// a labelled box of the frame's size instead of pixels.

#include "hostkit/base/Clock.h"
#include "hostkit/scene/Geometry.h"
#include "hostkit/scene/Ref.h"

#include <map>
#include <string>
#include <vector>

namespace hostkit {

class SpriteFrame : public Ref {
public:
    // A rectangle of the picture file `picture` (not checked for existence).
    bool init(const std::string& picture, const Rect& rect);
    // The whole picture; false when it cannot be loaded.
    bool initFromPicture(const std::string& picture);

    // A stand-in frame of a sheet without a picture, drawn as a box labelled `label`.
    bool initStandIn(const std::string& sheet, const Size& size, const std::string& label);

    const std::string& picture() const { return picture_; }
    // In the picture's pixels, origin at its top left.
    const Rect& rect() const { return rect_; }
    Size size() const { return rect_.size; }
    bool isStandIn() const { return standIn_; }
    const std::string& label() const { return label_; }

private:
    std::string picture_;
    Rect rect_;
    bool standIn_ = false;
    std::string label_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& get();
    // Replaces a frame of the same name. `sheet` names the sheet it came from ("" for none).
    void add(const std::string& name, SpriteFrame* frame, const std::string& sheet = "");
    SpriteFrame* find(const std::string& name) const;
    void remove(const std::string& name);
    void removeSheet(const std::string& sheet);
    bool hasSheet(const std::string& sheet) const;
    // Drops frames nothing but the cache uses.
    void removeUnused();
    void purge();
    size_t count() const { return frames_.size(); }

private:
    struct Entry {
        RefPtr<SpriteFrame> frame;
        std::string sheet;
    };
    std::map<std::string, Entry> frames_;
};

class Animation : public Ref {
public:
    bool init();
    // Null frames are refused (false).
    bool init(const std::vector<SpriteFrame*>& frames, double delayPerFrame, int loops = 1);
    // Appends the whole picture as a frame; false when it cannot be loaded.
    bool addPictureFrame(const std::string& picture);
    void addFrame(SpriteFrame* frame);
    void setDelayPerFrame(double seconds);
    void setLoops(int loops) { loops_ = loops < 1 ? 1 : loops; }

    const std::vector<RefPtr<SpriteFrame>>& frames() const { return frames_; }
    Micros delayPerFrame() const { return delay_; }
    int loops() const { return loops_; }
    Micros totalDuration() const;

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    Micros delay_ = 0;
    int loops_ = 1;
};

class AnimationCache {
public:
    static AnimationCache& get();
    void add(const std::string& name, Animation* animation);
    Animation* find(const std::string& name) const;
    void remove(const std::string& name);
    void purge();
    size_t count() const { return animations_.size(); }

private:
    std::map<std::string, RefPtr<Animation>> animations_;
};

} // namespace hostkit
