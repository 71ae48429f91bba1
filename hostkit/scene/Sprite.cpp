/*
 * Builds sprite nodes and keeps the picture name, frame name, frame reference and content size in
 * step with one another. Apart from the empty init(), the initialisers end in setPicture() or
 * setFrame(), which replace all four together. Pictures and named frames are looked up in the
 * shared caches.
 */
#include "hostkit/scene/Sprite.h"

#include "hostkit/base/Log.h"
#include "hostkit/scene/Picture.h"

namespace hostkit {

Sprite::Sprite() {
    setAnchor({0.5f, 0.5f});
}

Sprite* Sprite::fromPicture(const std::string& picture) {
    return create<Sprite>(picture);
}

Sprite* Sprite::fromFrame(SpriteFrame* frame) {
    return create<Sprite>(frame);
}

Sprite* Sprite::fromFrameName(const std::string& frameName) {
    // init(const std::string&) already takes a picture file, so a frame name needs its own
    // initialiser, called by hand here.
    Sprite* s = new Sprite();
    if (!s->initFromFrameName(frameName)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::makeEmpty() {
    return create<Sprite>();
}

bool Sprite::init() {
    picture_.clear();
    frameName_.clear();
    frame_.reset();
    setContentSize(Size());
    return true;
}

bool Sprite::init(const std::string& picture) {
    return setPicture(picture);
}

bool Sprite::init(SpriteFrame* frame) {
    if (!frame) {
        logText("Sprite: null sprite frame");
        return false;
    }
    setFrame(frame);
    return true;
}

bool Sprite::initFromFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::get().find(frameName);
    if (!frame) {
        logText("Sprite: no sprite frame named " + frameName);
        return false;
    }
    setFrame(frame);
    // Must follow setFrame(), which clears the name because a frame passed directly has none.
    frameName_ = frameName;
    return true;
}

bool Sprite::setPicture(const std::string& picture) {
    Picture* p = PictureCache::get().load(picture);
    if (!p)
        return false;
    picture_ = picture;
    frameName_.clear();
    frame_.reset();
    setContentSize(Size(static_cast<float>(p->width()), static_cast<float>(p->height())));
    return true;
}

void Sprite::setFrame(SpriteFrame* frame) {
    if (!frame)
        return;
    frame_ = frame;
    picture_ = frame->picture();
    frameName_.clear();
    setContentSize(frame->size());
}

} // namespace hostkit
