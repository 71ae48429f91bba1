/*
 * Shows the loading layout and then hands over to the scene whose id the scene list holds. The
 * layout loads only once the enter transition has finished, and the timer is armed after the
 * layout is in place. The timer's first tick makes the switch.
 */
#include "Scene/LoadScene.h"

#include "CConfig/CCSceneList.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/ScenePump.h"
#include "GUI/InternalFault.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/LayoutLoader.h"

hostkit::Scene* LoadScene::createScene() {
    hostkit::Scene* scene = hostkit::create<hostkit::Scene>();
    if (scene == nullptr)
        return nullptr;
    if (LoadScene* layer = hostkit::create<LoadScene>())
        scene->add(layer);
    return scene;
}

void LoadScene::onEnterTransitionDidFinish() {
    hostkit::Layer::onEnterTransitionDidFinish();
    Statr();
}

void LoadScene::Statr() {
    hostkit::Node* root = hostkit::LayoutLoader::load("LoadScene.csb");
    if (root == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return;
    }
    Singleton<DBConfig>::mSingleton->setDialogRoot(root);
    add(root);
    scheduleEvery(
        kTimerKey, [this](float dt) { setTimer(dt); }, 0.5);
}

void LoadScene::setTimer(float) {
    // The timer repeats every 0.5 s, so the first tick cancels it; otherwise a later tick could
    // ask for the switch again.
    unschedule(kTimerKey);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(scenes->getSceneId(), false);
}

void LoadScene::onExit() {
    VX::exitScenePump(this, kTimerKey);
    hostkit::Layer::onExit();
}

void LoadScene::menuCloseCallback(hostkit::Ref*) {
    hostkit::Director::get().end();
}
