/*
 * Shows one thirteen-card table and turns the player's touches into requests to the server. The
 * screen builds its seat widgets from the layout first, then makes the controller, which calls
 * back into it with view seats, hands and results. A round goes from the ready button to the
 * arrangement screen, then to the showdown, and each step removes the screen of the step before.
 * Seat states are drawn from the player's seat records, which the controller maps to view seats.
 * The score record is owned here only until a showdown takes it.
 */
#include "GameTable/GPoker/GameTableUI.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "CConfig/CCConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "CommonUIFile/SetLayer.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/AudioRecordUI.h"
#include "GameTable/GPoker/CardUI.h"
#include "GameTable/GPoker/ChatLayer.h"
#include "GameTable/GPoker/CompareUI.h"
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "GameTable/GPoker/GameAudio.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/GameTableSeats.h"
#include "GameTable/GPoker/MY_DEAL.h"
#include "GameTable/GPoker/PlayerUI.h"
#include "Interface/RoomLogic.h"
#include "Interface/WXLogin.h"
#include "Scene/GameScene.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <memory>

namespace GPoker {

namespace {

constexpr size_t kHandSize = 13;
// State numbers given to PlayerUI::ShowState; 0 is passed when a seat has no state to show. Done
// stands both for a finished arrangement and for an online player at the showdown.
constexpr int kStateDone = 1;
constexpr int kStateArranging = 2;
constexpr int kStateOffline = 4;
const char* const kUseCardFont = "fnt/shuzi02.fnt";

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

std::string ownAccount() {
    cPlayer* p = player();
    return p ? p->getAccount() : std::string();
}

LevelManage* seatTable() {
    // Null until both the player and the seat manager exist, so callers test the result before
    // they walk the records.
    cPlayer* p = player();
    cPlayer::SeatManager* seats = p ? p->getSeats() : nullptr;
    return seats ? seats->getTable() : nullptr;
}

int tableSize() {
    return RoomLogic::getSingletonPtr()->getGameMode();
}

bool resuming() {
    // True while the configuration still holds a resume answer. SetReady and showUseCard then send
    // or show nothing, and leaving the room drops the answer.
    CCConfig* c = config();
    return c != nullptr && c->getResumeAnswer() != nullptr;
}

hostkit::Scene* runningScene() {
    return hostkit::Director::get().runningScene();
}

void removeLoading() {
    if (hostkit::Scene* scene = runningScene())
        LoadingLayer::removeLoading(scene);
}

void removeReconnectOverlay() {
    ReconnectLoading::remove(runningScene());
}

std::string text(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : std::string();
}

void raise(const char* name, const hostkit::Value& value) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(name, value);
}

hostkit::Button* buttonIn(hostkit::Node* node) {
    // A missing node and a node of another type both give null, so a layout without the button
    // only loses that control.
    auto* button = dynamic_cast<hostkit::Button*>(node);
    if (button != nullptr)
        button->setPressedZoom(true);
    return button;
}

// Touch handlers of the screen act on the touch end only.
hostkit::Widget::TouchHandler
onEnded(GameTableUI* screen, void (GameTableUI::*handler)(hostkit::Ref*, hostkit::TouchPhase)) {
    // The screen is captured as a plain pointer, so the handler belongs only on widgets of the
    // screen's own layout.
    return [screen, handler](hostkit::Ref* sender, hostkit::TouchPhase phase) {
        if (phase == hostkit::TouchPhase::Ended)
            (screen->*handler)(sender, phase);
    };
}

// A sprite of the cost notice holding its icon and the "-<n>" text; null without its picture.
hostkit::Sprite* costPlate(const hostkit::Point& at, const char* icon, int amount) {
    // The icon and the text are optional children: if either cannot be made the plate is still
    // returned. An amount of 3 reads "-3".
    hostkit::Sprite* plate = hostkit::Sprite::fromPicture("home/Roomcard_02.png");
    if (plate == nullptr)
        return nullptr;
    plate->setPosition(at);
    if (hostkit::Sprite* sign = hostkit::Sprite::fromPicture(icon)) {
        sign->setPosition(27, 27);
        plate->add(sign);
    }
    if (auto* count = hostkit::create<hostkit::BitmapText>("-" + NKTFormat("%d", amount),
                                                           std::string(kUseCardFont))) {
        count->setPosition(80, 40);
        plate->add(count);
    }
    return plate;
}

// The player's seat records with their view seats; records of no seat of this table are left
// out, so nothing of theirs is drawn over the own seat.
template <class Fn>
void forEachSeatRecord(const GameTableLogic& controller, Fn fn) {
    LevelManage* table = seatTable();
    if (table == nullptr)
        return;
    for (const auto& entry : table->groups()) {
        // viewOfSeat gives -1 for a record without a seat at this table, and the test below drops
        // it before the callback can index a widget.
        const int view = controller.viewOfSeat(entry.second->getIntValue("SeatNum"));
        if (view >= 0)
            fn(view, *entry.second);
    }
}

} // namespace

