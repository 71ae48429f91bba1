/*
 * Takes a six-digit room number from a keypad and turns it into a join request, then handles the
 * answers of the room logic. Keys edit typed_, and initStoreNum redraws the digit texts from it
 * after each change. The sixth digit calls EnterRoom, which stores the number, finds the server
 * for it and raises the loading event. The answer methods end that loading state, then open the
 * table or show a message and clear the digits. An instance can do this while hidden, so messages
 * must not depend on its keypad being seen.
 */
#include "CommonUIFile/JoinGameLayer.h"

#include "Basic/VXTools.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/DialogClose.h"
#include "CommonUIFile/RoomEntry.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Log.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

#include <cstdlib>

namespace {

std::string text(const std::string& key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

} // namespace

JoinGameLayer::JoinGameLayer() = default;

JoinGameLayer::~JoinGameLayer() = default;

JoinGameLayer* JoinGameLayer::create() {
    return hostkit::create<JoinGameLayer>();
}

bool JoinGameLayer::init() {
    if (!VX::VXLayer::init())
        return false;
    setBackGroundImage("small_black.png", 150);
    hostkit::Node* root = hostkit::LayoutLoader::load("Home03.csb");
    // A missing layout, panel or keypad does not fail init: the dialog is still created, because
    // it also serves as a room observer. panel_ and keypad_ may therefore stay null.
    if (root == nullptr)
        return true;
    add(root);
    panel_ = root->findByName("base");
    if (panel_ == nullptr)
        return true;
    if (auto* close = dynamic_cast<hostkit::Button*>(panel_->findByName("guanbi"))) {
        close->setPressedZoom(true);
        close->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { Close(sender, phase); });
    }
    keypad_ = panel_->findByName("jiarufangjian");
    if (keypad_ == nullptr)
        return true;
    hostkit::Node* shown = keypad_->findByName("fanghao");
    std::vector<hostkit::AtlasText*> digits;
    for (size_t n = 1; n <= kDigits; ++n) {
        auto* digit = shown ? dynamic_cast<hostkit::AtlasText*>(
                                  shown->findByName("fanghao" + std::to_string(n)))
                            : nullptr;
        if (digit == nullptr) {
            hostkit::log("Assert failed: virtual bool JoinGameLayer::init() line 54: fanghao%zu",
                         n);
            continue;
        }
        digit->setText("");
        digits.push_back(digit);
    }
    // The keypad works only with all six digit texts.
    if (digits.size() == kDigits)
        digits_ = std::move(digits);
    // Used just for its position: it stays hidden and marks where toasts go.
    tipSpot_ = keypad_->findByName("tishi");
    if (tipSpot_ != nullptr)
        tipSpot_->setVisible(false);
    for (int d = 0; d <= 9; ++d) {
        const std::string name = std::to_string(d);
        if (auto* key = dynamic_cast<hostkit::Button*>(keypad_->findByName(name))) {
            key->setName(name);
            key->setClickHandler([this](hostkit::Ref* sender) { numberClicked(sender); });
        }
    }
    if (auto* clear = dynamic_cast<hostkit::Button*>(keypad_->findByName("qingkong")))
        clear->setClickHandler([this](hostkit::Ref* sender) { clearClicked(sender); });
    if (auto* back = dynamic_cast<hostkit::Button*>(keypad_->findByName("shanchu")))
        back->setClickHandler([this](hostkit::Ref* sender) { backSpaceClicked(sender); });
    typed_.clear();
    CommonAudio::playWindowSound();
    return true;
}

void JoinGameLayer::onEnter() {
    VX::VXLayer::onEnter();
    DialogClose::open(panel_);
}

void JoinGameLayer::Close(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    // Removal waits for the shrink effect: the timer calls updateForClose after kDelay. When
    // shrink returns false no removal is scheduled.
    if (DialogClose::shrink(panel_))
        scheduleOnce(
            DialogClose::kTimer, [this](float dt) { updateForClose(dt); }, DialogClose::kDelay);
}

void JoinGameLayer::updateForClose(float) {
    removeFromParent();
}

void JoinGameLayer::ShowWindow(bool show) {
    setVisible(show);
}

void JoinGameLayer::numberClicked(hostkit::Ref* sender) {
    CommonAudio::playFirstClickEffect();
    auto* key = dynamic_cast<hostkit::Node*>(sender);
    if (digits_.empty() || key == nullptr)
        return;
    // Digits past the sixth are dropped, so typed_ never grows beyond kDigits.
    if (typed_.size() < kDigits) {
        typed_ += key->name();
        initStoreNum();
    }
    // The sixth digit submits; a further press submits the same number again.
    if (typed_.size() >= kDigits)
        EnterRoom("", "");
}

void JoinGameLayer::backSpaceClicked(hostkit::Ref*) {
    CommonAudio::playFirstClickEffect();
    if (digits_.empty())
        return;
    if (!typed_.empty())
        typed_.pop_back();
    initStoreNum();
}

void JoinGameLayer::clearClicked(hostkit::Ref*) {
    CommonAudio::playFirstClickEffect();
    clearTyped();
}

void JoinGameLayer::clearTyped() {
    typed_.clear();
    initStoreNum();
}

// Redraws every text from typed_, blanking the rest: "42" shows 4 and 2 and leaves four texts
// empty.
void JoinGameLayer::initStoreNum() {
    for (size_t n = 0; n < digits_.size(); ++n)
        digits_[n]->setText(n < typed_.size() ? std::string(1, typed_[n]) : std::string());
}

