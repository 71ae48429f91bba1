#pragma once
// Scenes and layers. Both take the visible size as their content size and ignore their anchor
// for placement; a colour layer is a layer filled with one colour at some opacity.

#include "hostkit/scene/Node.h"

namespace hostkit {

// The root of a tree the director can run.
class Scene : public Node {
public:
    Scene();
    bool init() override;
};

class Layer : public Node {
public:
    Layer();
    bool init() override;
};

class ColorLayer : public Layer {
public:
    bool init() override; // transparent black, visible size
    bool init(const Color4& color);
    bool init(const Color4& color, float width, float height);
};

} // namespace hostkit
