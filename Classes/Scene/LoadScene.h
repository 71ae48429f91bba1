#pragma once
// The loading scene: shows "LoadScene.csb" for half a second, then switches to the scene id the
// scene list stored for it. Only scene id -1 makes it, and nothing asks for -1. Main thread.

#include "hostkit/scene/Scene.h"

class LoadScene : public hostkit::Layer {
public:
    static constexpr const char* kTimerKey = "LoadScene.setTimer";

    // A plain scene holding one new LoadScene (none when the layer's init fails).
    static hostkit::Scene* createScene();

    void onEnterTransitionDidFinish() override;
    // Drops every message handler and purges the caches, like the other scenes.
    void onExit() override;
    // Loads the layout and arms the 0.5 s timer.
    virtual void Statr();
    // The first tick: the stored scene.
    virtual void setTimer(float dt);
    // Ends the application.
    virtual void menuCloseCallback(hostkit::Ref* sender);
};
