#pragma once
// A picture on screen: from a picture file, from a sprite frame, or empty (given a picture
// later). Its content size is the picture's or the frame's size; anchor at the centre.

#include "hostkit/scene/Node.h"
#include "hostkit/scene/SpriteFrame.h"

#include <string>

namespace hostkit {

class Sprite : public Node {
public:
    Sprite();

    // Create-idiom shortcuts: null when the picture or frame cannot be found.
    static Sprite* fromPicture(const std::string& picture);
    static Sprite* fromFrame(SpriteFrame* frame);
    static Sprite* fromFrameName(const std::string& frameName);
    static Sprite* makeEmpty();

    bool init() override; // empty
    bool init(const std::string& picture);
    bool init(SpriteFrame* frame);
    bool initFromFrameName(const std::string& frameName);

    // Shows another picture file (false, nothing changed, when it cannot be loaded).
    bool setPicture(const std::string& picture);
    void setFrame(SpriteFrame* frame);
    // The picture file shown ("" for an empty sprite) and the frame name it came from, if any.
    const std::string& pictureName() const { return picture_; }
    const std::string& frameName() const { return frameName_; }
    SpriteFrame* frame() const { return frame_.get(); }

private:
    std::string picture_;
    std::string frameName_;
    RefPtr<SpriteFrame> frame_;
};

} // namespace hostkit
