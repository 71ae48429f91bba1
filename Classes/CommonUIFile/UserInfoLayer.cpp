/*
 * Runs the hall's home panel: it loads the layout, wires its buttons to dialogs, shows the
 * player's data and applies the answers to payment checks. init looks the widgets up once and
 * keeps plain pointers; apart from the panel itself a widget may be missing, so code that uses one
 * tests it first. BindEvent connects bus events and server messages, and onEnter then asks for a
 * pending credit and fills in the stored values. Gold passes through the player store as well as
 * the screen, so an answer that arrives without a panel still counts. Dialog pointers can outlive
 * their dialogs and are compared with the child list before use.
 */
#include "CommonUIFile/UserInfoLayer.h"

#include "Basic/AvatarFile.h"
#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/VXTools.h"
#include "Basic/tool.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/sMap.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/CreateRoomLayer.h"
#include "CommonUIFile/GameHelp.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/GameRecord.h"
#include "CommonUIFile/GameShop.h"
#include "CommonUIFile/InviteCodeInput.h"
#include "CommonUIFile/JoinGameLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ModeSelectLayer.h"
#include "CommonUIFile/PayWidget.h"
#include "CommonUIFile/SetLayer.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/InternalFault.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/Value.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// init reads this file twice, once for the node tree and once for the timeline that animates it.
const char* const kLayout = "Home01.csb";
const char* const kIndexSuffix = "GameIndexData.db";
// The name OpenSetLayer gives the settings dialog and searches for to see whether one is already
// open.
const char* const kSetLayerName = "SetLayer";
// The timeline range the panel replays every few seconds.
const int kAnimationFirst = 1;
const int kAnimationLast = 105;

// Null while no CCConfig exists, so callers test the result.
CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

// Empty without a player, and again after ExitGame has blanked the account.
std::string account() {
    cPlayer* p = player();
    return p ? p->getAccount() : "";
}

