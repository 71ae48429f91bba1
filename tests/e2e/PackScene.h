#pragma once
// The scene the e2e tests put behind the login and game ids: like the game's own scenes it
// makes itself the dialog root node before the base's start builds the message box. Also the
// start of the tests that run from the pack's login scene.

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/Singleton.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXScene.h"
#include "support/FrameDriver.h"

#include <gtest/gtest.h>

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

// The pack's scripts and configuration, and the login id's PackScene entered and started.
inline void startAtThePackLogin(hktest::FrameDriver& driver, CCSceneList& scenes, CCConfig& config,
                                DBConfig& db) {
    ASSERT_TRUE(db.LoadAutoSpript("Script/DBConfigAuto.txt", false));
    ASSERT_EQ(config.setConfig(db.getAutoSpript("Config")), 1);
    usePackScenes(scenes);
    scenes.witchScene(CCSceneList::SceneId_Login, false);
    driver.step();
    ASSERT_NE(driver.scene(), nullptr);
}

} // namespace e2etest
