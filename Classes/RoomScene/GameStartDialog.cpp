/*
 * Carries a press in the create or join window through a chain of messages until the room view
 * opens. The press asks the hall for a server, or sends the room request at once when loggedIn_ is
 * set. onAddress connects and logs in, onLoginAnswer sends the room request, and onCreateAnswer or
 * onJoinAnswer records the seats and opens the room. board_ and roomNumber_ keep the player's
 * choice between these steps. Init must succeed first, as it finds the widgets and registers the
 * hall and room handlers. Callbacks hold alive_ weakly and do nothing once the panel is gone.
 */
#include "RoomScene/GameStartDialog.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "GUI/WidgetText.h"
#include "GUI/XMessagebox.h"
#include "Interface/RoomLogic.h"
#include "RoomScene/cGameRoom.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/Value.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

namespace {

const char* const kBuyText = "请制作一个充值弹出框..然后实现支付代码...,添加程序代码行在 :";
const char* const kNoMoneyText =
    "因为游戏币,房卡都不足够.请制作一个充值弹出框..然后实现支付代码...,添加程序代码行在 :";

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

std::string text(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

Levels* requestTemplate(const char* name) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* block = db ? db->getdatatoC() : nullptr;
    return block ? block->getLevels(name) : nullptr;
}

void developerBox(const char* what, int line, const char* file) {
    hostkit::messageBox(what + NKTFormat("LINE = %d: FILE = %s", line, file), "Title");
}

// Passes a null parent through as null, so lookups can be nested, as in byTag(byTag(join_, 1), 1),
// with one test at the end.
hostkit::Node* byTag(hostkit::Node* parent, int tag) {
    return parent ? parent->childByTag(tag) : nullptr;
}

} // namespace

// alive_ is made before any handler can be registered. user_ and rules_ are borrowed pointers that
// stay null when the player, the database or the script is absent.
GameStartDialog::GameStartDialog(cGameRoom* room)
    : room_(room), alive_(std::make_shared<GameStartDialog*>(this)) {
    cPlayer* p = player();
    user_ = p ? p->getLevel("userdb", "userdb") : nullptr;
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    rules_ = script ? script->getLevels("config") : nullptr;
}

// Clears the shared pointer as well as dropping it, so a callback that already holds a lock on it
// reads null instead of a dead panel.
GameStartDialog::~GameStartDialog() {
    *alive_ = nullptr;
}

