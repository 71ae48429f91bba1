/*
 * Builds the hall screen: createScene wraps the layer in a scene, and Start loads the home layout,
 * makes it the dialog root, prepares the message box and adds the hall layer. Start takes these
 * steps in order and stops at the first failure with the internal-fault box, reaching the base
 * class's Start only when all have succeeded. InAnalogMessage leads back to the login scene.
 */
#include "RoomScene/RoomScene.h"

#include "CConfig/CCSceneList.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "GUI/XMessagebox.h"
#include "RoomScene/GameStartDialog.h"
#include "Scene/HallLayer.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Widget.h"

hostkit::Scene* RoomScene::createScene() {
    hostkit::Scene* scene = hostkit::create<hostkit::Scene>();
    if (scene == nullptr)
        return nullptr;
    // A layer that cannot be created leaves the scene empty; null is answered only when the scene
    // itself is missing.
    if (RoomScene* layer = hostkit::create<RoomScene>())
        scene->add(layer);
    return scene;
}

RoomScene::RoomScene() = default;

RoomScene::~RoomScene() = default;

bool RoomScene::init() {
    if (!TypeScene::init())
        return false;
    hall_ = nullptr;
    return true;
}

void RoomScene::onEnter() {
    TypeScene::onEnter();
}

void RoomScene::onExit() {
    TypeScene::onExit();
}

bool RoomScene::Start() {
    root_ = hostkit::LayoutLoader::load("Home.csb");
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    if (root_ == nullptr || db == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    db->setDialogRoot(root_);
    add(root_);
    if (!initDialog() || !initDesk() || !initWindow()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return TypeScene::Start();
}

bool RoomScene::initDialog() {
    return XMessagebox::getInstance()->initDialog("DialogLayer.csb");
}

bool RoomScene::initDesk() {
    return true;
}

// Can be called again: a hall that exists is made visible instead of a second one being added.
bool RoomScene::initWindow() {
    if (hall_ != nullptr) {
        hall_->setVisible(true);
        return true;
    }
    hall_ = hostkit::create<HallLayer>();
    if (hall_ == nullptr)
        return false;
    add(hall_, 0, kHallTag);
    return true;
}

bool RoomScene::initButton() {
    hostkit::Node* holder = root_ ? root_->childByTag(5) : nullptr;
    auto* create = holder ? dynamic_cast<hostkit::Widget*>(holder->childByTag(1)) : nullptr;
    auto* join = holder ? dynamic_cast<hostkit::Widget*>(holder->childByTag(2)) : nullptr;
    if (create == nullptr || join == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    // dialog_ is tested at the touch, not here, so the buttons can be wired before there is a
    // dialog.
    create->setTouchHandler([this](hostkit::Ref*, hostkit::TouchPhase phase) {
        if (phase == hostkit::TouchPhase::Ended && dialog_ != nullptr)
            dialog_->OpenWindow(GameStartDialogWindowCreate);
    });
    join->setTouchHandler([this](hostkit::Ref*, hostkit::TouchPhase phase) {
        if (phase == hostkit::TouchPhase::Ended && dialog_ != nullptr)
            dialog_->OpenWindow(GameStartDialogWindowJoin);
    });
    return true;
}

// Only -1 leads to the login scene. The answer is true in either case, even with no scene list to
// switch with.
bool RoomScene::InAnalogMessage(int result) {
    if (result == -1) {
        if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
            scenes->witchScene(CCSceneList::SceneId_Login, false);
    }
    return true;
}

void RoomScene::menuCloseCallback(hostkit::Ref*) {
    hostkit::Director::get().end();
}
