/*
 * Makes the scene for an id and hands it to the director, directly or with the loading scene in
 * between, which leaves the wanted id stored for later.
 */
#include "CConfig/CCSceneList.h"

#include "Scene/GameScene.h"
#include "Scene/LoadScene.h"
#include "Scene/LoginScene.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"

CCSceneList::CCSceneList() : Singleton<CCSceneList>(this) {}

CCSceneList::~CCSceneList() = default;

void CCSceneList::witchScene(int id, bool viaLoading) {
    if (viaLoading) {
        setSceneId(id);
        id = SceneId_Loading;
    }
    // On null the first-switch state stays as it was, though an id stored for loading has already
    // changed.
    hostkit::Scene* scene = getNextScene(id);
    if (scene == nullptr)
        return;
    hostkit::Director& director = hostkit::Director::get();
    if (firstSwitch_) {
        firstSwitch_ = false;
        director.runFirstScene(scene);
    } else {
        director.switchScene(scene);
    }
}

hostkit::Scene* CCSceneList::getNextScene(int id) {
    hostkit::Scene* scene = nullptr;
    auto maker = makers_.find(id);
    // Registered makers are asked first, so they can also serve ids unknown here.
    if (maker != makers_.end()) {
        scene = maker->second();
    } else if (id == SceneId_Login) {
        scene = hostkit::create<LoginScene>();
    } else if (id == SceneId_Game3 || id == SceneId_Game) {
        scene = hostkit::create<GameScene>();
    } else if (id == SceneId_Loading) {
        scene = LoadScene::createScene();
    }
    // Tagged after making, so a scene from a registered maker gets the tag too.
    if (scene != nullptr && (id == SceneId_Game3 || id == SceneId_Game))
        scene->setTag(kGameSceneTag);
    return scene;
}

void CCSceneList::setSceneMaker(int id, SceneMaker maker) {
    if (maker)
        makers_[id] = std::move(maker);
    else
        makers_.erase(id);
}
