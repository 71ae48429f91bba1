#include "TypeScene/TypeScene.h"

#include "Basic/NKTFormat.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/sMap.h"
#include "GUI/Base/VXScene.h"
#include "GUI/XMessagebox.h"
#include "hostkit/base/Log.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/LayoutLoader.h"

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
    if (Start())
        hostkit::Layer::onEnterTransitionDidFinish();
}

bool TypeScene::Start() {
    scheduleEveryFrame(kPumpKey, [this](float dt) { AnalogMessage(dt); });
    if (!XMessagebox::getInstance()->initDialog("DialogLayer.csb")) {
        hostkit::messageBox(NKTFormat("LINE = %d: FILE = %s", __LINE__, __FILE__), "");
        return false;
    }
    return true;
}

void TypeScene::onExit() {
    unschedule(kPumpKey);
    if (cAutoFun* handlers = Singleton<cAutoFun>::mSingleton)
        handlers->clear();
    XMessagebox::destroyInstance();
    VX::forgetDialogRootWithin(this);
    hostkit::SpriteFrameCache::get().purge();
    hostkit::AnimationCache::get().purge();
    hostkit::purgeUiCaches();
    hostkit::Layer::onExit();
}

void TypeScene::menuCloseCallback(hostkit::Ref*) {
    hostkit::Director::get().end();
}

void TypeScene::setTimer(float) {}

void TypeScene::AnalogMessage(float) {
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config == nullptr)
        return;
    if (config->isDisconnected()) {
        config->setDisconnected(false);
        if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
            scenes->witchScene(CCSceneList::SceneId_Login, false);
        return;
    }
    sMap* packet = config->getContainer();
    if (packet == nullptr)
        return;
    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    const int result = handlers ? handlers->exec(packet->messageId(), packet) : 0;
    if (InAnalogMessage(result))
        delete packet;
}

bool TypeScene::InAnalogMessage(int) {
    return true;
}
