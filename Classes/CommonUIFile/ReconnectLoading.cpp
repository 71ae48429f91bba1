#include "CommonUIFile/ReconnectLoading.h"

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "GUI/InternalFault.h"
#include "Interface/RoomLogic.h"
#include "hostkit/scene/Action.h"
#include "hostkit/ui/LayoutLoader.h"

ReconnectLoading::ReconnectLoading() = default;

ReconnectLoading::~ReconnectLoading() = default;

ReconnectLoading* ReconnectLoading::create(hostkit::Node* parent) {
    return hostkit::create<ReconnectLoading>(parent);
}

bool ReconnectLoading::init(hostkit::Node* parent) {
    if (!VX::VXLayer::init())
        return false;
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    if (root == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    panel_ = root->findByName("base");
    if (parent != nullptr && parent->childByName(kName) == nullptr)
        parent->add(this, kZOrder, kName);
    return true;
}

void ReconnectLoading::BindEvent() {
    VX::VXLayer::BindEvent();
    AddEventListener("RECONNECT_SUCCESS_EVENT",
                     [this](hostkit::Value value) { setReconnectParm(value); });
}

int ReconnectLoading::remove(hostkit::Node* parent) {
    if (parent == nullptr)
        return 0;
    if (auto* overlay = dynamic_cast<ReconnectLoading*>(parent->childByName(kName)))
        overlay->autoRun(0.5f);
    return 1;
}

void ReconnectLoading::removeOverlay() {
    if (parent() != nullptr)
        removeFromParent();
}

void ReconnectLoading::autoRun(float seconds) {
    if (panel_ == nullptr) {
        removeOverlay();
        return;
    }
    panel_->stopAllActions();
    panel_->run(hostkit::sequence(
        {hostkit::fadeOut(seconds), hostkit::callFunction([this] { removeOverlay(); })}));
}

void ReconnectLoading::setReconnectParm(const hostkit::Value& value) {
    success_ = value.asBool();
}

void ReconnectLoading::autoRemove(float seconds) {
    if (panel_ == nullptr) {
        removeOverlay();
        return;
    }
    panel_->run(hostkit::sequence({hostkit::delayFor(seconds), hostkit::callFunction([] {
                                       CCConfig* c = Singleton<CCConfig>::mSingleton;
                                       RoomLogic* logic = RoomLogic::getSingletonPtr();
                                       if (c != nullptr)
                                           c->clear();
                                       logic->SetGameSrvConnect(false);
                                       logic->clearMode();
                                       if (c != nullptr) {
                                           c->setCurrentGameSrv(nullptr);
                                           c->setRequestedClose(true);
                                       }
                                       if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
                                           scenes->witchScene(CCSceneList::SceneId_Login, false);
                                       if (c != nullptr)
                                           c->setReconnectFailed(true);
                                   })}));
}
