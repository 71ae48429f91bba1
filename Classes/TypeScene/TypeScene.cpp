/*
 * Runs a message pump for as long as the layer is on stage. It starts once the enter transition
 * has finished and stops in onExit, both under kPumpKey, so the two calls must keep using the same
 * key. Each tick goes through AnalogMessage, which passes results to InAnalogMessage, a hook for
 * subclasses.
 */
#include "TypeScene/TypeScene.h"

#include "GUI/Base/ScenePump.h"
#include "hostkit/scene/Director.h"

const char* const TypeScene::kPumpKey = "AnalogMessage";

hostkit::Scene* TypeScene::createScene() {
    hostkit::Scene* scene = hostkit::create<hostkit::Scene>();
    if (scene == nullptr)
        return nullptr;
    if (TypeScene* layer = hostkit::create<TypeScene>())
        scene->add(layer);
    return scene;
}

TypeScene::TypeScene() = default;

TypeScene::~TypeScene() = default;

bool TypeScene::init() {
    return hostkit::Layer::init();
}

void TypeScene::onEnter() {
    hostkit::Layer::onEnter();
}

void TypeScene::onEnterTransitionDidFinish() {
    // The base class is told only if the pump started.
    if (Start())
        hostkit::Layer::onEnterTransitionDidFinish();
}

bool TypeScene::Start() {
    return VX::startScenePump(
        this, kPumpKey, [this](float dt) { AnalogMessage(dt); }, __LINE__, __FILE__);
}

void TypeScene::onExit() {
    // Stops the pump before the base class leaves the stage.
    VX::exitScenePump(this, kPumpKey);
    hostkit::Layer::onExit();
}

void TypeScene::menuCloseCallback(hostkit::Ref*) {
    hostkit::Director::get().end();
}

void TypeScene::setTimer(float) {}

void TypeScene::AnalogMessage(float) {
    VX::pumpOneMessage([] { VX::backToLoginScene(); },
                       [this](int result) { return InAnalogMessage(result); });
}

bool TypeScene::InAnalogMessage(int) {
    return true;
}
