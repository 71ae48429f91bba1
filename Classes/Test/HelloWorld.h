#pragma once
// The engine's template scene: one layer showing "MainScene.csb". Nothing in the game creates it.

#include "hostkit/scene/Scene.h"

class HelloWorld : public hostkit::Layer {
public:
    // A new scene holding one HelloWorld layer (none when its init fails).
    static hostkit::Scene* createScene();

    bool init() override;
};
