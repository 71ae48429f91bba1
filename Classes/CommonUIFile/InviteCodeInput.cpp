/*
 * Collects an invitation code on a keypad, sends it to the server and reacts to the four possible
 * answers. Key presses build code_ and mirror it in the digit texts; the OK key passes it to
 * sendCode, which addForAudit also uses with the static audit code. The answers come back through
 * handlers registered in BindEvent, which may run after the dialog is destroyed. They therefore
 * reach it through a weak reference to self_, while the stored binding mark and the card count are
 * updated without it.
 */
#include "CommonUIFile/InviteCodeInput.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/VXTools.h"
#include "CConfig/CCConfig.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/sMap.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/GameShop.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/Value.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The tags follow the nesting of the layout: the panel (5) is a child of the root and holds both
// the keypad (1) and the digit texts (64) as siblings. The button tags are looked up inside the
// keypad.
const char* const kLayout = "Home10.csb";
const int kKeypadLayoutTag = 5;
const int kKeypadTag = 1;
const int kOkTag = 3;
const int kCloseTag = 4;
const int kEraseTag = 51;
const int kClearTag = 52;
const int kDigitsTag = 64;

// Built on first use, so the code can be set before any dialog exists, and it is shared by all of
// them.
std::string& auditCode() {
    static std::string code;
    return code;
}

// An empty string stands for the text when the configuration store does not exist.
std::string text(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

void raise(const char* event, int value) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(event, hostkit::Value(value));
}

// A code the server can take: one to six digits.
bool isCode(const std::string& code) {
    return !code.empty() && code.size() <= InviteCodeInput::kDigits &&
           VX::Tools::verifyNumber(code);
}

// Records the binding in the player's own store; does nothing while the player or its "playerdb"
// group is absent.
void markBound() {
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    if (Levels* group = p ? p->getLevel("playerdb", "playerdb") : nullptr)
        group->changeStrValue("binding", "1");
}

// "GiveCard" of group "config" of the update configuration; 0 when absent or not a number, so a
// missing setting gives nothing instead of taking cards.
int giftCards() {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    Levels* group = script ? script->getLevels("config") : nullptr;
    const std::string value = group ? group->getStrValue("GiveCard") : "";
    if (value.empty() || !VX::Tools::verifyNumber(value))
        return 0;
    return group->getIntValue("GiveCard");
}

// Adds the gift to "Card" of the user table; raises the new count for the home panel. Nothing
// when the table has no "Card".
void creditGift() {
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    Levels* user = p ? p->getLevel("userdb", "userdb") : nullptr;
    if (user == nullptr || user->getStrValue("Card").empty())
        return;
    // Added in 64 bits and then clamped, since the int sum could overflow: 2147483640 cards plus a
    // gift of 10 is stored as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(user->getIntValue("Card")) + giftCards();
    const int cards = static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
    user->changeStrValue("Card", std::to_string(cards));
    raise("ADD_USER_MONEY_EVENT", cards);
}

} // namespace

// self_ is a shared cell holding this dialog's address. Handlers keep weak references to the cell,
// so they neither prolong the dialog's life nor hold a raw pointer to it.
InviteCodeInput::InviteCodeInput() : self_(std::make_shared<InviteCodeInput*>(this)) {}

InviteCodeInput::~InviteCodeInput() {
    // An answer arriving later finds no dialog.
    *self_ = nullptr;
}

InviteCodeInput* InviteCodeInput::create() {
    return hostkit::create<InviteCodeInput>();
}

bool InviteCodeInput::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return loadUI();
}

void InviteCodeInput::BindEvent() {
    VX::VXLayer::BindEvent();
    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    if (handlers == nullptr)
        return;
    // The handlers capture the weak reference and not this, because they can be called after the
    // dialog has gone. One function serves the four ids and tells them apart itself.
    std::weak_ptr<InviteCodeInput*> dialog = self_;
    for (int id : {MSG_INVITE_CODE_OK, MSG_INVITE_CODE_UNKNOWN, MSG_INVITE_CODE_FAILED,
                   MSG_INVITE_CODE_REFUSED})
        handlers->insert(id, [dialog](sMap* packet) { return onBindAnswer(packet, dialog); });
}

// Does not call the base method, because hiding the whole layer would hide the shop too, which is
// added to the layer and not to layout_.
void InviteCodeInput::setVisible(bool visible) {
    if (layout_ != nullptr)
        layout_->setVisible(visible);
    if (hostkit::Node* shade = childByName("BackGround"))
        shade->setVisible(visible);
}

bool InviteCodeInput::loadUI() {
    setBackGroundImage("small_black.png", 150);
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    if (root == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    layout_ = root;
    hostkit::Node* panel = root->childByTag(kKeypadLayoutTag);
    keypad_ = panel ? panel->childByTag(kKeypadTag) : nullptr;
    // Also covers a missing panel, so panel can be used without a check further down. A missing
    // button, by contrast, is skipped and the rest of the dialog still works.
    if (keypad_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    using Handler = void (InviteCodeInput::*)(hostkit::Ref*, hostkit::TouchPhase);
    const std::pair<int, Handler> buttons[] = {{kOkTag, &InviteCodeInput::oKCallBack},
                                               {kCloseTag, &InviteCodeInput::onClose},
                                               {kClearTag, &InviteCodeInput::onClear},
                                               {kEraseTag, &InviteCodeInput::onErase}};
    for (const auto& [tag, handler] : buttons) {
        if (auto* button = dynamic_cast<hostkit::Button*>(keypad_->childByTag(tag))) {
            Handler h = handler;
            button->setTouchHandler([this, h](hostkit::Ref* sender, hostkit::TouchPhase phase) {
                (this->*h)(sender, phase);
            });
        }
    }
    for (int d = 0; d <= 9; ++d) {
        const std::string name = std::to_string(d);
        if (auto* key = dynamic_cast<hostkit::Button*>(keypad_->childByName(name))) {
            key->setName(name);
            key->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
                numberClicked(sender, phase);
            });
        }
    }
    hostkit::Node* shown = panel->childByTag(kDigitsTag);
    // One slot per digit, null where the layout has no such text. The slot keeps its place, so
    // "fanghao3" is always index 2 and a gap does not shift the digits after it.
    digitTexts_.assign(kDigits, nullptr);
    for (size_t n = 1; n <= kDigits; ++n) {
        auto* digit = shown ? dynamic_cast<hostkit::AtlasText*>(
                                  shown->childByName("fanghao" + std::to_string(n)))
                            : nullptr;
        if (digit == nullptr) {
            hostkit::log("Assert failed: void InviteCodeInput::loadUI() line 135: fanghao%zu", n);
            continue;
        }
        digit->setText("");
        digitTexts_[n - 1] = digit;
    }
    return true;
}

