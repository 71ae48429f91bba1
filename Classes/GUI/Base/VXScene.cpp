#include "GUI/Base/VXScene.h"

#include "Basic/NKTFormat.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/sMap.h"
#include "DBConfig/DBConfig.h"
#include "GUI/XMessagebox.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/LayoutLoader.h"

#include <memory>

namespace VX {

const char* const VXScene::kPumpKey = "AnalogMessage";

void forgetDialogRootWithin(hostkit::Node* exiting) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    if (db == nullptr)
        return;
    for (hostkit::Node* node = db->getDialogRoot(); node != nullptr; node = node->parent()) {
        if (node == exiting) {
            db->setDialogRoot(nullptr);
            return;
        }
    }
}

VXScene::VXScene() = default;

VXScene::~VXScene() = default;

bool VXScene::init() {
    return hostkit::Scene::init();
}

void VXScene::onEnter() {
    hostkit::Scene::onEnter();
}

void VXScene::onEnterTransitionDidFinish() {
    if (Start())
        hostkit::Scene::onEnterTransitionDidFinish();
}

bool VXScene::Start() {
    scheduleEveryFrame(kPumpKey, [this](float dt) { AnalogMessage(dt); });
    if (!XMessagebox::getInstance()->initDialog("DialogLayer.csb")) {
        hostkit::messageBox(NKTFormat("LINE = %d: FILE = %s", __LINE__, __FILE__), "");
        return false;
    }
    return true;
}

void VXScene::onExit() {
    unschedule(kPumpKey);
    if (cAutoFun* handlers = Singleton<cAutoFun>::mSingleton)
        handlers->clear();
    XMessagebox::destroyInstance();
    forgetDialogRootWithin(this);
    hostkit::SpriteFrameCache::get().purge();
    hostkit::AnimationCache::get().purge();
    hostkit::purgeUiCaches();
    hostkit::Scene::onExit();
}

void VXScene::menuCloseCallback(hostkit::Ref*) {
    hostkit::Director::get().end();
}

void VXScene::setTimer(float) {}

void VXScene::listenHeat() {
    if (cAutoFun* handlers = Singleton<cAutoFun>::mSingleton)
        handlers->insert(99998, &VXScene::heartbeatEcho);
}

int VXScene::heartbeatEcho(sMap* packet) {
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config == nullptr || packet == nullptr)
        return -1;
    int messageId = LEVELS_NO_VALUE;
    int bodyType = LEVELS_NO_VALUE;
    std::string name;
    std::unique_ptr<def> record(config->getPack(packet, messageId, bodyType, name));
    if (messageId == 99998 && (record || bodyType == 0)) {
        config->addHeartbeatToken();
        return 1;
    }
    return -1;
}

void VXScene::checkHearteatFeedBack(float) {
    const int before = heartbeatCountdown_--;
    if (before > 1)
        return;
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config == nullptr)
        return;
    if (config->checkHeat()) {
        heartbeatCountdown_ = 40;
        return;
    }
    config->setDisconnected(false);
    config->setRequestedClose(true);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

void VXScene::onConnectionLost() {
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config->getCurrentGameSrv() != nullptr) {
        // A game server dropped: the hall then offers the way back to the room.
        config->setPingSuspended(true);
        return;
    }
    if (config->isSilentClose()) {
        config->setSilentClose(false);
    } else {
        hostkit::Settings::get().setBool("CloseSocket", true);
        hostkit::Settings::get().flush();
    }
    config->setRequestedClose(true);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

void VXScene::AnalogMessage(float) {
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config == nullptr)
        return;
    if (config->isDisconnected()) {
        config->setDisconnected(false);
        onConnectionLost();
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

bool VXScene::InAnalogMessage(int) {
    return true;
}

} // namespace VX
