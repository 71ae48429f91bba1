#pragma once
// The drawing nodes: the clipping node, the progress indicator and the off-screen render
// texture. hostkit/render draws them.

#include "hostkit/scene/Node.h"
#include "hostkit/scene/Sprite.h"

#include <string>
#include <vector>

namespace hostkit {

// Shows its children only inside the stencil's shape. The stencil is held, not a child; it
// enters and exits with the clipping node.
class ClippingNode : public Node {
public:
    bool init() override;
    bool init(Node* stencil);
    Node* stencil() const { return stencil_.get(); }
    void setStencil(Node* stencil);
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    float alphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;

private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1.0f;
};

// A sprite shown in part: a radial sweep or a bar. Percentage 0..100 (clamped).
class ProgressNode : public Node {
public:
    enum class Kind { Radial, Bar };
    ProgressNode();
    // Content size of the sprite; false for a null sprite.
    bool init(Sprite* sprite);
    Sprite* sprite() const { return sprite_.get(); }
    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }
    float percentage() const { return percentage_; }
    void setPercentage(float percent);
    // Bar: where the bar starts (0..1 each way) and along which axes it grows.
    const Point& midpoint() const { return midpoint_; }
    void setMidpoint(const Point& p) { midpoint_ = p; }
    const Point& barChangeRate() const { return changeRate_; }
    void setBarChangeRate(const Point& rate) { changeRate_ = rate; }

private:
    RefPtr<Sprite> sprite_;
    Kind kind_ = Kind::Radial;
    float percentage_ = 0;
    Point midpoint_{0.5f, 0.5f};
    Point changeRate_{1, 1};
};

// An off-screen 8-bit RGBA target (straight alpha). Drawing a node renders it and its subtree
// over the pixels with the software renderer (hostkit/render/Renderer.h), the node placed by
// its own position, scale and rotation with the texture's bottom left as origin; a saved file
// holds what was drawn over the last clear.
class RenderTexture : public Node {
public:
    static constexpr int kMaxSide = 16384;
    // False for a size below 1 x 1 or above kMaxSide a side.
    bool init(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    void clear(const Color4& color);
    // Draws the node (and its subtree) into the target.
    void draw(Node* node);
    // The names of the nodes drawn, in order.
    const std::vector<std::string>& drawnNames() const { return drawn_; }
    // Rows top first, 4 bytes per pixel.
    const std::vector<unsigned char>& pixels() const { return pixels_; }
    // Saves a PNG of the pixels; a relative name lands in the writable folder. False, with a
    // log line, when it cannot be written.
    bool saveToFile(const std::string& name) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_;
    std::vector<std::string> drawn_;
};

} // namespace hostkit
