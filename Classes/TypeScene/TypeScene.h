#pragma once
// The layer-based twin of VX::VXScene, base of the older room scene: the same pump without the
// game-server reaction (a dropped connection goes straight back to the login scene). Main thread.

#include "hostkit/scene/Scene.h"

class TypeScene : public hostkit::Layer {
public:
    static const char* const kPumpKey;

    // A scene holding one new TypeScene layer (none when the layer's init fails). Nothing
    // calls it.
    static hostkit::Scene* createScene();

    TypeScene();
    ~TypeScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    virtual bool Start();
    virtual void menuCloseCallback(hostkit::Ref* sender);
    virtual void setTimer(float dt);
    virtual void AnalogMessage(float dt);
    virtual bool InAnalogMessage(int result);
};
