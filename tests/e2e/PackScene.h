#pragma once
// The scene the e2e tests put behind the login and game ids: like the game's own scenes it
// makes itself the dialog root node before the base's start builds the message box.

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

} // namespace e2etest