void JoinGameLayer::placeTipText() {
    // The toast is looked up by name under the keypad, so this must run after the toast was put
    // there; with no toast or no marked spot nothing moves.
    hostkit::Node* tip = keypad_ ? keypad_->childByName("Tag_TipText") : nullptr;
    if (tip != nullptr && tipSpot_ != nullptr)
        tip->setPosition(tipSpot_->position());
}

void JoinGameLayer::keypadToast(const std::string& message) {
    if (keypad_ == nullptr)
        return;
    TipHelper::PopTipText(message, keypad_);
    placeTipText();
}

// Order matters here: the number is settled first, then checked, then stored with the player and
// the room logic, and only then is a server chosen. An incomplete number returns silently, as the
// player may still be typing.
void JoinGameLayer::EnterRoom(std::string room, const std::string&) {
    if (room.empty())
        room = typed_;
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    // A player still held in a room goes back to it, whatever was typed.
    const int held = logic->verifyReconnect();
    // Replaces even a number passed by the caller: with 204518 held, typing 317222 still asks for
    // 204518.
    if (held > 0)
        room = std::to_string(held);
    if (room.size() != kDigits)
        return;
    if (!VX::Tools::verifyNumber(room)) {
        TipHelper::PopTip(text("NO_2"), this);
        return;
    }
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    CCConfig* link = Singleton<CCConfig>::mSingleton;
    if (p == nullptr || link == nullptr)
        return;
    p->setRoomNumber(room);
    logic->SetGameNumber(room);
    logic->setRequestedRoomNumber(room);

    // A non-null result takes the short way: the request goes out through landJoinGameSrv, with no
    // server lookup or connectToServer call here.
    if (link->isChangeGameSrvIP(room, modeIndex_) != nullptr) {
        // The room logic's mode is one above modeIndex_, so the initial -1 becomes 0.
        logic->setCurSelMode(modeIndex_ + 1);
        RoomEntry::raise("HallEvent.CREATE.LOADING");
        logic->landJoinGameSrv(room);
        return;
    }
    // Leading zeros are not part of a server's prefix.
    const Levels* entry = link->getGameSrvIpByRoomNumber(std::atoi(room.c_str()), modeIndex_);
    logic->setCurSelMode(modeIndex_ + 1);
    if (entry == nullptr) {
        keypadToast(text("NO_3"));
        clearTyped();
        return;
    }
    // The loading event is raised only after this succeeds, so a failed connection has nothing to
    // take down. If the join request then fails to start, the loading state is removed at once,
    // since no answer would do it.
    if (!RoomEntry::connectToServer(entry))
        return;
    RoomEntry::raise("HallEvent.CREATE.LOADING");
    if (!logic->JoinGameSrv())
        RoomEntry::raise("HallEvent.REMOVE.LOADING");
}

// The loading state ends whether or not the room can be entered. No member may be used after
// openTable, because the dialog is gone by then.
int JoinGameLayer::InGameRoom(Levels* room) {
    RoomEntry::raise("HallEvent.REMOVE.LOADING");
    if (RoomEntry::enterCreatedRoom(room))
        RoomEntry::openTable(); // removes the hall and this dialog with it
    return 1;
}

int JoinGameLayer::InJoinGameRoom(LevelManage* seats) {
    RoomEntry::raise("HallEvent.REMOVE.LOADING");
    if (RoomEntry::enterJoinedRoom(seats))
        RoomEntry::openTable();
    return 1;
}

// The digits are cleared through the button's handler, so the click sound plays as well. Ids
// without a text of their own still clear the digits and end the loading state.
int JoinGameLayer::CreateRoomError(int id) {
    clearClicked(nullptr);
    if (id == MSG_CREATE_ROOM_BUSY)
        TipHelper::PopTip(text("NO_4"), this);
    else if (id == MSG_CREATE_ROOM_NO_CARDS)
        TipHelper::PopTip(text("NO_9"), this);
    else if (id == MSG_CREATE_ROOM_REFUSED)
        TipHelper::PopTip(text("NO_7"), this);
    RoomEntry::raise("HallEvent.REMOVE.LOADING");
    return 1;
}

int JoinGameLayer::ConnectRoom(int id) {
    clearClicked(nullptr);
    if (id == MSG_CREATE_SERVER_NONE) {
        TipHelper::PopTip(text("NO_4"), this);
    } else if (id == MSG_LOGIN_REFUSED_QUIT) {
        // This refusal shows no toast: it marks the connection as closed on request and goes back
        // to the login scene.
        if (CCConfig* link = Singleton<CCConfig>::mSingleton)
            link->setRequestedClose(true);
        if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
            scenes->witchScene(CCSceneList::SceneId_Login, false);
    } else if (id == MSG_LOGIN_REFUSED) {
        TipHelper::PopTip(text("NO_6"), this);
    }
    RoomEntry::raise("HallEvent.REMOVE.LOADING");
    return 1;
}

int JoinGameLayer::JoinGameRoomError(int id) {
    const char* key = nullptr;
    if (id == MSG_JOIN_SERVER_NONE || id == MSG_JOIN_ROOM_NOT_FOUND) {
        RoomEntry::raise("HallEvent.REMOVE.LOADING");
        key = "Error_4";
    } else if (id == MSG_JOIN_ROOM_REFUSED) {
        key = "Error_5";
    }
    if (key != nullptr) {
        // A toast on the keypad of a hidden dialog would not be seen, so in that case it goes on
        // the running scene, and there are no typed digits to clear from view.
        if (isVisible()) {
            keypadToast(text(key));
            clearTyped();
        } else if (hostkit::Node* running = hostkit::Director::get().runningScene()) {
            TipHelper::PopTipText(text(key), running);
        }
    }
    placeTipText();
    RoomEntry::raise("HallEvent.REMOVE.LOADING");
    return 1;
}