// Reads the "Text_China" section. A missing database, text table or section gives an empty text,
// never a failure.
std::string text(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

// The group that holds "Gold". Null without a player, which LoadAllData and storeGold both take as
// nothing to do.
Levels* userGroup() {
    cPlayer* p = player();
    return p ? p->getLevel("userdb", "userdb") : nullptr;
}

// "binding" of the player store; "0" means no invitation code is bound yet.
bool isBound() {
    // A missing player or group reads as "0", so the answer is then "not bound" and the invitation
    // dialog is offered.
    cPlayer* p = player();
    Levels* group = p ? p->getLevel("playerdb", "playerdb") : nullptr;
    return (group ? group->getStrValue("binding") : "0") != "0";
}

// A room-number text that holds a room: digits only, and not "0".
bool holdsRoom(const std::string& room) {
    // "0" needs its own test because it consists of digits and would pass the number check.
    return !room.empty() && room != "0" && VX::Tools::verifyNumber(room);
}

// Adds in 64 bits and clamps to the int range, because overflow of a signed int is undefined. With
// gold 2147483000 and credit 1000 the sum is 2147484000, and the result is 2147483647.
int addCredit(int gold, int credit) {
    const std::int64_t sum = static_cast<std::int64_t>(gold) + credit;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

// Changes the stored text without touching the screen. Without a user group the value is dropped.
void storeGold(const std::string& shown) {
    if (Levels* group = userGroup())
        group->changeStrValue("Gold", shown);
}

// Whether `node` is still one of `parent`'s children; compares addresses only, so a dialog
// that removed itself is never touched through a stale pointer.
bool isChildOf(const hostkit::Node* parent, const hostkit::Node* node) {
    if (node == nullptr)
        return false;
    // Direct children only: a node hung deeper, such as the settings dialog inside the panel, is
    // not found here.
    const auto& children = parent->children();
    return std::find(children.begin(), children.end(), node) != children.end();
}

} // namespace

// alive_ is a shared cell that holds this panel's address. Message handlers copy the shared
// pointer, so the cell itself outlasts the panel.
UserInfoLayer::UserInfoLayer() : alive_(std::make_shared<UserInfoLayer*>(this)) {}

// Emptying the cell makes later message handlers see a null panel. Downloads are cancelled because
// their callback captures this, and the release pairs with the retain in init.
UserInfoLayer::~UserInfoLayer() {
    *alive_ = nullptr;
    downloads_.cancelAll();
    if (timeline_ != nullptr)
        timeline_->release();
}

// Fails only when the base layer, the layout or its "base" node is missing. Other absent widgets
// leave null pointers and the panel still opens.
bool UserInfoLayer::init() {
    if (!VX::VXLayer::init())
        return false;
    if (cIndexManger* index = Singleton<cIndexManger>::mSingleton)
        index->LoadIndex(account(), kIndexSuffix, true);

    // The root is added to this layer only after "base" has been found, so a broken layout is
    // never attached.
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    panel_ = root ? root->childByName("base") : nullptr;
    if (panel_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);

    // The panel's own touch closes the drop-down menu.
    if (auto* panel = dynamic_cast<hostkit::Widget*>(panel_)) {
        panel->setTouchEnabled(true);
        panel->setTouchHandler([this](hostkit::Ref*, hostkit::TouchPhase phase) {
            if (phase == hostkit::TouchPhase::Ended && menu_ != nullptr)
                menu_->setVisible(false);
        });
    }
    // The first flag of bind selects the search: false looks at direct children, true at any
    // depth. The second is the zoom on press.
    bind(panel_, "kaifang", false, true, &UserInfoLayer::CreateRoom);
    bind(panel_, "jiaru", false, true, &UserInfoLayer::JoinRoom);
    hostkit::Button* caidan = bind(panel_, "caidan", true, true, &UserInfoLayer::OpenMenu);
    // The menu is also named "base", like the panel, so it is looked up from the "caidan" button
    // and not from the root.
    menu_ = caidan ? caidan->childByName("base") : nullptr;
    if (menu_ != nullptr) {
        bind(menu_, "tuichu", false, true, &UserInfoLayer::ExitGame);
        bind(menu_, "shezhi", true, true, &UserInfoLayer::OpenSetLayer);
        bind(menu_, "zhanji", true, true, &UserInfoLayer::OpenGameResult);
        bind(menu_, "bangzhu", true, true, &UserInfoLayer::OpenHelp);
        bind(menu_, "chongzhi", true, true, &UserInfoLayer::OpenInviteCode);
    }

    // These widgets are searched at any depth. The cast gives null both for a missing node and for
    // one of another type, and the setters then skip it.
    head_ = panel_->findByName("touxiang");
    name_ = dynamic_cast<hostkit::Text*>(panel_->findByName("mingcheng"));
    cards_ = dynamic_cast<hostkit::BitmapText*>(panel_->findByName("fangkashu"));
    gold_ = dynamic_cast<hostkit::BitmapText*>(panel_->findByName("youxibishu"));
    uid_ = dynamic_cast<hostkit::Text*>(panel_->findByName("playerUid"));
    // All three recharge buttons share one handler. What opens is decided from the bound state at
    // the moment of the press, not from which button was visible.
    if (hostkit::Node* coins = head_ ? head_->childByName("youxibi") : nullptr) {
        recharge_ = bind(coins, "chongzhi", false, true, &UserInfoLayer::OpenInviteCode);
        recharge1_ = bind(coins, "chongzhi1", false, true, &UserInfoLayer::OpenInviteCode);
        recharge2_ = bind(coins, "chongzhi2", false, true, &UserInfoLayer::OpenInviteCode);
    }
    showRechargeButton(isBound());
    if (menu_ != nullptr)
        menu_->setVisible(false);

    // A held room keeps a hidden join dialog: the room observer for a resume or an invitation
    // that the hall starts.
    cPlayer* p = player();
    // Anything that is not a usable number is stored as "0", the mark for no held room: "123456"
    // is kept, while an empty text or "12a" becomes "0". JoinRoom relies on this mark.
    roomNumber_ = p && holdsRoom(p->getRoomNumber()) ? p->getRoomNumber() : "0";
    if (roomNumber_ != "0") {
        if (JoinGameLayer* join = JoinGameLayer::create()) {
            join_ = join;
            add(join);
            join->ShowWindow(false);
        }
    }

    showNotice();

    // The extra reference keeps the timeline alive between replays; the destructor gives it back.
    // Without a timeline the panel works unanimated.
    timeline_ = hostkit::LayoutLoader::loadTimeline(kLayout);
    if (timeline_ != nullptr)
        timeline_->retain();
    // Starts the first run directly; the timer below repeats it every 5 seconds.
    playBackAnimation(0);
    scheduleEvery(
        kAnimationTimer, [this](float dt) { playBackAnimation(dt); }, kAnimationInterval);
    return true;
}

// Finds a button and connects it to a member function of this panel. It returns null, with nothing
// connected, when the name is missing or belongs to another kind of node. The handler receives
// each touch phase the button reports, which is why the handlers check for Ended themselves. The
// returned pointer carries no ownership.
hostkit::Button*
UserInfoLayer::bind(hostkit::Node* from, const std::string& name, bool deep, bool zoom,
                    void (UserInfoLayer::*handler)(hostkit::Ref*, hostkit::TouchPhase)) {
    auto* button =
        dynamic_cast<hostkit::Button*>(deep ? from->findByName(name) : from->childByName(name));
    if (button == nullptr)
        return nullptr;
    button->setPressedZoom(zoom);
    button->setTouchHandler([this, handler](hostkit::Ref* sender, hostkit::TouchPhase phase) {
        (this->*handler)(sender, phase);
    });
    return button;
}

// Hides the plain button in both states and shows one of the other two, "chongzhi1" for a bound
// player and "chongzhi2" for an unbound one.
void UserInfoLayer::showRechargeButton(bool bound) {
    if (recharge_ != nullptr)
        recharge_->setVisible(false);
    if (recharge1_ != nullptr)
        recharge1_->setVisible(bound);
    if (recharge2_ != nullptr)
        recharge2_->setVisible(!bound);
}

// Bus listeners capture this directly, while the message handlers further down capture the shared
// cell. A new message handler that may run after the panel is gone should follow the second
// pattern.
void UserInfoLayer::BindEvent() {
    AddEventListener("HallEvent.HEAD", [this](hostkit::Value v) { SetHead(v.asString()); });
    AddEventListener("HallEvent.NEWROOM", [this](hostkit::Value v) { OnNewRoom(v); });
    AddEventListener("HallEvent.JOINROOM", [this](hostkit::Value v) { OnJoinRoom(v); });
    AddEventListener("HallEvent.CREATE.LOADING", [this](hostkit::Value v) { CreateLoading(v); });
    AddEventListener("HallEvent.REMOVE.LOADING", [this](hostkit::Value v) { RemoveLoading(v); });
    // Despite its name, this event carries the room card count: the value replaces the shown
    // number and is not added to it.
    AddEventListener("ADD_USER_MONEY_EVENT", [this](hostkit::Value v) { SetCard(v.asInt()); });
    AddEventListener("BIND_PAY", [this](hostkit::Value v) { changBtn(v); });
    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    if (handlers == nullptr)
        return;
    // The cell is read when a message arrives, not when the handler is registered, so the same
    // handler passes the live panel first and null after its destruction.
    for (int id : {MSG_PAY_CHECK_CREDITED, MSG_PAY_CHECK_NONE, MSG_PAY_CHECK_FAILED})
        handlers->insert(id,
                         [alive = alive_](sMap* packet) { return onPayResult(*alive, packet); });
    for (int id : {MSG_CREDIT_CHECK_CREDITED, MSG_CREDIT_CHECK_NONE, MSG_CREDIT_CHECK_FAILED})
        handlers->insert(
            id, [alive = alive_](sMap* packet) { return onPendingCredit(*alive, packet); });
}

// Runs on each entry, so the shown data is refreshed from the store whenever the panel comes back.
void UserInfoLayer::onEnter() {
    VX::VXLayer::onEnter();
    // Only a bound player asks for a pending credit. The answer comes back through
    // onPendingCredit, which adds it to the stored gold.
    if (isBound()) {
        if (CCConfig* c = config())
            c->Sends(MSG_CREDIT_CHECK, account());
    }
    LoadAllData();
}

void UserInfoLayer::onExit() {
    VX::VXLayer::onExit();
}

// Opens the mode chooser rather than the room dialog. OnNewRoom later removes the chooser and
// creates the dialog for the chosen mode.
void UserInfoLayer::CreateRoom(hostkit::Ref*, hostkit::TouchPhase phase) {
    // Began, moved and cancelled touches are ignored, so one press acts once, when the finger
    // lifts. The other button handlers do the same.
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playThirdClickEffect();
    auto* chooser = hostkit::create<ModeSelectLayer>();
    if (chooser == nullptr)
        return;
    chooser->setPurpose(ModeSelectLayer::kPurposeCreate);
    mode_ = chooser;
    add(chooser);
}

void UserInfoLayer::JoinRoom(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playThirdClickEffect();
    // A number other than "0" means init may have left a hidden observer in join_. The child check
    // comes before the call because the dialog may have removed itself and left the pointer stale.
    if (roomNumber_ != "0" && isChildOf(this, join_)) {
        // The hidden observer goes; the player's own dialog takes its place.
        join_->updateForClose(0.01f);
        // Marks the observer as gone, so later presses skip this branch.
        roomNumber_ = "0";
    }
    // Cleared first, so that a failed create leaves null and not the address of the old dialog.
    join_ = nullptr;
    if (JoinGameLayer* join = JoinGameLayer::create()) {
        join_ = join;
        add(join);
    }
}

void UserInfoLayer::OpenInviteCode(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    // An unbound player binds an invitation code first; a bound one buys.
    if (!isBound()) {
        if (InviteCodeInput* dialog = InviteCodeInput::create())
            add(dialog, 0, InviteCodeInput::kTag);
    } else if (GameShop* shop = GameShop::create()) {
        add(shop, 0, GameShop::kTag);
    }
}

// Only shows the menu; a touch that ends on the panel hides it again.
void UserInfoLayer::OpenMenu(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    if (menu_ != nullptr)
        menu_->setVisible(true);
}

void UserInfoLayer::OpenSetLayer(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    if (panel_->childByName(kSetLayerName) != nullptr)
        return;
    auto* settings = hostkit::create<SetLayer>();
    if (settings == nullptr)
        return;
    // Opened and named before it is attached, so the name is in place when the next press searches
    // for it.
    settings->openLayer(true);
    settings->setName(kSetLayerName);
    // Kept in the panel, so that a second press finds it open.
    panel_->add(settings, 0);
}

void UserInfoLayer::OpenHelp(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    if (auto* help = hostkit::create<GameHelp>())
        add(help, 0);
}

void UserInfoLayer::OpenGameResult(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    // Without the index manager there are no records to list, so no window opens.
    cIndexManger* index = Singleton<cIndexManger>::mSingleton;
    if (index == nullptr)
        return;
    // A damaged or missing room file (-1) leaves only that record out of the list: the walk
    // passes over records whose file is not in memory.
    index->LoadIndex(account(), kIndexSuffix, true);
    if (auto* records = hostkit::create<GameRecord>())
        add(records);
}

// Logs the player out. The connection state is reset first, then the account is blanked, the login
// scene is requested and the stored login file is deleted. The steps after the scene switch use
// locals and singletons but no members of this panel; keep it so, since the switch replaces the
// hall.
void UserInfoLayer::ExitGame(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    CCConfig* c = config();
    // Without a config the connection reset is skipped, but the account, the scene and the stored
    // file are still handled.
    if (c != nullptr) {
        c->clear();
        RoomLogic::getSingletonPtr()->SetGameSrvConnect(false);
        RoomLogic::getSingletonPtr()->clearMode();
        c->setCurrentGameSrv(nullptr);
        c->setRequestedClose(true);
        c->setSilentClose(true);
    }
    if (cPlayer* p = player())
        p->setAccount("");
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
    // Only the player's own copy: a file of the same name among the resources is shipped data.
    hostkit::Files& files = hostkit::Files::get();
    const std::string stored = files.writablePath() + "Information.txt";
    if (files.exists(stored))
        files.remove(stored);
}

void UserInfoLayer::OpenShop(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    // It shows itself over the running scene.
    hostkit::create<PayWidget>();
}

void UserInfoLayer::SetName(const std::string& value) {
    if (name_ != nullptr)
        name_->setText(tool::getReallyString(value));
}

void UserInfoLayer::SetPlayerUID(const std::string& value) {
    if (uid_ != nullptr)
        uid_->setText(value);
}

// Changes only the display; unlike SetMoney it writes nothing to the player store.
void UserInfoLayer::SetCard(int value) {
    if (cards_ != nullptr)
        cards_->setText(std::to_string(value));
}

// The store is updated even when the layout has no gold widget, so the saved value does not depend
// on the screen.
void UserInfoLayer::SetMoney(int value) {
    const std::string shown = std::to_string(value);
    if (gold_ != nullptr)
        gold_->setText(shown);
    storeGold(shown);
}

// Needs a child named "Sprite" inside the head frame. If that is missing or the picture cannot be
// set, the scale stays as it was.
void UserInfoLayer::SetHead(const std::string& path) {
    auto* sprite = head_ ? dynamic_cast<hostkit::Sprite*>(head_->childByName("Sprite")) : nullptr;
    if (sprite == nullptr || !sprite->setPicture(path))
        return;
    const hostkit::Size frame = head_->contentSize();
    const hostkit::Size picture = sprite->contentSize();
    // Each axis is scaled on its own, so the picture fills the frame without keeping its
    // proportions: a 160 x 40 picture in an 80 x 80 frame gets 0.5 and 2.0. The size test avoids a
    // division by zero.
    if (picture.width > 0 && picture.height > 0)
        sprite->setScale(frame.width / picture.width, frame.height / picture.height);
}

// On completion the path is stored with the player first and then shown. The callback uses this,
// which is why the destructor cancels downloads still in flight.
void UserInfoLayer::SendHeadHttp(const std::string& name, const std::string& url) {
    // An account that cannot name a file, or an address that is not http(s), fetches nothing.
    downloads_.fetch(name, url, [this](const std::string& path) {
        if (cPlayer* p = player())
            p->SetHeadPath(path);
        SetHead(path);
    });
}

// Copies the stored values to the widgets. Without a player or a user group it returns at once and
// the widgets keep what they show.
void UserInfoLayer::LoadAllData() {
    cPlayer* p = player();
    if (p == nullptr || userGroup() == nullptr)
        return;
    int gold = 0;
    int cards = 0;
    p->getMoney(gold, cards);
    SetCard(cards);
    SetMoney(gold);
    // A stored avatar is shown as it is; only a file of the writable folder counts as one.
    const std::string& head = p->getHeadUrl();
    // All three tests must hold to skip the download. A web address containing ".png" passes the
    // first but is no file of the writable folder, so it is fetched.
    if (head.find(".png") != std::string::npos && AvatarFile::isWritableFile(head) &&
        hostkit::Files::get().exists(head))
        SetHead(head);
    else
        SendHeadHttp(p->getAccount(), head);
    SetName(p->getPid());
    SetPlayerUID(p->getUserId());
}

// The overlay hangs on the running scene, not on this panel, so onPayResult can remove it even
// when no panel is left.
void UserInfoLayer::CreateLoading(const hostkit::Value&) {
    LoadingLayer::createLoading(hostkit::Director::get().runningScene(), "", "loading.png");
}

void UserInfoLayer::RemoveLoading(const hostkit::Value&) {
    LoadingLayer::removeLoading(hostkit::Director::get().runningScene());
}

// Switches the buttons without reading the event's value or the store; the event itself is the
// proof that the code was accepted.
void UserInfoLayer::changBtn(const hostkit::Value&) {
    showRechargeButton(true);
}

// The event's value is the room mode. The chooser is removed only if it is still a child, because
// it may already have closed itself, and mode_ is cleared either way.
void UserInfoLayer::OnNewRoom(const hostkit::Value& value) {
    if (isChildOf(this, mode_))
        remove(mode_, true);
    mode_ = nullptr;
    auto* dialog = hostkit::create<CreateRoomLayer>();
    create_ = dialog;
    if (dialog == nullptr)
        return;
    dialog->setRoomMode(value.asInt());
    add(dialog);
}

// The counterpart of OnNewRoom for joining. join_ now names this dialog, no longer the observer
// that init may have made.
void UserInfoLayer::OnJoinRoom(const hostkit::Value& value) {
    if (isChildOf(this, mode_))
        remove(mode_, true);
    mode_ = nullptr;
    JoinGameLayer* join = JoinGameLayer::create();
    join_ = join;
    if (join == nullptr)
        return;
    join->setModeIndex(value.asInt());
    add(join);
}

// Stops the previous run before the same timeline object is started again. This ends every action
// on the panel node, so an unrelated action run there would be cut off at the next replay.
void UserInfoLayer::playBackAnimation(float) {
    panel_->stopAllActions();
    if (timeline_ == nullptr)
        return;
    timeline_->play(kAnimationFirst, kAnimationLast, false);
    panel_->run(timeline_);
}

void UserInfoLayer::showNotice() {
    LevelManage manifest;
    if (!manifest.loadScript2("Server.ini", true) && !manifest.loadScript2("Server.ini", false))
        return;
    // The block belongs to the local manifest, so this pointer must not be kept beyond the
    // function.
    const Levels* notice = manifest.getLevels("Notice");
    // Without a "Notice" block the marquee runs empty, as with an empty text.
    hostkit::Label* label =
        hostkit::Label::withTtf(notice ? notice->getStrValue("text") : "", "fnt/1000.TTF", 22);
    hostkit::Node* holder = panel_->childByName("gonggao");
    auto* stencil = hostkit::Sprite::fromPicture("home/gonggao01.png");
    // All three parts are checked before anything is attached, so a missing one leaves the notice
    // area untouched.
    if (label == nullptr || holder == nullptr || stencil == nullptr)
        return;
    label->setColor(hostkit::Color3{255, 255, 255});
    // With the anchor at the left edge, x is where the text begins, so x = -width puts it just
    // past the left border.
    label->setAnchor(hostkit::Point(0, 0.5f));
    stencil->setPosition(0, 0);
    auto* clip = hostkit::create<hostkit::ClippingNode>(static_cast<hostkit::Node*>(stencil));
    if (clip == nullptr)
        return;
    clip->setInverted(false);
    clip->setAlphaThreshold(1.0f);
    // The stencil's box gives both the size of the visible window and the path of the text.
    const hostkit::Rect box = stencil->boundingBox();
    clip->setContentSize(box.size);
    clip->add(label);
    holder->add(clip);
    const float width = box.size.width;
    const float middle = box.size.height * 0.5f;
    const hostkit::Point start(width, middle);
    label->setPosition(start);
    // One lap waits 1 s, moves for 10 s and jumps back to the start. With a 600 wide window and a
    // 300 wide text, x runs from 600 to -300, 900 units at 90 per second. The time is fixed, so a
    // longer text moves faster.
    label->run(hostkit::repeatForever(hostkit::sequence(
        {hostkit::delayFor(1.0),
         hostkit::moveTo(10.0, hostkit::Point(-label->contentSize().width, middle)),
         hostkit::place(start)})));
    notice_ = label;
}

// Only reads the answer; the callers do the adding. It returns true with the amount in credit,
// false with result 1 when there is nothing to credit, and false with result -1 when the body does
// not parse.
bool UserInfoLayer::readCredit(sMap* packet, int& credit, int& result) {
    int id = 0;
    int bodyType = 0;
    std::string name;
    CCConfig* c = config();
    // The unique_ptr owns the unpacked record, so it is freed on each return path.
    std::unique_ptr<def> record(c ? c->getPack(packet, id, bodyType, name) : nullptr);
    result = 1;
    credit = 0;
    // bodyType separates two cases of a null record: nonzero means a body was sent but could not
    // be read, zero means there was none, which is a normal answer.
    if (record == nullptr && bodyType != 0) {
        result = -1; // a body that does not parse
        return false;
    }
    // Without a whole-number "recharge" there is nothing to credit.
    auto* fields = dynamic_cast<Levels*>(record.get());
    const std::string value = fields ? fields->getStrValue("recharge") : "";
    if (value.empty() || !VX::Tools::verifyNumber(value))
        return false;
    credit = fields->getIntValue("recharge");
    return true;
}

// Both paths store the gold, since SetMoney does so itself; the panel only adds the display.
void UserInfoLayer::showMoney(UserInfoLayer* panel, int value) {
    if (panel != nullptr)
        panel->SetMoney(value);
    else
        storeGold(std::to_string(value));
}

// Handles the three answers to a payment check. It returns -1 for an unreadable body, before any
// gold or flag is changed, and 1 otherwise.
int UserInfoLayer::onPayResult(UserInfoLayer* panel, sMap* packet) {
    const int id = packet ? packet->messageId() : 0;
    int credit = 0;
    int result = 1;
    const bool credited = readCredit(packet, credit, result);
    if (result == -1)
        return -1;
    CCConfig* c = config();
    if (id == MSG_PAY_CHECK_NONE) {
        hostkit::logText("没有充值...");
        // The silent flag suppresses this prompt for one answer. It is cleared just after, so the
        // next check that finds nothing speaks up again.
        if (c != nullptr && !c->isSilentCheck()) {
            if (GamePromptLayer* prompt = GamePromptLayer::createWithOne())
                prompt->showPrompt(text("NO_15"));
        }
        if (c != nullptr)
            c->setSilentCheck(false);
    } else if (id == MSG_PAY_CHECK_FAILED) {
        hostkit::logText("充值失败.我被T拉....");
    } else if (id == MSG_PAY_CHECK_CREDITED) {
        hostkit::logText("充值成功...");
        int gold = 0;
        int cards = 0;
        cPlayer* p = player();
        // Gold changes only if the answer held an amount and the current balance could be read;
        // otherwise a sum would start from a false zero.
        if (credited && p != nullptr && p->getMoney(gold, cards)) {
            // During a game just the store is updated, even if a panel exists. Gold 500 and credit
            // 60 store "560", which LoadAllData shows at the next entry.
            if (p->getInGame())
                storeGold(std::to_string(addCredit(gold, credit)));
            else
                showMoney(panel, addCredit(gold, credit));
        }
    }
    // Reached for each answer that could be read, including failures, so the overlay does not stay
    // after the check has ended.
    LoadingLayer::removeLoading(hostkit::Director::get().runningScene());
    return 1;
}

// The quiet variant for the check sent by onEnter: no prompt, no change to the silent flag or the
// loading overlay, and no test for a running game.
int UserInfoLayer::onPendingCredit(UserInfoLayer* panel, sMap* packet) {
    const int id = packet ? packet->messageId() : 0;
    int credit = 0;
    int result = 1;
    const bool credited = readCredit(packet, credit, result);
    if (result == -1)
        return -1;
    if (id == MSG_CREDIT_CHECK_NONE) {
        hostkit::logText("没有充值不需要刷新...");
    } else if (id == MSG_CREDIT_CHECK_FAILED) {
        hostkit::logText("充值失败.我被T拉....");
    } else if (id == MSG_CREDIT_CHECK_CREDITED) {
        hostkit::logText("充值成功...");
        int gold = 0;
        int cards = 0;
        cPlayer* p = player();
        // showMoney copes with a null panel, so a credit that arrives after the hall has gone
        // still reaches the store.
        if (credited && p != nullptr && p->getMoney(gold, cards))
            showMoney(panel, addCredit(gold, credit));
    }
    return 1;
}