void InviteCodeInput::showDigit(size_t index, const std::string& digit) {
    if (index < digitTexts_.size() && digitTexts_[index] != nullptr)
        digitTexts_[index]->setText(digit);
}

void InviteCodeInput::numberClicked(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    auto* key = dynamic_cast<hostkit::Node*>(sender);
    if (key == nullptr || code_.size() >= kDigits)
        return;
    // The key's name is the digit itself, and the new digit's index is the length less one:
    // pressing 7 after "12" gives "127" and fills index 2.
    code_ += key->name();
    showDigit(code_.size() - 1, key->name());
}

void InviteCodeInput::onErase(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended || code_.empty() || digitTexts_.empty())
        return;
    CommonAudio::playFirstClickEffect();
    // The text is blanked before the digit is removed, as its index comes from the current length:
    // for "127" that is index 2. The early return on an empty code keeps the subtraction from
    // wrapping round.
    showDigit(code_.size() - 1, "");
    code_.pop_back();
}

void InviteCodeInput::onClear(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    for (size_t n = 0; n < kDigits; ++n)
        showDigit(n, "");
    code_.clear();
}

// An empty code is ignored without sound or message. The typed code is kept after sending, so the
// player can correct it when the server does not know it.
void InviteCodeInput::oKCallBack(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended || !isCode(code_))
        return;
    CommonAudio::playFirstClickEffect();
    sendCode(code_);
}

void InviteCodeInput::sendCode(const std::string& code) {
    CCConfig* link = Singleton<CCConfig>::mSingleton;
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    if (link == nullptr || p == nullptr)
        return;
    // The request is a record with the code under "binding", sent for the player's account.
    // Without a connection or a player nothing is sent.
    Levels record;
    record.insert("binding", code);
    link->Sends(&record, MSG_INVITE_CODE, p->getAccount());
}

void InviteCodeInput::onClose(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    // Must stay the last step: removal may destroy the dialog, so no member can be used after it.
    removeFromParent();
}

void InviteCodeInput::addForAudit() {
    if (isCode(auditCode()))
        sendCode(auditCode());
}

void InviteCodeInput::setAuditCode(const std::string& code) {
    auditCode() = code;
}

const std::string& InviteCodeInput::getAuditCode() {
    return auditCode();
}

void InviteCodeInput::openShop() {
    if (GameShop* shop = GameShop::create())
        add(shop, 0, GameShop::kTag);
}

// Returns -1 for a body that cannot be parsed and 1 otherwise, unknown ids included.
int InviteCodeInput::onBindAnswer(sMap* packet, const std::weak_ptr<InviteCodeInput*>& dialog) {
    int id = 0;
    int bodyType = 0;
    std::string name;
    CCConfig* link = Singleton<CCConfig>::mSingleton;
    // record takes ownership of the parsed body. A null record with bodyType 0 is accepted, so an
    // answer without a body is still handled, by the packet's own id.
    std::unique_ptr<def> record(link ? link->getPack(packet, id, bodyType, name) : nullptr);
    if (record == nullptr && bodyType != 0)
        return -1; // a body that does not parse
    id = packet ? packet->messageId() : id;
    // Holding alive for the whole call keeps the cell readable even if the dialog is destroyed
    // during it. The destructor then writes null into the cell, which is what the second read
    // after BIND_PAY detects.
    std::shared_ptr<InviteCodeInput*> alive = dialog.lock();
    InviteCodeInput* self = alive ? *alive : nullptr;
    switch (id) {
    case MSG_INVITE_CODE_OK:
        hostkit::logText("绑定玩家成功...");
        if (self != nullptr)
            self->setVisible(false);
        raise("BIND_PAY", 0);
        // A listener may have closed the dialog.
        self = alive ? *alive : nullptr;
        if (self != nullptr)
            self->openShop();
        // These two need no dialog and so stand outside the self checks: a player who closed it
        // early still gets the mark and the gift.
        markBound();
        creditGift();
        break;
    case MSG_INVITE_CODE_UNKNOWN:
        hostkit::logText("没有这个推荐人可绑定.....");
        if (self != nullptr)
            TipHelper::PopTipLayout(text("NO_13"), self);
        break;
    case MSG_INVITE_CODE_FAILED:
        hostkit::logText("绑定失败.我被T拉....");
        if (self != nullptr) {
            self->setVisible(false);
            self->openShop();
        }
        // The same mark as after a success, but no BIND_PAY event is raised and no gift is added.
        markBound();
        break;
    case MSG_INVITE_CODE_REFUSED:
        hostkit::logText("不允许绑定推荐人");
        if (self != nullptr)
            TipHelper::PopTipLayout(text("NO_21"), self);
        break;
    default:
        break;
    }
    return 1;
}
