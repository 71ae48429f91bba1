#pragma once
// The scene the e2e tests put behind the login and game ids: like the game's own scenes it
// makes itself the dialog root node before the base's start builds the message box.

#include "CConfig/CCSceneList.h"
#include "CConfig/Singleton.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXScene.h"

namespace e2etest {

class PackScene : public VX::VXScene {
public:
    bool Start() override {
        Singleton<DBConfig>::mSingleton->setDialogRoot(this);
        return VX::VXScene::Start();
    }
};

// Puts a PackScene behind the login and the game ids of the scene list.
inline void usePackScenes(CCSceneList& scenes) {
    scenes.setSceneMaker(CCSceneList::SceneId_Login, [] { return hostkit::create<PackScene>(); });
    scenes.setSceneMaker(CCSceneList::SceneId_Game, [] { return hostkit::create<PackScene>(); });
}

} // namespace e2etest
