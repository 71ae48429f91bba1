/*
 * Keeps the state of three nodes: one that clips by a stencil, one that shows part of a sprite,
 * and one that owns a pixel buffer. The stencil is no child, so Node's walk over the children
 * misses it and each life-cycle override passes the call on by hand. A render texture needs a
 * successful init before use, which sizes the buffer that clear, draw and saveToFile share.
 * Drawing itself is left to Renderer.
 */
#include "hostkit/scene/DrawNodes.h"

#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/render/Renderer.h"
#include "hostkit/scene/Picture.h"

#include <algorithm>

namespace hostkit {

bool ClippingNode::init() {
    return true;
}

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    // The old stencil has to exit here, since after the assignment nothing in this node reaches
    // it.
    if (stencil_ && stencil_->isRunning())
        stencil_->onExit();
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        // This node's own enter calls are already past, so a stencil set now is given both at
        // once.
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // A child's callback inside Node::onEnter may have set a stencil, which setStencil then
    // entered already because running is set by that time.
    if (stencil_ && !stencil_->isRunning())
        stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_ && stencil_->isRunning())
        stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning())
        stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_)
        stencil_->cleanup();
    Node::cleanup();
}

ProgressNode::ProgressNode() {
    setAnchor({0.5f, 0.5f});
}

bool ProgressNode::init(Sprite* sprite) {
    if (!sprite) {
        logText("ProgressNode: null sprite");
        return false;
    }
    sprite_ = sprite;
    setContentSize(sprite->contentSize());
    return true;
}

void ProgressNode::setPercentage(float percent) {
    // 130 is stored as 100 and -5 as 0.
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

bool RenderTexture::init(int width, int height) {
    if (width < 1 || height < 1) {
        logText("RenderTexture: the size must be at least 1 x 1");
        return false;
    }
    // As large as a picture can be; past that the pixels alone would take gigabytes.
    if (width > kMaxSide || height > kMaxSide) {
        logText("RenderTexture: " + std::to_string(width) + " x " + std::to_string(height) +
                " is larger than " + std::to_string(kMaxSide) + " a side");
        return false;
    }
    width_ = width;
    height_ = height;
    // Four bytes a pixel, so 2 x 3 takes 24 bytes. The zeros make a new target fully transparent.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

void RenderTexture::clear(const Color4& color) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = color.r;
        pixels_[i + 1] = color.g;
        pixels_[i + 2] = color.b;
        pixels_[i + 3] = color.a;
    }
}

void RenderTexture::draw(Node* node) {
    if (!node)
        return;
    // The list grows with each draw, and neither clear nor init empties it.
    drawn_.push_back(node->name());
    Renderer::draw(node, pixels_.data(), width_, height_, Affine());
}

bool RenderTexture::saveToFile(const std::string& name) const {
    std::string error;
    std::vector<unsigned char> png = encodePng(width_, height_, pixels_.data(), &error);
    if (png.empty()) {
        logText("RenderTexture: " + name + " not saved: " + error);
        return false;
    }
    if (!Files::get().writeWhole(name, png.data(), png.size())) {
        logText("RenderTexture: cannot write " + name);
        return false;
    }
    return true;
}

} // namespace hostkit
