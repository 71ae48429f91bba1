#pragma once
// The base of the screen layers: a hook to register bus listeners and message handlers, bus
// listeners that go with the layer, a fading shade and a few layout helpers.

#include "GUI/EventArg.h"
#include "hostkit/scene/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {
class Sprite;
}

namespace VX {

class VXLayer : public hostkit::Layer {
public:
    VXLayer();
    ~VXLayer() override;

    // The engine layer's init; on success anchor (0.5, 0.5), then BindEvent.
    bool init() override;

    // Subclasses register their bus listeners and message handlers here.
    virtual void BindEvent();
    // Removes every listener this layer registered, in the order they were added.
    virtual void UnBindEvent();
    // One step of the fading shade, every frame while it fades.
    virtual void updateOpacity(float dt);
    // The key-released handler enableKeyboard routes keys to.
    virtual void onKeyReleased(int keyCode);

    // Registers on the bus and keeps the token for UnBindEvent.
    void AddEventListener(const std::string& name, EventListener listener);

    // A picture stretched over the visible area behind everything (z -1), named "BackGround".
    // Null, and nothing added, when the picture cannot be loaded.
    hostkit::Sprite* setBackGroundImage(const std::string& file, int opacity);
    // A black shade fading in from 0 to the opacity, 10 per frame.
    void startShade(int opacity);
    // The shade at the opacity at once.
    void quicklyShade(int opacity);
    void enableKeyboard();
    void releaseUnusedRes();
    void releaseGameRes(float dt);
    float getRealScaleX(float n) const;
    float getRealScaleY(float n) const;
    // Puts `node` in place of the layout's widget of that name (searched in its whole tree).
    bool switchToLayoutControl(hostkit::Node* layout, const std::string& widgetName,
                               hostkit::Node* node);

    hostkit::Node* getShade() const { return shade_; }
    std::uint8_t getShadeTarget() const { return shadeTarget_; }
    const std::vector<EventArg>& getEventTokens() const { return tokens_; }
    // The fade counter all layers share.
    static std::uint8_t shadeCounter();

private:
    hostkit::Node* makeShade();

    hostkit::Node* shade_ = nullptr;
    std::uint8_t shadeTarget_ = 0;
    std::vector<EventArg> tokens_;
};

class VXLayerColor : public hostkit::ColorLayer {
public:
    bool init() override;
};

class VXNode : public hostkit::Node {};

} // namespace VX
