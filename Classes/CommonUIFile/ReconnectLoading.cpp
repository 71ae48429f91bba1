/*
 * Shows an overlay during a reconnect and holds the steps for retrying or abandoning it. init
 * hangs the overlay on its parent under a fixed name, by which remove finds it again. The timed
 * steps run as actions on panel_, so they depend on the layout having a "base" node; without it
 * they take the overlay off at once. The success event sets success_, which the last step of
 * reconnectFailedAndRepeat reads.
 */
#include "CommonUIFile/ReconnectLoading.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "Interface/RoomLogic.h"
#include "hostkit/scene/Action.h"
#include "hostkit/ui/LayoutLoader.h"
#include "playerdb/cPlayer.h"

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
    // The name is looked up before adding, which keeps a second overlay off the same parent; init
    // returns true either way.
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
    // A child of another type under this name fails the cast and is left alone.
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
    // The steps of autoRemove and reconnectFailedAndRepeat also run on this panel, so stopping its
    // actions cancels a pending retry or give-up before the fade begins.
    panel_->stopAllActions();
    panel_->run(hostkit::sequence(
        {hostkit::fadeOut(seconds), hostkit::callFunction([this] { removeOverlay(); })}));
}

void ReconnectLoading::setReconnectParm(const hostkit::Value& value) {
    success_ = value.asBool();
}

// Static and free of members, so it can still run after the overlay has been taken off its parent.
void ReconnectLoading::giveUp() {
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
}

void ReconnectLoading::autoRemove(float seconds) {
    if (panel_ == nullptr) {
        removeOverlay();
        return;
    }
    // The failed flag is set after giveUp, which clears the same config object first.
    panel_->run(hostkit::sequence({hostkit::delayFor(seconds), hostkit::callFunction([] {
                                       giveUp();
                                       if (CCConfig* c = Singleton<CCConfig>::mSingleton)
                                           c->setReconnectFailed(true);
                                   })}));
}

// Tries the shortest way first: join directly while the game server is connected, else reset and
// go on with the known server record, else ask for the room's server.
void ReconnectLoading::retry() {
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    CCConfig* c = Singleton<CCConfig>::mSingleton;
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    const std::string room = NKTFormat("%d", logic->verifyReconnect());
    if (p != nullptr)
        p->setRoomNumber(room);
    logic->SetGameNumber(room);
    if (logic->GetGameSrvConnect()) {
        logic->landJoinGameSrv(room);
        return;
    }
    if (c != nullptr && c->getCurrentGameSrv() != nullptr) {
        if (logic->_Reset() == 0)
            c->CallScene();
        return;
    }
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* block = db ? db->getdatatoC() : nullptr;
    Levels* ask = block ? block->getLevels("JoinGameType") : nullptr;
    if (ask == nullptr || c == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return;
    }
    const int mode = logic->getCurSelMode();
    // The suffix is one less than the mode: mode 2 gives "G13_Corvell_1" and mode 4 gives
    // "G13_Corvell_3". With another mode the request keeps the "GameType" it already holds.
    if (mode >= 2 && mode <= 4)
        ask->changeStrValue("GameType", NKTFormat("G13_Corvell_%d", mode - 1));
    ask->changeStrValue("Room", room);
    c->Sends(ask, MSG_JOIN_SERVER, p ? p->getAccount() : "");
}

void ReconnectLoading::reconnectFailedAndRepeat(float seconds) {
    if (panel_ == nullptr) {
        removeOverlay();
        return;
    }
    // The same delay is used twice: with 5 s the retry runs at 5 s and the verdict falls at 10 s,
    // leaving the success event 5 s to arrive.
    panel_->run(hostkit::sequence({hostkit::delayFor(seconds), hostkit::callFunction(&retry),
                                   hostkit::delayFor(seconds), hostkit::callFunction([this] {
                                       if (success_)
                                           return;
                                       // Nothing of this object may be used after this call, since
                                       // the parent may have held the last reference.
                                       removeOverlay();
                                       giveUp();
                                   })}));
}
