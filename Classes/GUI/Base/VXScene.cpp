/*
 * Runs a scene's message traffic: once the enter transition ends, Start schedules a pump that
 * calls AnalogMessage each frame until onExit stops it. AnalogMessage hands the pump two
 * reactions, one to a lost connection and one to a handler's result. The connection state sits in
 * the shared CCConfig, which the heartbeat check and the loss reaction both update before they
 * leave for the login scene.
 */
#include "GUI/Base/VXScene.h"

#include "CConfig/CCConfig.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/sMap.h"
#include "Interface/RoomLogic.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"

#include <memory>

namespace VX {

const char* const VXScene::kPumpKey = "AnalogMessage";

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
    // The lambda calls the virtual AnalogMessage, so a derived scene's override is what runs. It
    // holds a bare pointer to this scene, so onExit has to stop the timer under the same key.
    return startScenePump(
        this, kPumpKey, [this](float dt) { AnalogMessage(dt); }, __LINE__, __FILE__);
}

void VXScene::onExit() {
    exitScenePump(this, kPumpKey);
    hostkit::Scene::onExit();
}

void VXScene::menuCloseCallback(hostkit::Ref*) {
    hostkit::Director::get().end();
}

void VXScene::setTimer(float) {}

void VXScene::listenHeat() {
    // The handler is static, so the registry keeps no pointer to this scene.
    if (cAutoFun* handlers = Singleton<cAutoFun>::mSingleton)
        handlers->insert(MSG_HEARTBEAT_ECHO, &VXScene::heartbeatEcho);
}

int VXScene::heartbeatEcho(sMap* packet) {
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config == nullptr || packet == nullptr)
        return -1;
    int messageId = LEVELS_NO_VALUE;
    int bodyType = LEVELS_NO_VALUE;
    std::string name;
    // Owns the unpacked record, so it is freed on both returns below. A packet of body type 0
    // passes without a record.
    std::unique_ptr<def> record(config->getPack(packet, messageId, bodyType, name));
    if (messageId == MSG_HEARTBEAT_ECHO && (record || bodyType == 0)) {
        config->addHeartbeatToken();
        return 1;
    }
    return -1;
}

void VXScene::checkHearteatFeedBack(float) {
    // The old value decides: from 120, the 120th call sees 1 and goes on to the check. After a
    // good check the count restarts at 40, so the next one comes 40 calls later.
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
    backToLoginScene();
}

void VXScene::onConnectionLost() {
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config->getCurrentGameSrv() != nullptr) {
        // A game server dropped: the hall then offers the way back to the room.
        config->setPingSuspended(true);
        RoomLogic::getSingletonPtr()->SetGameSrvConnect(false);
        ReturnToHall();
        return;
    }
    // The silent flag covers one drop and is cleared here; without it the drop is recorded in the
    // settings and flushed before the scene changes.
    if (config->isSilentClose()) {
        config->setSilentClose(false);
    } else {
        hostkit::Settings::get().setBool("CloseSocket", true);
        hostkit::Settings::get().flush();
    }
    config->setRequestedClose(true);
    backToLoginScene();
}

void VXScene::AnalogMessage(float) {
    pumpOneMessage([this] { onConnectionLost(); },
                   [this](int result) { return InAnalogMessage(result); });
}

bool VXScene::InAnalogMessage(int) {
    return true;
}

bool VXScene::ReturnToHall() {
    return false;
}

} // namespace VX
