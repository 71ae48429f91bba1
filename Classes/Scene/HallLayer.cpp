#include "Scene/HallLayer.h"

#include "Basic/Levels.h"
#include "Basic/SaturatedInt.h"
#include "Basic/VXTools.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "CommonUIFile/TipHelper.h"
#include "CommonUIFile/UserInfoLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "Interface/RoomLogic.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/cPlayer.h"

#include <memory>
#include <string>

namespace {

const char* const kCreateLoading = "HallEvent.CREATE.LOADING";
const char* const kRemoveLoading = "HallEvent.REMOVE.LOADING";
// An invitation's room number has at least this many digits.
const size_t kRoomDigits = 6;

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

RoomLogic& logic() {
    return *RoomLogic::getSingletonPtr();
}

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

void raise(const char* event) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(event, hostkit::Value(0));
}

// A copy of a game-server table entry that the caller owns.
std::unique_ptr<Levels> copyOf(const Levels& entry) {
    auto copy = std::make_unique<Levels>();
    entry.copy_Level(copy.get());
    return copy;
}

// Gives the game-server connection up and sends the player to sign in again.
void leaveForLogin() {
    CCConfig* c = config();
    c->clear();
    logic().SetGameSrvConnect(false);
    logic().clearMode();
    c->setCurrentGameSrv(nullptr);
    c->setRequestedClose(true);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

} // namespace

HallLayer::HallLayer() = default;

HallLayer::~HallLayer() {
    CloseUserInfo();
}

bool HallLayer::init() {
    if (!VX::VXLayer::init())
        return false;
    enableKeyboard();
    return true;
}

void HallLayer::OpenUserInfo() {
    if (home_ != nullptr)
        return;
    home_ = hostkit::create<UserInfoLayer>();
    if (home_ != nullptr)
        add(home_, 0, kHomePanelTag);
}

void HallLayer::CloseUserInfo() {
    home_ = nullptr;
}

void HallLayer::LoadNotify() {
    logic().initHallMessage();
}

void HallLayer::onEnter() {
    VX::VXLayer::onEnter();
    OpenUserInfo();
    LoadNotify();
    CCConfig* c = config();
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    if (c->isPingSuspended()) {
        // A game server dropped while the player was in a room.
        if (running != nullptr)
            running->removeByName("GAMEPROMPT");
        ReconnectLoading::create(running);
        logic().ReconnectGameSrv(true);
    } else if (verifyIsReconnect() == 1 && !signingInAgain_) {
        // A held room was offered: the overlay covers the road back.
        ReconnectLoading::create(running);
    }
    // On the way to the login scene the hall neither tells nor tries anything more: an
    // invitation tried now would be lost with the link the login scene closes.
    if (signingInAgain_)
        return;
    const int mismatches = c->getModeMismatchCount();
    if (mismatches == 1) {
        DBConfig* db = Singleton<DBConfig>::mSingleton;
        TipHelper::PopTipLayout(db ? db->getText2("NO_19", "Text_China") : "", this);
    } else if (mismatches > 1) {
        signInAgain();
        return;
    }
    jumpToRoom();
}

void HallLayer::signInAgain() {
    signingInAgain_ = true;
    leaveForLogin();
}

void HallLayer::onExit() {
    VX::VXLayer::onExit();
}

void HallLayer::onKeyReleased(int keyCode) {
    if (keyCode != hostkit::kKeyBack)
        return;
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    if (running == nullptr)
        return;
    if (hostkit::Node* prompt = running->childByTag(GamePromptLayer::kPromptTag)) {
        running->remove(prompt, true);
        return;
    }
    GamePromptLayer* prompt = GamePromptLayer::createWithTwo();
    if (prompt == nullptr)
        return;
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    prompt->showPrompt(db ? db->getText2("Question_3", "Text_China") : "");
    prompt->setCallBack([] { hostkit::Director::get().end(); });
}

int HallLayer::verifyIsReconnect() {
    if (logic().verifyReconnect() < 1)
        return 0;
    CCConfig* c = config();
    if (c->getReconnectOffers() > 2) {
        // Three entries in a row could not bring the player back: sign in again.
        c->setReconnectOffers(0);
        signInAgain();
        return 1;
    }
    reconnectConfirm();
    c->setReconnectOffers(c->getReconnectOffers() + 1);
    return 1;
}

void HallLayer::reconnectConfirm() {
    const std::string room = std::to_string(logic().verifyReconnect());
    if (cPlayer* p = player())
        p->setRoomNumber(room);
    logic().SetGameNumber(room);
    if (logic().GetGameSrvConnect()) {
        logic().landJoinGameSrv(room);
        return;
    }
    int mode = 0;
    if (Levels* entry = config()->getGameSrvIpByRoomNumber(saturatedInt(room, 0), mode)) {
        config()->setCurrentGameSrv(copyOf(*entry).release());
        if (logic()._Reset() == 0)
            config()->CallScene();
        return;
    }
    logic().clearRoomNumber();
}

void HallLayer::reconnectCancel() {
    config()->ResetData();
    cPlayer* p = player();
    config()->Sends(MSG_GIVE_UP_ROOM, p ? p->getAccount() : "");
}

void HallLayer::jumpToRoom() {
    if (logic().verifyReconnect() > 0)
        return; // a held room wins; the invitation waits for a later entry
    CCConfig* c = config();
    const std::string id = c->getJumpRoomId();
    if (saturatedInt(id, 0) <= 0)
        return;
    c->setJumpRoomId("-1");
    // Outside input: only a room number of digits goes on.
    if (!VX::Tools::verifyNumber(id) || id.size() < kRoomDigits)
        return;
    if (cPlayer* p = player())
        p->setRoomNumber(id);
    logic().SetGameNumber(id);
    logic().setRequestedRoomNumber(id);
    int mode = 0;
    if (c->isChangeGameSrvIP(id, mode) != nullptr) {
        logic().setCurSelMode(mode + 1);
        raise(kCreateLoading);
        logic().landJoinGameSrv(id);
        return;
    }
    Levels* entry = c->getGameSrvIpByRoomNumber(saturatedInt(id, 0), mode);
    logic().setCurSelMode(mode + 1);
    if (entry == nullptr)
        return;
    std::unique_ptr<Levels> copy = copyOf(*entry);
    c->setRequestedClose(true);
    if (c->CilentOL(copy->getStrValue("IPv4"), copy->getIntValue("PORT")) == nullptr)
        return;
    c->setCurrentGameSrv(copy.release());
    raise(kCreateLoading);
    if (logic().JoinGameSrv() == 0)
        raise(kRemoveLoading);
}