// Tags give the layout: child 1 of the holder is the panel, and the panel's children 1 and 2 are
// the create and join windows. A missing panel leaves both windows null, so the one test below
// covers it too.
bool GameStartDialog::Init(hostkit::Node* holder) {
    holder_ = holder;
    panel_ = byTag(holder_, 1);
    create_ = byTag(panel_, 1);
    join_ = byTag(panel_, 2);
    if (create_ == nullptr || join_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    OpenWindow(GameStartDialogWindowHidden);
    return initCreateRoom() && initJoinRoom();
}

// Does nothing until Init has found all three nodes. Each case sets all three, so the result does
// not depend on which window was open before, and the two windows are not shown together.
void GameStartDialog::OpenWindow(GameStartDialogWindowType type) {
    if (panel_ == nullptr || create_ == nullptr || join_ == nullptr)
        return;
    switch (type) {
    case GameStartDialogWindowCreate:
        panel_->setVisible(true);
        create_->setVisible(true);
        join_->setVisible(false);
        break;
    case GameStartDialogWindowJoin:
        panel_->setVisible(true);
        create_->setVisible(false);
        join_->setVisible(true);
        break;
    case GameStartDialogWindowHidden:
        panel_->setVisible(false);
        create_->setVisible(false);
        join_->setVisible(false);
        break;
    }
}

void GameStartDialog::setGui(hostkit::Widget* widget, bool on) {
    if (widget == nullptr)
        return;
    widget->setVisible(on);
    widget->setEnabled(on);
    widget->setTouchEnabled(on);
}

void GameStartDialog::setcheckBox(hostkit::CheckBox* box, bool selected) {
    if (box != nullptr)
        box->setSelected(selected);
}

void GameStartDialog::setcheckBoxDown(int index) {
    for (int i = 0; i < 3; ++i)
        setcheckBox(boxes_[i], i == index);
}

// Answers false, without the fault box, when the tag finds nothing or a node that is no widget;
// the caller reports it.
bool GameStartDialog::bindTouch(hostkit::Node* parent, int tag, void (GameStartDialog::*action)()) {
    auto* widget = dynamic_cast<hostkit::Widget*>(byTag(parent, tag));
    if (widget == nullptr)
        return false;
    std::weak_ptr<GameStartDialog*> alive = alive_;
    widget->setTouchHandler([alive, action](hostkit::Ref*, hostkit::TouchPhase phase) {
        auto dialog = alive.lock();
        if (phase == hostkit::TouchPhase::Ended && dialog && *dialog)
            ((*dialog)->*action)();
    });
    return true;
}

// Boxes carry tags 1 to 3 and sit at indexes 0 to 2, and board_ uses the tag's numbering: touching
// the third box runs with i = 2, sets board_ to 3 and ticks boxes_[2].
bool GameStartDialog::initBoard(hostkit::Node* board) {
    boardLayout_ = board;
    for (int i = 0; i < 3; ++i) {
        boxes_[i] = dynamic_cast<hostkit::CheckBox*>(byTag(board, i + 1));
        if (boxes_[i] == nullptr) {
            showInternalFault(__LINE__, __FILE__);
            return false;
        }
        std::weak_ptr<GameStartDialog*> alive = alive_;
        boxes_[i]->setTouchHandler([alive, i](hostkit::Ref*, hostkit::TouchPhase phase) {
            auto dialog = alive.lock();
            if (phase != hostkit::TouchPhase::Ended || !dialog || !*dialog)
                return;
            (*dialog)->board_ = i + 1;
            (*dialog)->setcheckBoxDown(i);
        });
        // The box ticks or unticks itself after the touch: the chosen one stays ticked.
        boxes_[i]->setStateHandler([alive](hostkit::Ref*, hostkit::CheckEvent) {
            if (auto dialog = alive.lock(); dialog && *dialog)
                (*dialog)->setcheckBoxDown((*dialog)->board_ - 1);
        });
    }
    // Board 1 is chosen up front, so a create press without touching a box still has a board
    // number to send.
    board_ = 1;
    setcheckBoxDown(0);
    return true;
}

void GameStartDialog::buyPressed() {
    developerBox(kBuyText, __LINE__, __FILE__);
}

bool GameStartDialog::BuyValue() {
    if (buyGold_ == nullptr || buyCards_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    for (hostkit::Widget* button : {buyGold_, buyCards_}) {
        std::weak_ptr<GameStartDialog*> alive = alive_;
        button->setTouchHandler([alive](hostkit::Ref*, hostkit::TouchPhase phase) {
            auto dialog = alive.lock();
            if (phase == hostkit::TouchPhase::Ended && dialog && *dialog)
                (*dialog)->buyPressed();
        });
    }
    return true;
}

// In the create window, children 1 and 2 hold the gold and card texts, and each text has its buy
// button as child 2. Child 3 is the create button, child 4 closes and child 5 holds the boxes.
bool GameStartDialog::initCreateRoom() {
    cPlayer* p = player();
    int gold = 0;
    int cards = 0;
    if (p != nullptr)
        p->getMoney(gold, cards);
    hostkit::Node* goldText = byTag(byTag(create_, 1), 1);
    hostkit::Node* cardText = byTag(byTag(create_, 2), 1);
    buyGold_ = dynamic_cast<hostkit::Widget*>(byTag(goldText, 2));
    buyCards_ = dynamic_cast<hostkit::Widget*>(byTag(cardText, 2));
    if (goldText == nullptr || cardText == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    WidgetText::set(goldText, NKTFormat("%d", gold));
    WidgetText::set(cardText, NKTFormat("%d", cards));
    // The steps run left to right and stop at the first failure. BuyValue relies on the button
    // lookups above, because it reads the members they fill.
    return initCreateSocketCommunication() && BuyValue() && initBoard(byTag(create_, 5)) &&
           setCreateRoomClosed() && initCreateRoomButton();
}

bool GameStartDialog::setCreateRoomClosed() {
    if (!bindTouch(create_, 4, &GameStartDialog::hideAll)) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return true;
}

bool GameStartDialog::initCreateRoomButton() {
    createButton_ = dynamic_cast<hostkit::Widget*>(byTag(create_, 3));
    if (createButton_ == nullptr || !bindTouch(create_, 3, &GameStartDialog::createPressed)) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return true;
}

bool GameStartDialog::CreateRoomButton() {
    return onCreate();
}

// Needs either enough cards or enough gold in their place. The window closes once a request has
// been handed over and stays open when false is answered.
bool GameStartDialog::onCreate() {
    cPlayer* p = player();
    int gold = 0;
    int cards = 0;
    if (p != nullptr)
        p->getMoney(gold, cards);
    const int need =
        rules_ ? rules_->getIntValue(NKTFormat("NeedCard%d", board_)) : LEVELS_NO_VALUE;
    const int perCard = rules_ ? rules_->getIntValue("oneCard2Gold") : LEVELS_NO_VALUE;
    // Refuses only when both fall short. With need 2 and oneCard2Gold 100, one card and 150 gold
    // are refused (1 < 2 and 150 < 200), while one card and 200 gold pass. The product is taken in
    // 64 bits, as two ints could overflow.
    if (cards < need && static_cast<long long>(gold) < static_cast<long long>(need) * perCard) {
        developerBox(kNoMoneyText, __LINE__, __FILE__);
        return false;
    }
    // Not logged in yet, so only a server is asked for here. The board number is not part of this
    // request; landGameSrv reads board_ once the login has been answered.
    if (loggedIn_ == 0) {
        Levels* request = requestTemplate("GameType");
        CCConfig* c = config();
        if (request == nullptr || c == nullptr) {
            showInternalFault(__LINE__, __FILE__);
            return false;
        }
        c->Sends(request, MSG_CREATE_SERVER, p ? p->getUserId() : "");
        hideAll();
        return true;
    }
    if (!landGameSrv())
        return false;
    hideAll();
    return true;
}

// In the join window, child 1 holds the number field, child 2 is the join button and child 3
// closes.
bool GameStartDialog::initJoinRoom() {
    return initJoinSocketCommunication() && setJoinRoomClosed() && initJoinRoomButton();
}

bool GameStartDialog::setJoinRoomClosed() {
    if (!bindTouch(join_, 3, &GameStartDialog::hideAll)) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return true;
}

bool GameStartDialog::initJoinRoomButton() {
    if (!bindTouch(join_, 2, &GameStartDialog::joinPressed)) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return true;
}

bool GameStartDialog::onJoin() {
    auto* field = dynamic_cast<hostkit::TextField*>(byTag(byTag(join_, 1), 1));
    if (field == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    // Kept in the member because landJoinGameSrv sends it later, after the login has been
    // answered.
    roomNumber_ = field->text();
    // At least five characters are needed: "1234" ends here with the window still open and no
    // message, "12345" goes on.
    if (roomNumber_.size() <= 4)
        return false;
    if (loggedIn_ == 0) {
        Levels* request = requestTemplate("JoinGameType");
        CCConfig* c = config();
        cPlayer* p = player();
        if (request == nullptr || c == nullptr ||
            request->changeStrValue("Room", roomNumber_) == 0) {
            showInternalFault(__LINE__, __FILE__);
            return false;
        }
        c->Sends(request, MSG_JOIN_SERVER, p ? p->getUserId() : "");
        hideAll();
        return true;
    }
    if (!landJoinGameSrv())
        return false;
    hideAll();
    return true;
}

// One answer method can serve both directions: the join flag is captured with the handler and
// handed back when a packet arrives, which is how onAddress and onLoginAnswer tell the two apart.
bool GameStartDialog::listen(std::initializer_list<int> ids,
                             int (GameStartDialog::*answer)(sMap*, bool), bool join) {
    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    if (handlers == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    std::weak_ptr<GameStartDialog*> alive = alive_;
    for (int id : ids) {
        handlers->insert(id, [alive, answer, join](sMap* packet) {
            auto dialog = alive.lock();
            // A panel that has gone handles nothing more.
            return dialog && *dialog ? ((*dialog)->*answer)(packet, join) : 1;
        });
    }
    return true;
}

// Covers two stages: the hall's answer with a server address, then the game server's answer to the
// create request. Both are registered before the create button is bound, so the handlers are in
// place before a press can send anything.
bool GameStartDialog::initCreateSocketCommunication() {
    return listen({MSG_CREATE_SERVER_OK, MSG_CREATE_SERVER_NONE}, &GameStartDialog::onAddress,
                  false) &&
           CreateRoomCommunication();
}

bool GameStartDialog::CreateRoomCommunication() {
    return listen({MSG_CREATE_ROOM_OK, MSG_CREATE_ROOM_REFUSED, MSG_CREATE_ROOM_BUSY},
                  &GameStartDialog::onCreateAnswer, false);
}

bool GameStartDialog::initJoinSocketCommunication() {
    return listen({MSG_JOIN_SERVER_OK, MSG_JOIN_SERVER_NONE}, &GameStartDialog::onAddress, true) &&
           JoinRoomCommunication();
}

bool GameStartDialog::JoinRoomCommunication() {
    return listen(
        {MSG_JOIN_ROOM_OK, MSG_JOIN_ROOM_NOT_FOUND, MSG_JOIN_ROOM_REFUSED, MSG_JOIN_ROOM_QUIT},
        &GameStartDialog::onJoinAnswer, true);
}

// A true result means that the login was sent, not that it was accepted; onLoginAnswer deals with
// the reply.
bool GameStartDialog::sendGameSrv(std::string, std::string account, std::string password,
                                  bool join) {
    Levels* login = requestTemplate("User");
    CCConfig* c = config();
    if (login == nullptr || c == nullptr || login->changeStrValue("name", account) == 0 ||
        login->changeStrValue("pass", password) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    if (c->Sends(login, MSG_LOGIN, account) == 0)
        return false;
    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    if (handlers != nullptr && !handlers->has(MSG_LOGIN_OK))
        listen({MSG_LOGIN_OK, MSG_LOGIN_REFUSED, MSG_LOGIN_REFUSED_QUIT},
               &GameStartDialog::onLoginAnswer, join);
    return true;
}

bool GameStartDialog::InGameSrv() {
    cPlayer* p = player();
    return p != nullptr && sendGameSrv(p->getPid(), p->getAccount(), p->getPassword(), false);
}

bool GameStartDialog::JoinGameSrv() {
    cPlayer* p = player();
    return p != nullptr && sendGameSrv(p->getPid(), p->getAccount(), p->getPassword(), true);
}

bool GameStartDialog::landGameSrv() {
    cPlayer* p = player();
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    Levels* create = requestTemplate("GameNumberType");
    CCConfig* c = config();
    // All the fields have to be written for the request to go out. The chain stops at the first
    // null or 0 answer, so the null tests must stay in front of the calls that use those pointers.
    if (p == nullptr || logic == nullptr || create == nullptr || c == nullptr ||
        create->changeIntValue("GameNumber", board_) == 0 ||
        create->changeIntValue("SelectHorse", logic->GetIsHorse()) == 0 ||
        create->changeIntValue("HorseSuit", logic->GetHorseSuit()) == 0 ||
        create->changeIntValue("HorsePoint", logic->getHorsePoint()) == 0 ||
        create->changeStrValue("head", p->getHeadUrl()) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return c->Sends(create, MSG_CREATE_ROOM, p->getUserId()) != 0;
}

bool GameStartDialog::landJoinGameSrv() {
    cPlayer* p = player();
    Levels* join = requestTemplate("JoinRoom");
    CCConfig* c = config();
    if (p == nullptr || join == nullptr || c == nullptr ||
        join->changeStrValue("roomNumber", roomNumber_) == 0 ||
        join->changeStrValue("roomPassword", "0") == 0 ||
        join->changeStrValue("head", p->getHeadUrl()) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    return c->Sends(join, MSG_JOIN_ROOM, p->getUserId()) != 0;
}

// Goes on only for MSG_LOGIN_OK; both refusals, and a reply of another type, end in -1 with
// loggedIn_ unchanged.
int GameStartDialog::onLoginAnswer(sMap* packet, bool join) {
    CCConfig* c = config();
    cPlayer* p = player();
    if (c == nullptr || p == nullptr)
        return -1;
    int id = 0;
    int bodyType = 0;
    std::string name;
    std::unique_ptr<def> reply(c->getPack(packet, id, bodyType, name));
    if (id != MSG_LOGIN_OK)
        return -1;
    auto* tables = dynamic_cast<sLevelManage*>(reply.get());
    if (tables == nullptr)
        return -1;
    // The tables are let go before being handed to the player, so this function does not free them
    // on return.
    reply.release();
    p->insert(tables);
    if (p->getLevel("userdb", "userdb") == nullptr)
        return -1;
    user_ = p->getLevel("userdb", "userdb");
    if (!(join ? landJoinGameSrv() : landGameSrv()))
        return -1;
    // Set last: if the room request could not be sent, the next press starts again at the hall.
    loggedIn_ = 1;
    return 1;
}

// On false the address still belongs to the caller, which must free it; on true it has been
// released to the configuration through setCurrentGameSrv.
bool GameStartDialog::connectTo(Levels* address) {
    CCConfig* c = config();
    if (c == nullptr || address == nullptr)
        return false;
    c->setRequestedClose(true);
    if (c->CilentOL(address->getStrValue("IPv4"), address->getIntValue("PORT")) == nullptr)
        return false;
    address_.reset(address);
    c->setCurrentGameSrv(address_.release());
    return true;
}

int GameStartDialog::onAddress(sMap* packet, bool join) {
    CCConfig* c = config();
    if (c == nullptr)
        return -1;
    int id = 0;
    int bodyType = 0;
    std::string name;
    std::unique_ptr<def> reply(c->getPack(packet, id, bodyType, name));
    // A body type of 0 allows a packet without an object, since the "none" answer is handled by
    // its id alone. Any other type without an object is a failed read.
    if (reply == nullptr && bodyType != 0)
        return -1;
    const int found = join ? MSG_JOIN_SERVER_OK : MSG_CREATE_SERVER_OK;
    const int none = join ? MSG_JOIN_SERVER_NONE : MSG_CREATE_SERVER_NONE;
    if (id == none) {
        XMessagebox::getInstance()->OpenMessagebox(1, text(join ? "Error_4" : "Error_1"),
                                                   okCallback());
        return 1;
    }
    if (id != found)
        return join ? 1 : -1;
    auto* address = dynamic_cast<Levels*>(reply.get());
    if (address == nullptr)
        return -1;
    // Ownership moves to the raw pointer here. connectTo keeps it only when it succeeds, so the
    // failing branch deletes it; after success it must not be deleted, even if the login cannot be
    // sent.
    reply.release();
    if (!connectTo(address)) {
        delete address;
        return -1;
    }
    return (join ? JoinGameSrv() : InGameSrv()) ? 1 : -1;
}

int GameStartDialog::onCreateAnswer(sMap* packet, bool) {
    CCConfig* c = config();
    if (c == nullptr)
        return -1;
    int id = 0;
    int bodyType = 0;
    std::string name;
    std::unique_ptr<def> reply(c->getPack(packet, id, bodyType, name));
    if (reply == nullptr && bodyType != 0)
        return -1;
    if (id == MSG_CREATE_ROOM_OK) {
        auto* room = dynamic_cast<Levels*>(reply.get());
        if (room == nullptr)
            return -1;
        reply.release();
        return InGameRoom(room);
    }
    if (id == MSG_CREATE_ROOM_REFUSED) {
        XMessagebox::getInstance()->OpenMessagebox(0, text("Error_2"), okCallback());
        return 1;
    }
    return -1;
}

int GameStartDialog::onJoinAnswer(sMap* packet, bool) {
    CCConfig* c = config();
    if (c == nullptr)
        return -1;
    int id = 0;
    int bodyType = 0;
    std::string name;
    std::unique_ptr<def> reply(c->getPack(packet, id, bodyType, name));
    if (reply == nullptr && bodyType != 0)
        return -1;
    switch (id) {
    case MSG_JOIN_ROOM_OK: {
        auto* seats = dynamic_cast<LevelManage*>(reply.get());
        if (seats == nullptr)
            return -1;
        reply.release();
        return InJoinGameRoom(seats);
    }
    // Both answers raise the event for the loading overlay before the box opens and differ only in
    // the text: Error_4 for a room not found, Error_5 for a refusal.
    case MSG_JOIN_ROOM_NOT_FOUND:
    case MSG_JOIN_ROOM_REFUSED:
        if (auto* bus = Singleton<EventControllerDispatcher>::mSingleton)
            bus->TriggerEvent("HallEvent.REMOVE.LOADING", hostkit::Value(0));
        XMessagebox::getInstance()->OpenMessagebox(
            1, text(id == MSG_JOIN_ROOM_NOT_FOUND ? "Error_4" : "Error_5"), okCallback());
        return 1;
    case MSG_JOIN_ROOM_QUIT:
        return -1;
    default:
        return 1;
    }
}

int GameStartDialog::InGameRoom(Levels* reply) {
    // Takes the reply over at once, so that it is freed on each way out, the missing player
    // included.
    std::unique_ptr<Levels> room(reply);
    cPlayer* p = player();
    if (p == nullptr || room == nullptr)
        return -1;
    // Copied out before room.reset() frees the reply it comes from.
    const std::string number = room->getStrValue("roomNumber");
    p->insertMySeatNum(number, number, p->getPid(), room->getIntValue("SeatNum"), p->GetScore());
    room.reset();
    if (room_ != nullptr) {
        room_->OpenWindow(true);
        room_->MyIsMaster(true);
    }
    return 1;
}

// The reply is deleted by hand until insertPlayer receives it; from there on this method does not
// free it, not even when insertPlayer answers false.
int GameStartDialog::InJoinGameRoom(LevelManage* reply) {
    cPlayer* p = player();
    if (p == nullptr) {
        delete reply;
        return -1;
    }
    cPlayer::SeatManager* seats = p->getSeats() ? p->getSeats() : p->makeSeats();
    if (seats == nullptr) {
        delete reply;
        return -1;
    }
    if (!seats->insertPlayer(reply))
        return -1;
    if (room_ != nullptr) {
        room_->OpenWindow(true);
        room_->MyIsMaster(false);
        // The seat number is looked up by account, so the players in the reply must have been
        // inserted first.
        room_->SetMySeatNo(seats->getSeatNum(p->getAccount()));
        room_->JoinRoomGame();
    }
    return 1;
}

void GameStartDialog::mOK(int) {}

XMessagebox::Callback GameStartDialog::okCallback() {
    // The box outlives the panel.
    std::weak_ptr<GameStartDialog*> alive = alive_;
    return [alive](int box) {
        if (auto dialog = alive.lock(); dialog && *dialog)
            (*dialog)->mOK(box);
    };
}
