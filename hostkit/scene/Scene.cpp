/*
 * Gives scenes and layers the director's visible size, first in the constructor and again in
 * init(), with a centred anchor that placement ignores.
 */
#include "hostkit/scene/Scene.h"

#include "hostkit/scene/Director.h"

namespace hostkit {

Scene::Scene() {
    setIgnoresAnchor(true);
    setAnchor({0.5f, 0.5f});
    setContentSize(Director::get().visibleSize());
}

bool Scene::init() {
    setContentSize(Director::get().visibleSize());
    return true;
}

Layer::Layer() {
    setIgnoresAnchor(true);
    setAnchor({0.5f, 0.5f});
    setContentSize(Director::get().visibleSize());
}

bool Layer::init() {
    setContentSize(Director::get().visibleSize());
    return true;
}

bool ColorLayer::init() {
    return init(Color4{0, 0, 0, 0});
}

bool ColorLayer::init(const Color4& color) {
    Size s = Director::get().visibleSize();
    return init(color, s.width, s.height);
}

bool ColorLayer::init(const Color4& color, float width, float height) {
    // The shorter init forms end up here. Layer::init() sets the visible size, so the requested
    // size has to be applied after it.
    if (!Layer::init())
        return false;
    setColor(Color3{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

} // namespace hostkit