GameTableUI::GameTableUI() = default;

GameTableUI::~GameTableUI() {
    // The controller goes first, while the seat widgets it may call are still members of this
    // object.
    delete controller_;
    controller_ = nullptr;
    if (showdown_ != nullptr)
        showdown_->DelCompLv();
    unschedule(kAutoAgreeKey);
    // The exit prompt asks about this table: left open, its yes would ask to dissolve a room
    // the player is no longer at.
    if (hostkit::Scene* scene = runningScene())
        scene->removeByName(kQuitPromptName);
}

GameTableUI* GameTableUI::create() {
    return hostkit::create<GameTableUI>();
}

bool GameTableUI::init() {
    // The layout must come before the controller: enterGame shows the seated players at once, and
    // addUser drops a player whose widget is not there yet.
    if (!VX::VXLayer::init() || !LoadLayerout())
        return false;
    // The pointer is stored before enterGame is called because seatAt finds no seat while
    // controller_ is null.
    controller_ = new GameTableLogic(this, GameTableSeats::kSeatSlots);
    controller_->enterGame();
    return true;
}

bool GameTableUI::LoadLayerout() {
    // Returns false when the layout or its "base" panel is missing, which makes init fail before a
    // controller exists. The other widgets are optional, and their pointers are tested at each
    // use.
    hostkit::Node* root = hostkit::LayoutLoader::load(kLayout);
    if (root == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    if (AudioRecordUI* voice = AudioRecordUI::create())
        root->add(voice, kVoiceButtonZ);
    panel_ = root->childByName("base");
    if (panel_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }

    // Layout names count from 1 and view seats from 0, so "wanjia1" becomes seats_[0], the own
    // seat. A name without a layout leaves its slot null and the loop goes on.
    for (int n = 1; n <= kSeatWidgets; ++n) {
        hostkit::Node* layout = panel_->childByName(NKTFormat("wanjia%d", n));
        if (layout == nullptr)
            continue;
        if (PlayerUI* seat = PlayerUI::create("")) {
            // The seat widget takes over the parts of the existing layout and is added beside it,
            // at the same depth. It stays hidden until addUser fills it.
            seat->LoadComponet(layout);
            if (hostkit::Node* parent = layout->parent())
                parent->add(seat, layout->localZ());
            seat->setVisible(false);
            seat->saveOriginalPosition(layout->position());
            seats_[n - 1] = seat;
        }
        hostkit::Node* score = layout->findByName("jifen");
        if (hostkit::Node* change =
                score ? score->findByName(NKTFormat("shuzi_biandong%d", n)) : nullptr)
            change->setVisible(false);
    }

    invite_ = buttonIn(panel_->findByName("yaoqing"));
    if (invite_ != nullptr) {
        invite_->setVisible(true);
        invite_->setTouchHandler(onEnded(this, &GameTableUI::Invite));
    }
    ready_ = buttonIn(panel_->childByName("zhunbei"));
    if (ready_ != nullptr) {
        // The invitation and the ready button are alternatives: the table opens with the
        // invitation, and ShowInvitation swaps them once it is known whether the seats are full.
        ready_->setVisible(false);
        ready_->setTouchHandler(onEnded(this, &GameTableUI::SetReady));
    }
    if (hostkit::Button* chat = buttonIn(panel_->childByName("liaotian")))
        chat->setTouchHandler(onEnded(this, &GameTableUI::ChartButton));
    exit_ = buttonIn(panel_->childByName("tuichu"));
    if (exit_ != nullptr)
        exit_->setClickHandler([this](hostkit::Ref* sender) { onExitRoom(sender); });
    settings_ = buttonIn(panel_->childByName("shezhi"));
    if (settings_ != nullptr)
        settings_->setTouchHandler(onEnded(this, &GameTableUI::OpenSetLayer));
    return true;
}

void GameTableUI::onEnter() {
    VX::VXLayer::onEnter();
    hostkit::loadSpriteSheet(kCardSheet);
    AddEventListener("StopPlayAduio", [this](hostkit::Value v) { HideRecordAction(v); });
    AddEventListener("StartPlayAudio", [this](hostkit::Value v) { ShowRecordAction(v); });

    // A room of a server that is not the one connected, or of another table size, cannot be
    // played here: leave it at once and let the hall count the mismatch.
    CCConfig* c = config();
    cPlayer* p = player();
    if (c == nullptr || p == nullptr)
        return;
    // The configuration's mode is one below the number of seats, so mode 3 fits a table of four.
    // The starting value -1 gives 0, which is no table size.
    int mode = -1;
    const Levels* server = c->isChangeGameSrvIP(p->getRoomNumber(), mode);
    if (server == nullptr || mode + 1 != tableSize()) {
        c->setModeMismatchCount(c->getModeMismatchCount() + 1);
        // Dropped before leaving, so that resuming() is false afterwards. Only the request goes
        // out here; the screen itself is closed in exitRoom.
        c->setResumeAnswer(nullptr);
        sendHeaderOnly(MSG_LEAVE_ROOM);
    }
}

void GameTableUI::onExit() {
    VX::VXLayer::onExit();
    hostkit::removeSpriteSheet(kCardSheet);
}

void GameTableUI::BindEvent() {
    VX::VXLayer::BindEvent();
    AddEventListener("GAMEINFO.SCORE", [this](hostkit::Value v) { AddScore(v); });
    // The message id doubles as the event name, written as a decimal number; a sender must format
    // it the same way.
    AddEventListener(NKTFormat("%d", MSG_EXTEND), [this](hostkit::Value v) { receiveRebuyMsg(v); });
    AddEventListener("CLEAR.GAME.NUM.EVENT", [this](hostkit::Value) { resetGameNum(); });
    AddEventListener("RESET.GAME.CONTINUE.EVENT", [this](hostkit::Value) { resetGameReady(); });
    AddEventListener("RESUME_PALY_POSITION_EVENT",
                     [this](hostkit::Value v) { changePlayerPosition(v); });
}

// --- seats ---

PlayerUI* GameTableUI::getSeatWidget(int view) const {
    // Checks the range of the array only and works without a controller; seatAt adds the
    // controller's own check and is the one for seats that come from outside.
    return view >= 0 && view < kSeatWidgets ? seats_[view] : nullptr;
}

PlayerUI* GameTableUI::seatAt(int view) const {
    if (controller_ == nullptr || !controller_->IsVaildSeat(view))
        return nullptr;
    return getSeatWidget(view);
}

void GameTableUI::showOffline(PlayerUI* seat) {
    seat->ShowState(kStateOffline);
    seat->setOutlineShow(true);
}

void GameTableUI::addUser(int view, std::string account, std::string headUrl, std::string nickname,
                          int money, bool master, bool ready, std::string ip, std::string userId,
                          eUserState state) {
    // Fills the widget again from scratch, so it serves both a new player and one already shown. A
    // seat outside the table is ignored.
    PlayerUI* seat = seatAt(view);
    if (seat == nullptr)
        return;
    seat->setVisible(true);
    seat->setUserAccount(account);
    seat->SetHeadHttp(headUrl);
    seat->ShowUserName(nickname);
    seat->setUserID(userId);
    seat->ShowUserMoney(money);
    seat->ShowMaster(master);
    seat->ShowReady(ready);
    seat->ShowChatWord(0);
    // An online player is shown as done while a game runs and without a state otherwise. A state
    // that is neither online nor offline leaves the widget's state as it was.
    if (state == eUserOnline)
        seat->ShowState(inGame_ ? kStateDone : 0);
    else if (state == eUserOffline)
        showOffline(seat);
    seat->setIPAddress(ip);
}

void GameTableUI::removeUser(int view) {
    // The widget is only hidden and keeps its contents; the next addUser for this view overwrites
    // them and shows it again.
    if (PlayerUI* seat = seatAt(view))
        seat->setVisible(false);
}

void GameTableUI::setUserOutLine(int view) {
    if (PlayerUI* seat = seatAt(view))
        showOffline(seat);
}

void GameTableUI::setUserName(int view, const std::string& name) {
    if (PlayerUI* seat = seatAt(view))
        seat->ShowUserName(name);
}

void GameTableUI::setUserMoney(int view, int money) {
    if (PlayerUI* seat = seatAt(view))
        seat->ShowUserMoney(money);
}

void GameTableUI::clearUsersMoney() {
    for (PlayerUI* seat : seats_)
        if (seat != nullptr)
            seat->ClearUserMoney();
}

void GameTableUI::showUserReady(int view, bool ready) {
    if (PlayerUI* seat = seatAt(view))
        seat->ShowReady(ready);
}

void GameTableUI::UserChart(int view, int chatId, int sex) {
    // Without a widget the sound is skipped as well, so a phrase is not heard from a seat that is
    // not on screen.
    PlayerUI* seat = seatAt(view);
    if (seat == nullptr)
        return;
    seat->ShowChatWord(chatId);
    GameAudio::playChatEffect(chatId, sex);
}

void GameTableUI::UserChat(int, std::string, std::string) {}

bool GameTableUI::ShowInvitation(bool show) {
    // Once the player has pressed ready, both buttons stay as they are and the result is false.
    // resetToReady clears the flag for the next game.
    if (selfReady_)
        return false;
    if (invite_ != nullptr)
        invite_->setVisible(show);
    if (ready_ != nullptr)
        ready_->setVisible(!show);
    return true;
}

void GameTableUI::showSeatStates(bool showdown) {
    if (controller_ == nullptr)
        return;
    // Being offline wins over everything else. At the showdown the rest are done; at a deal the
    // ready mark goes and the recorded "MchState" is shown if it is above 0, otherwise arranging.
    // A resumed round with "MchState" 1 therefore shows that player as done at once.
    forEachSeatRecord(*controller_, [&](int view, const Levels& record) {
        PlayerUI* seat = getSeatWidget(view);
        if (seat == nullptr)
            return;
        if (record.getIntValue("Online") == 0) {
            showOffline(seat);
        } else if (showdown) {
            seat->ShowState(kStateDone);
        } else {
            const int state = record.getIntValue("MchState");
            seat->ShowReady(false);
            seat->ShowState(state > 0 ? state : kStateArranging);
        }
    });
}

// --- the round's screens ---

void GameTableUI::closeOverlays() {
    // The player information layer is a sibling of the seat widget, so it is looked up by name
    // under the seat's parent. It is closed through its own onClose.
    for (PlayerUI* seat : seats_) {
        hostkit::Node* parent = seat ? seat->parent() : nullptr;
        if (auto* info = dynamic_cast<GPokerPlayerInfoLayer*>(
                parent ? parent->childByName(kPlayerInfoName) : nullptr))
            info->onClose(nullptr);
    }
    // The chat layer is hidden rather than removed, because ChartButton keeps the pointer and
    // shows the same layer again. The settings dialog is made anew each time and can go.
    if (chat_ != nullptr)
        chat_->setVisible(false);
    removeByName(kSetLayerName);
}

void GameTableUI::removeArrangement() {
    // The pointer is cleared with the removal, so a second call does nothing and the next deal
    // creates a new screen instead of clearing one that is gone.
    if (arrangement_ != nullptr)
        arrangement_->removeFromParent();
    arrangement_ = nullptr;
}

void GameTableUI::removeShowdown() {
    if (showdown_ != nullptr)
        showdown_->removeFromParent();
    showdown_ = nullptr;
}

void GameTableUI::ShowHandCardList(MY_DEAL* deal, bool special) {
    // Open overlays are closed and the start sound is played before the hand is checked, so both
    // happen even when no arrangement screen follows.
    closeOverlays();
    GameAudio::playNewStart();
    // A hand is 13 cards; the arrangement screen reads its rows by those places.
    if (deal == nullptr || deal->cards.size() != kHandSize)
        return;
    // A screen left from an earlier deal is emptied and used again; otherwise its old cards would
    // mix with the new hand.
    if (arrangement_ != nullptr) {
        arrangement_->clear();
    } else {
        arrangement_ = CardUI::create(controller_);
        if (arrangement_ != nullptr)
            add(arrangement_, kChildScreenZ);
    }
    if (arrangement_ == nullptr)
        return;
    arrangement_->addHandCardList(deal, special);
    // Comes after the arrangement is up, and is skipped when no such screen could be made, so the
    // seats then keep their states.
    showSeatStates(false);
}

void GameTableUI::ShowGameResult(int round, std::unordered_map<std::string, MY_DEAL>* hands,
                                 def* record, bool) {
    // The score record is this screen's until the showdown takes it.
    std::unique_ptr<def> scores(record);
    removeLoading();
    showSeatStates(true);
    removeArrangement();
    closeOverlays();
    // Has to come before the seat positions are read below, since the showdown is given the places
    // the seats hold after this call.
    changePlayerPosition(hostkit::Value(true));
    // A showdown still open would be left on screen under the new one.
    removeShowdown();
    if (hands == nullptr)
        return;
    // One wrong hand cancels the whole showdown: with three hands of 13 cards and one of 12,
    // nothing opens and the record is freed on return.
    for (const auto& hand : *hands)
        if (hand.second.cards.size() != kHandSize)
            return;
    // Without a showdown the record goes with `scores`.
    showdown_ = CompareUI::create(controller_);
    if (showdown_ == nullptr)
        return;
    add(showdown_, CompareUI::kZOrder);
    // Indexed by view seat, like seats_; a view without a widget keeps the default point. The
    // array lives only for this call, so the showdown must not hold on to the pointer.
    std::array<hostkit::Point, kSeatWidgets> positions{};
    for (int v = 0; v < kSeatWidgets; ++v)
        if (PlayerUI* seat = seats_[v])
            positions[v] = seat->position();
    // Released before the hand-over so that the record has one owner. From here the showdown is
    // responsible for it, and SetGameResult still reads the same record, so it must not be freed
    // in between.
    def* kept = scores.release();
    showdown_->SetCompLv(kept);
    showdown_->SetGameResult(round, hands, kept, positions.data());
}

void GameTableUI::OperatorCardSuccess(int view) {
    if (PlayerUI* seat = seatAt(view)) {
        seat->ShowState(kStateDone);
        // Only the own arrangement closes the card screen; another player finishing must leave it
        // open.
        if (view == 0)
            removeArrangement();
    }
    // Both overlays go for whichever view was reported, even one without a widget, unlike in the
    // form with a state below.
    removeLoading();
    removeReconnectOverlay();
}

void GameTableUI::OperatorCardSuccess(int view, int state) {
    if (controller_ == nullptr || !controller_->IsVaildSeat(view))
        return;
    // Works through the records rather than the widget alone, because the player's "Online" value
    // decides what is shown. A view without a record changes no seat.
    forEachSeatRecord(*controller_, [&](int seatView, const Levels& record) {
        PlayerUI* seat = getSeatWidget(seatView);
        if (seatView != view || seat == nullptr)
            return;
        if (record.getIntValue("Online") != 0) {
            seat->ShowState(state);
            // Kept for the deal of a resumed round; the first state reported stays.
            const_cast<Levels&>(record).insert("MchState", state);
        } else {
            showOffline(seat);
        }
    });
    if (view == 0) {
        removeArrangement();
        removeLoading();
    }
}

void GameTableUI::OperatorCardFailed(int id) {
    // The arrangement screen is left open after a refusal, so the player can send again. An id
    // other than the two below only removes the loading layer.
    removeLoading();
    if (id == MSG_ARRANGE_REFUSED)
        TipHelper::PopTip(text("GAME_5"), this);
    else if (id == MSG_ARRANGE_REFUSED_OTHER)
        TipHelper::PopTip(text("GAME_6"), this);
}

void GameTableUI::AddScore(const hostkit::Value& value) {
    // Both keys are required, and "seat" is a view seat, not the server's number. The score is
    // added to the amount shown, whereas setUserMoney replaces it.
    const hostkit::ValueMap& map = value.asValueMap();
    const auto seat = map.find("seat");
    const auto score = map.find("score");
    if (seat == map.end() || score == map.end())
        return;
    if (PlayerUI* widget = seatAt(seat->second.asInt()))
        widget->AddUserMoney(score->second.asInt());
}

void GameTableUI::receiveRebuyMsg(const hostkit::Value&) {}

// --- leaving and the next round ---

void GameTableUI::exitRoom() {
    selfReady_ = false;
    // Closing the table panel destroys this screen and its controller: nothing below touches
    // a member.
    if (auto* game = dynamic_cast<GameScene*>(runningScene())) {
        game->CloseGameLayer();
        game->OpenHallLayer();
    }
    // Runs even when the running scene is no GameScene. The room number, text, round count and
    // seats are cleared together, so the hall does not find a player still half in the old room.
    if (cPlayer* p = player()) {
        p->setRoomNumber(cPlayer::kNoRoom);
        p->setRoomText(cPlayer::kNoRoom);
        p->setHorseCard("");
        p->setRoundALL(0);
        p->setIsRoundEND(false);
        p->deleteSeats();
    }
}

void GameTableUI::voteToExitRoom() {}

void GameTableUI::resetToReady(int view) {
    inGame_ = false;
    // Must be cleared before ShowInvitation is called below, which otherwise returns without
    // touching the buttons.
    selfReady_ = false;
    removeArrangement();
    removeShowdown();
    hostkit::Scene* scene = runningScene();
    // The final result may still be open over the table; its extension button is switched off
    // rather than the screen being closed. resetGameReady removes that screen first, so nothing is
    // found here then.
    if (auto* final =
            dynamic_cast<GPokerResultUI*>(scene ? scene->childByName(kFinalResultName) : nullptr))
        final->setRebuyEnabled(false);
    // The mark is taken from every seat before one gets it, so view ends up as the only master. A
    // view outside the table leaves no master.
    for (PlayerUI* seat : seats_) {
        if (seat != nullptr) {
            seat->ShowState(0);
            seat->ShowMaster(false);
        }
    }
    cPlayer* p = player();
    // With three players at a table of four the invitation is shown; with four the ready button
    // appears. Without a player the count is 0, which gives the invitation.
    ShowInvitation((p ? p->getUserToRoom() : 0) < tableSize());
    if (view >= 0 && view < kSeatWidgets && seats_[view] != nullptr)
        seats_[view]->ShowMaster(true);
}

void GameTableUI::resetGameReady() {
    if (hostkit::Scene* scene = runningScene())
        scene->removeByName(kFinalResultName);
    // Each pass moves the master mark on, so after the loop it sits on the last view with a
    // widget. resetMaster then sets the marks from the seat records.
    for (int v = 0; v < kSeatWidgets; ++v)
        if (seats_[v] != nullptr)
            resetToReady(v);
    resetMaster();
    cPlayer* p = player();
    cPlayer::SeatManager* seats = p ? p->getSeats() : nullptr;
    LevelManage* table = seats ? seats->getTable() : nullptr;
    LevelManage* copy = seats ? seats->getCopyTable() : nullptr;
    if (table == nullptr || copy == nullptr || !table->copyLevel(copy, true))
        showInternalFault(__LINE__, __FILE__);
    // Runs after the tables have been copied, so the seats are filled from the updated records.
    // The amounts are cleared afterwards because addUser writes the money again.
    if (controller_ != nullptr)
        controller_->refreshPlayerInfo();
    clearUsersMoney();
    resetRoomNum();
}

void GameTableUI::resetMaster() {
    if (controller_ == nullptr)
        return;
    forEachSeatRecord(*controller_, [&](int view, const Levels& record) {
        // A text other than "false" gives the mark, an empty one included.
        if (PlayerUI* seat = getSeatWidget(view))
            seat->ShowMaster(record.getStrValue("Master") != "false");
    });
}

void GameTableUI::setRoomNum(int round) {
    raise("CHANGE.GAME.NUM.EVENT", hostkit::Value(hostkit::ValueMap{{"gameNum", round}}));
}

void GameTableUI::resetRoomNum() {
    // The round display starts again at 1, while the controller's own counter goes back to 0 in
    // resetGameNum.
    raise("RESET.GAME.NUM.EVENT", hostkit::Value(hostkit::ValueMap{{"gameNum", 1}}));
}

void GameTableUI::resetGameNum() {
    if (controller_ != nullptr)
        controller_->initGameNum();
}

void GameTableUI::showReadyButton(bool show) {
    if (ready_ != nullptr)
        ready_->setVisible(show);
}

bool GameTableUI::getIsOnCompare() {
    return showdown_ != nullptr && showdown_->getOnCompare();
}

void GameTableUI::setIsContinue() {
    if (showdown_ != nullptr)
        showdown_->setGameContinue();
}

void GameTableUI::closeReadyBtn() {
    // The showdown goes together with the button; without one open, only the button is hidden.
    removeShowdown();
    showReadyButton(false);
}

void GameTableUI::showUseCard(int cards, int gold) {
    hostkit::Scene* scene = runningScene();
    // The player returning to a running round is not shown the cost again.
    if (resuming() || scene == nullptr)
        return;
    hostkit::Node* notice = hostkit::create<hostkit::Node>();
    if (notice == nullptr)
        return;
    notice->setPosition(575, 105);
    // Added to the scene instead of this layer, so the notice is not tied to the table's contents.
    // It removes itself when its movement ends.
    scene->add(notice);
    // Either plate may be null and is then skipped. The fade is started on the plate and on each
    // of its children, so icon and text vanish together with it within the two seconds of the
    // movement.
    for (hostkit::Sprite* plate : {costPlate(hostkit::Point(-75, 0), "home/Roomcard_01.png", cards),
                                   costPlate(hostkit::Point(80, 0), "home/Gold_01.png", gold)}) {
        if (plate == nullptr)
            continue;
        notice->add(plate);
        plate->run(hostkit::fadeOut(2.0));
        for (hostkit::Node* part : plate->children())
            part->run(hostkit::fadeOut(2.0));
    }
    notice->run(
        hostkit::sequence({hostkit::moveBy(2.0, hostkit::Point(0, 300)), hostkit::removeSelf()}));
}

void GameTableUI::startScheduleAgreeClientClose() {
    // Fires once unless closeScheduleAgreeClientClose cancels it first; an answer given by the
    // player has to cancel it, or an agreement would follow. The destructor cancels it too, as the
    // callback uses this screen.
    scheduleOnce(
        kAutoAgreeKey, [this](float dt) { autoAgreeClientOuit(dt); }, kAutoAgreeDelay);
}

void GameTableUI::closeScheduleAgreeClientClose() {
    unschedule(kAutoAgreeKey);
}

void GameTableUI::autoAgreeClientOuit(float) {
    // The prompt is taken away before the agreement is sent, so the player cannot give a second,
    // different answer.
    if (hostkit::Scene* scene = runningScene())
        scene->removeByName(kVotePromptName);
    sendHeaderOnly(MSG_DISSOLVE_AGREE);
}

void GameTableUI::changePlayerPosition(const hostkit::Value& value) {
    // True asks the seats for their showdown places, false for the normal ones. ShowGameResult
    // passes true; the resume event brings its own value.
    const bool showdown = value.asBool();
    for (int v = 0; v < kSeatWidgets; ++v)
        if (PlayerUI* seat = seatAt(v))
            seat->changeComparePosition(v, showdown);
}

PlayerUI* GameTableUI::seatOfPlayer(const hostkit::Value& value) const {
    cPlayer* p = player();
    cPlayer::SeatManager* seats = p ? p->getSeats() : nullptr;
    // Goes from the account under "uid" to its logical seat, then to the view and the widget. A
    // step that fails gives null, and the voice mark is simply not changed.
    const hostkit::ValueMap& map = value.asValueMap();
    const auto uid = map.find("uid");
    if (seats == nullptr || controller_ == nullptr || uid == map.end())
        return nullptr;
    return seatAt(controller_->viewOfSeat(seats->getSeatNum(uid->second.asString())));
}

void GameTableUI::ShowRecordAction(const hostkit::Value& value) {
    if (PlayerUI* seat = seatOfPlayer(value))
        seat->ShowRecordAction();
}

void GameTableUI::HideRecordAction(const hostkit::Value& value) {
    if (PlayerUI* seat = seatOfPlayer(value))
        seat->HideRecordAction();
}

// --- the screen's controls ---

void GameTableUI::sendHeaderOnly(int id) {
    // Sends the id with the own account and no record; without a configuration nothing is sent. It
    // must stay static, because the exit prompt calls it from a callback that holds no screen.
    if (CCConfig* c = config())
        c->Sends(id, ownAccount());
}

void GameTableUI::mOK(int kind) {
    if (kind == MSG_DISSOLVE)
        sendHeaderOnly(MSG_DISSOLVE);
}

void GameTableUI::Invite(hostkit::Ref*, hostkit::TouchPhase) {
    CommonAudio::playSecondClickEffect();
    if (WXLogin* wx = Singleton<WXLogin>::mSingleton)
        wx->shareURL("res/icon.png");
}

void GameTableUI::SetReady(hostkit::Ref*, hostkit::TouchPhase) {
    CommonAudio::playSecondClickEffect();
    // Hidden before anything is sent, so a second tap cannot repeat the message.
    showReadyButton(false);
    // Back in a running round the server knows the player's state already.
    if (resuming())
        return;
    // From now on ShowInvitation leaves the buttons alone, so players coming or going do not bring
    // the ready button back.
    selfReady_ = true;
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* templates = db ? db->getdatatoS() : nullptr;
    // This is the shared template, not a copy: the account is written into it before each send,
    // and other fields keep what they hold.
    Levels* ready = templates ? templates->getLevels("PublicMsgPak") : nullptr;
    if (ready == nullptr)
        return;
    const std::string account = ownAccount();
    ready->changeStrValue("Account", account);
    if (CCConfig* c = config())
        c->Sends(ready, MSG_READY, account);
}

void GameTableUI::ChartButton(hostkit::Ref*, hostkit::TouchPhase) {
    // The layer is created on the first tap and kept; later taps only switch its visibility.
    if (chat_ != nullptr) {
        chat_->setVisible(!chat_->isVisible());
        return;
    }
    if (ChatLayer* chat = hostkit::create<ChatLayer>()) {
        chat_ = chat;
        add(chat, kChatZ);
    }
}

void GameTableUI::OpenSetLayer(hostkit::Ref*, hostkit::TouchPhase) {
    CommonAudio::playFirstClickEffect();
    // The name makes the dialog unique: a second tap while it is open does nothing. closeOverlays
    // removes it by the same name.
    if (childByName(kSetLayerName) != nullptr)
        return;
    SetLayer* dialog = hostkit::create<SetLayer>();
    if (dialog == nullptr)
        return;
    dialog->openLayer(false);
    add(dialog, 0, kSetLayerName);
}

void GameTableUI::showQuitPrompt(const char* textKey) {
    hostkit::Scene* scene = runningScene();
    // One prompt at a time, found by its name on the scene. It hangs there and not on this screen,
    // which is why the destructor has to remove it.
    if (scene == nullptr || scene->childByName(kQuitPromptName) != nullptr)
        return;
    GamePromptLayer* prompt = GamePromptLayer::createWithTwo();
    if (prompt == nullptr)
        return;
    prompt->setName(kQuitPromptName);
    // The screen goes at the end of the frame that closes the table, after the prompt: its
    // answer needs nothing of the screen.
    prompt->setYesCallBack([](int kind) {
        if (kind == MSG_DISSOLVE)
            sendHeaderOnly(MSG_DISSOLVE);
    });
    prompt->init(MSG_DISSOLVE, text(textKey), "");
}

void GameTableUI::onExitRoom(hostkit::Ref*) {
    // During a game leaving means asking to dissolve the room, so the player must confirm first;
    // the question differs when others are in the room. Before a game the leave request goes out
    // at once and the resume answer is dropped with it.
    if (inGame_) {
        cPlayer* p = player();
        showQuitPrompt(p != nullptr && p->getUserToRoom() > 1 ? "Question_7" : "Question_5");
        return;
    }
    if (CCConfig* c = config())
        c->setResumeAnswer(nullptr);
    sendHeaderOnly(MSG_LEAVE_ROOM);
}

} // namespace GPoker
