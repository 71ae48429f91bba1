/*
 * Carries a player from the hall to a table, and back to it after a lost link. A hall answer
 * supplies the game server's address, the link moves there, a login goes out, and its answer
 * triggers the create or join request, whose answer goes to the registered observers. Handlers are
 * registered by message id and look the object up through existing(), so they may outlive it.
 * Login, create and join requests arm a timer on the running scene, which their answers cancel and
 * whose expiry ends in CallScene. Returns count their failures in reconnectFailures_, and the
 * second one brings up a prompt.
 */
#include "Interface/RoomLogic.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "Basic/SaturatedInt.h"
#include "Basic/TextCut.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/cPack.h"
#include "CilentComm/SocketClient/sMap.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "Interface/IGameMessage.h"
#include "Interface/IRoomEventMessage.h"
#include "hostkit/base/Clock.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/cPlayer.h"

#include <algorithm>
#include <memory>

namespace {

// Null before the first getSingletonPtr and after DestroySingletonPtr. It stands for one
// reference, which DestroySingletonPtr gives back.
RoomLogic* instance_ = nullptr;

const char* const kCreateLoading = "HallEvent.CREATE.LOADING";
const char* const kRemoveLoading = "HallEvent.REMOVE.LOADING";

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

// Without a dispatcher the event is dropped silently, so the error paths can call this
// unconditionally.
void raise(const char* event) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(event, hostkit::Value(0));
}

// A request template of block "cdataStructure"; null when the block or the group is missing.
Levels* requestTemplate(const char* name) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* block = db ? db->getdatatoC() : nullptr;
    // The template stays the block's and is shared: callers overwrite its fields in place, and
    // fields they leave alone keep their earlier values.
    return block ? block->getLevels(name) : nullptr;
}

// One received answer, unpacked the way every handler here starts.
struct Answer {
    int id = LEVELS_NO_VALUE;
    int bodyType = LEVELS_NO_VALUE;
    std::string name;
    std::unique_ptr<def> record;

    // A body was announced and none came back: the answer cannot be read.
    bool readable() const { return record != nullptr || bodyType == packet::kNoBody; }
    // The record as the type the message carries; null for none or another type.
    template <class T>
    T* as() const {
        // The cast checks the real type, so an answer carrying an unexpected record is not read as
        // T. A null record gives null as well, and callers need one test for both.
        return dynamic_cast<T*>(record.get());
    }
};

Answer unpack(sMap* packet) {
    Answer a;
    if (CCConfig* c = config())
        a.record.reset(c->getPack(packet, a.id, a.bodyType, a.name));
    return a;
}

bool allDigits(const std::string& text) {
    // An empty text is refused explicitly, because all_of answers true for an empty range. "0123"
    // passes; "-12" and "12a" do not.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every handler reaches the room logic through this, so a handler left in the registry after
// the room logic went does nothing.
cAutoFun::Handler handlerOf(int (RoomLogic::*handler)(sMap*)) {
    return [handler](sMap* packet) {
        RoomLogic* logic = RoomLogic::existing();
        return logic ? (logic->*handler)(packet) : 0;
    };
}

void registerHandler(int id, cAutoFun::Handler handler) {
    if (cAutoFun* handlers = Singleton<cAutoFun>::mSingleton)
        handlers->insert(id, std::move(handler));
}

} // namespace

RoomLogic::RoomLogic() = default;

RoomLogic::~RoomLogic() = default;

// Made on first use. Code that must not bring the object back, such as a destructor at program
// end, asks existing() instead.
RoomLogic* RoomLogic::getSingletonPtr() {
    if (instance_ == nullptr)
        instance_ = new RoomLogic();
    return instance_;
}

RoomLogic* RoomLogic::existing() {
    return instance_;
}

void RoomLogic::DestroySingletonPtr() {
    // The pointer is cleared before the release, so whatever runs during destruction gets null
    // from existing() and cannot reach a half-destroyed object. A dispatch in progress holds its
    // own reference, and the object then lasts until that dispatch returns.
    RoomLogic* gone = instance_;
    instance_ = nullptr;
    if (gone)
        gone->release();
}

void RoomLogic::clearMode() {
    tableSize_ = -1;
    chosenMode_ = -1;
}

// --- observers ---

namespace {

// Null and an observer already in the set are ignored, so an observer is offered a message once
// and one removal is enough.
template <class T>
void addOnce(std::vector<T*>& set, T* observer) {
    if (observer && std::find(set.begin(), set.end(), observer) == set.end())
        set.push_back(observer);
}

// Removing an observer that is not in the set changes nothing.
template <class T>
void removeFrom(std::vector<T*>& set, T* observer) {
    set.erase(std::remove(set.begin(), set.end(), observer), set.end());
}

// An observer may remove itself or others (a table screen closing inside its handler), so the
// walk goes over a snapshot and asks the live set before each call. It may even end the room
// logic (the program closing from a handler): the walk keeps the object until it returns and
// offers nobody else once it is gone.
template <class T, class Call>
void dispatchOver(RoomLogic* logic, const std::vector<T*>& live, const Call& call) {
    // `live` is a member of `logic`, so this reference also keeps the vector valid for the lookups
    // below when a handler destroys the singleton.
    const hostkit::RefPtr<RoomLogic> keep(logic);
    const std::vector<T*> snapshot = live;
    // With observers A, B and C, if A removes B and answers 0, B is skipped and C is called. An
    // observer added during the walk waits for the next message.
    for (T* observer : snapshot) {
        if (std::find(live.begin(), live.end(), observer) == live.end())
            continue;
        if (call(observer) || RoomLogic::existing() != logic)
            return;
    }
}

} // namespace

void RoomLogic::addRoomObserver(IRoomEventMessage* observer) {
    addOnce(roomObservers_, observer);
}

void RoomLogic::removeRoomObserver(IRoomEventMessage* observer) {
    removeFrom(roomObservers_, observer);
}

void RoomLogic::addGameObServer(IGameMessage* observer) {
    addOnce(gameObservers_, observer);
}

void RoomLogic::removeGameObServer(IGameMessage* observer) {
    removeFrom(gameObservers_, observer);
}

void RoomLogic::dispatchRoomMessage(const RoomCall& call) {
    dispatchOver(this, roomObservers_, call);
}

void RoomLogic::dispatchGameMessage(const GameCall& call) {
    dispatchOver(this, gameObservers_, call);
}

// --- table factories ---

bool RoomLogic::BindGame(const std::string& name, GameFactory factory) {
    // emplace leaves an existing entry alone: binding a taken name answers false, and the first
    // factory stays until UnBindGame.
    return factories_.emplace(name, std::move(factory)).second;
}

bool RoomLogic::UnBindGame(const std::string& name) {
    return factories_.erase(name) != 0;
}

hostkit::Node* RoomLogic::startGameClient(const std::string& name) {
    auto it = factories_.find(name);
    // An unknown name and an empty factory both answer null.
    if (it == factories_.end() || !it->second)
        return nullptr;
    return it->second();
}

// --- table messages ---

int RoomLogic::AddGameLogicEvent(int id) {
    registerHandler(id, handlerOf(&RoomLogic::dealGameMessage));
    return 1;
}

// Unpacks one table message and offers it to the table observers. Answers -1 for an unreadable
// message and 1 otherwise, also when no observer handled it.
int RoomLogic::dealGameMessage(sMap* packet) {
    Answer answer = unpack(packet);
    if (!answer.readable())
        return -1;
    const int id = answer.id;
    def* record = answer.record.get();
    dispatchGameMessage(
        [id, record](IGameMessage* o) { return o->dealGameMessage(id, record) != 0; });
    // Nothing of this object is touched after the dispatch: an observer may have closed the
    // table. The record goes with the answer.
    return 1;
}

// --- room requests ---

int RoomLogic::initHallMessage() {
    // Registers the handlers for server addresses, room answers and resumes. The login handlers
    // are not among them: they are registered with each login, because the same three ids go to
    // onLoginAnswer or to onResumeLogin depending on which path sent the login.
    initCreateSocketCommunication();
    CreateRoomCommunication();
    initJoinSocketCommunication();
    JoinRoomCommunication();
    initReconnectGameResp();
    return 1;
}

// Both ids share one handler, which tells them apart by the id it unpacks; the other registrations
// below work the same way.
void RoomLogic::initCreateSocketCommunication() {
    for (int id : {MSG_CREATE_SERVER_OK, MSG_CREATE_SERVER_NONE})
        registerHandler(id, handlerOf(&RoomLogic::onCreateAddress));
}

void RoomLogic::CreateRoomCommunication() {
    for (int id : {MSG_CREATE_ROOM_OK, MSG_CREATE_ROOM_REFUSED, MSG_CREATE_ROOM_BUSY,
                   MSG_CREATE_ROOM_NO_CARDS})
        registerHandler(id, handlerOf(&RoomLogic::onCreateAnswer));
}

void RoomLogic::initJoinSocketCommunication() {
    for (int id : {MSG_JOIN_SERVER_OK, MSG_JOIN_SERVER_NONE})
        registerHandler(id, handlerOf(&RoomLogic::onJoinAddress));
}

void RoomLogic::JoinRoomCommunication() {
    for (int id :
         {MSG_JOIN_ROOM_OK, MSG_JOIN_ROOM_NOT_FOUND, MSG_JOIN_ROOM_REFUSED, MSG_JOIN_ROOM_QUIT})
        registerHandler(id, handlerOf(&RoomLogic::onJoinAnswer));
}

// Logs in to the game server in order to create a room; JoinGameSrv does the same in order to join
// roomNumber_. Answers 0 without a player or when the login was not sent.
int RoomLogic::InGameSrv() {
    cPlayer* p = player();
    return p ? sendGameSrv(p->getPid(), p->getAccount(), p->getPassword(), false) : 0;
}

int RoomLogic::JoinGameSrv() {
    cPlayer* p = player();
    return p ? sendGameSrv(p->getPid(), p->getAccount(), p->getPassword(), true) : 0;
}

// Fills the login template, sends it and registers the three login answers. `join` travels inside
// the handlers, so that onLoginAnswer knows which request to send next. The timer is armed after
// the send, so a send that answers 0 starts no wait.
int RoomLogic::sendGameSrv(const std::string&, const std::string& account,
                           const std::string& password, bool join) {
    Levels* login = requestTemplate("User");
    // The chain stops at the first change that answers 0, and then nothing is sent.
    if (login == nullptr || login->changeStrValue("name", account) == 0 ||
        login->changeStrValue("pass", password) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return 0;
    }
    CCConfig* link = config();
    if (link == nullptr || link->Sends(login, MSG_LOGIN, account) == 0)
        return 0;
    armOnce(kCheckTimer, &RoomLogic::updateForCheck);
    for (int id : {MSG_LOGIN_OK, MSG_LOGIN_REFUSED, MSG_LOGIN_REFUSED_QUIT}) {
        registerHandler(id, [join](sMap* packet) {
            RoomLogic* logic = RoomLogic::existing();
            return logic ? logic->onLoginAnswer(packet, join) : 0;
        });
    }
    return 1;
}

// Asks for a new room with the rounds and horse card chosen earlier. onLoginAnswer calls it, since
// the room request follows the login on the same link. RoomMode goes out one lower than
// chosenMode_, so 3 is sent as 2; verifyReconnect adds the 1 back.
int RoomLogic::landGameSrv() {
    cPlayer* p = player();
    Levels* create = requestTemplate("GameNumberType");
    if (p == nullptr || create == nullptr || create->changeIntValue("GameNumber", rounds_) == 0 ||
        create->changeIntValue("SelectHorse", horse_) == 0 ||
        create->changeIntValue("HorseSuit", horseSuit_) == 0 ||
        create->changeIntValue("HorsePoint", horsePoint_) == 0 ||
        create->changeIntValue("RoomMode", chosenMode_ - 1) == 0 ||
        create->changeStrValue("head", p->getHeadUrl()) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return 0;
    }
    // onCreateAnswer cancels this wait.
    armOnce(kWaitTimer, &RoomLogic::updateForWait);
    CCConfig* link = config();
    return link ? link->Sends(create, MSG_CREATE_ROOM, p->getAccount()) : 0;
}

// Asks to join `room`, for a fresh join as well as for a return after a lost link. onJoinAnswer or
// onResumeAnswer cancels the wait armed here, depending on which kind of answer the server gives.
int RoomLogic::landJoinGameSrv(const std::string& room) {
    raise(kCreateLoading);
    cPlayer* p = player();
    Levels* join = requestTemplate("JoinRoom");
    if (p == nullptr || join == nullptr || join->changeStrValue("roomNumber", room) == 0 ||
        join->changeStrValue("roomPassword", "0") == 0 ||
        join->changeStrValue("head", p->getHeadUrl()) == 0 ||
        join->changeIntValue("RoomMode", chosenMode_ - 1) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return 0;
    }
    armOnce(kWaitTimer, &RoomLogic::updateForWait);
    CCConfig* link = config();
    return link ? link->Sends(join, MSG_JOIN_ROOM, p->getAccount()) : 0;
}

std::string RoomLogic::getHorseInfo(char suit, char point) {
    // Remembered even when no card matches below, because landGameSrv sends both values.
    horseSuit_ = suit;
    horsePoint_ = point;
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    if (script == nullptr)
        return "";
    for (const char* name : {"Card1", "Card2", "Card3"}) {
        const Levels* card = script->getLevels(name);
        // The first of the three cards that matches in both values supplies the path. The char
        // arguments are compared by their numeric value.
        if (card && card->getIntValue("HorseSuit") == suit &&
            card->getIntValue("HorsePoint") == point)
            return card->getStrValue("path");
    }
    return "";
}

// --- the return to a running room ---

int RoomLogic::verifyReconnect() {
    // Finds the room to return to. The player's own record comes first and needs a seat of 0 or
    // more and a positive room number. Otherwise the requested room counts, provided a current
    // game server is known. -1 means there is no room, and chosenMode_ is dropped with it.
    cPlayer* p = player();
    if (const Levels* user = p ? p->getLevel("userdb", "userdb") : nullptr) {
        const int seat = user->getIntValue("SeatPos");
        const int room = user->getIntValue("roomNumber");
        const int mode = user->getIntValue("RoomMode");
        // The record counts modes from 1 and chosenMode_ from 2, so 1 to 3 become 2 to 4. Another
        // value leaves the current choice as it is.
        if (mode >= 1 && mode <= 3)
            chosenMode_ = mode + 1;
        if (seat >= 0 && room > 0)
            return room;
    }
    const int requested = saturatedInt(requestedRoom_, 0);
    CCConfig* c = config();
    if (c != nullptr && c->getCurrentGameSrv() != nullptr && requested != -1)
        return requested;
    chosenMode_ = -1;
    return -1;
}

namespace {

void sleepBeforeRetry() {
    hostkit::Clock::get().sleepFor(2000);
}

std::string text(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : std::string();
}

std::string countdownText(int seconds) {
    return NKTFormat(text("NO_25").c_str(), seconds);
}

GamePromptLayer* reconnectPrompt() {
    // Null when no scene runs, when the countdown prompt is closed, or when the scene has changed
    // since it was shown.
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    return running
               ? dynamic_cast<GamePromptLayer*>(running->childByName(RoomLogic::kReconnectPrompt))
               : nullptr;
}

long long nowMillis() {
    // Divided down to milliseconds, the unit kSlowConnectMs is compared in.
    return hostkit::Clock::get().now() / 1000;
}

} // namespace

// Opens the link to `server` and answers true when it stands. The record stays the caller's.
bool RoomLogic::connectTo(const Levels& server) {
    CCConfig* link = config();
    if (link == nullptr)
        return false;
    // Set before CilentOL, as at the other two places here that open a link.
    link->setRequestedClose(true);
    return link->CilentOL(server.getStrValue("IPv4"), server.getIntValue("PORT")) != nullptr;
}

// Returns to the game server. With `reconnect` true the link is opened again first; with false
// only the login is sent, on the link as it is. The outcome comes later through onResumeLogin: 1
// says only that this step was dealt with, which includes showing the prompt.
int RoomLogic::ReconnectGameSrv(bool reconnect) {
    CCConfig* link = config();
    cPlayer* p = player();
    if (link == nullptr || p == nullptr)
        return 0;
    if (reconnect) {
        // The link went while our login, our join or the table's state request was unanswered:
        // that try failed, so a server that drops every try ends at the prompt instead of being
        // tried again for ever.
        if (awaiting(kCheckTimer) || awaiting(kWaitTimer) || tableStateAsked_) {
            cancel(kCheckTimer);
            cancel(kWaitTimer);
            tableStateAsked_ = false;
            ++reconnectFailures_;
            // The count runs across tries until a return gets through. Starting from 0, the first
            // failure waits and tries again; the second makes it 2 and shows the prompt. Showing
            // the prompt does not clear it, so the next failure from there shows the prompt again
            // at once.
            if (reconnectFailures_ >= 2) {
                showReconnect(hostkit::Value(0));
                return 1;
            }
            sleepBeforeRetry();
        }
        // Without a room this becomes "-1", which onResumeLogin treats as nothing to join.
        const std::string room = NKTFormat("%d", verifyReconnect());
        p->setRoomNumber(room);
        roomNumber_ = room;
        const Levels* server = link->getCurrentGameSrv();
        // With no current game server to connect to, the server side is asked for one;
        // onPendingRoom goes on from its answer.
        if (server == nullptr) {
            clearRoomNumber();
            return 1;
        }
        const long long began = nowMillis();
        if (!connectTo(*server)) {
            // A failed try that lasted longer than kSlowConnectMs is not repeated but goes
            // straight to CallScene.
            if (nowMillis() - began > kSlowConnectMs) {
                link->CallScene();
                return 1;
            }
            ++reconnectFailures_;
            if (reconnectFailures_ < 2) {
                sleepBeforeRetry();
                // This recursion goes one level deep at most: the waits are already cleared, and
                // the next failed connect raises the count to 2.
                return ReconnectGameSrv(true);
            }
            showReconnect(hostkit::Value(0));
            return 1;
        }
    }
    Levels* login = requestTemplate("User");
    if (login == nullptr || login->changeStrValue("name", p->getAccount()) == 0 ||
        login->changeStrValue("pass", p->getPassword()) == 0) {
        showInternalFault(__LINE__, __FILE__);
        return 0;
    }
    link->Sends(login, MSG_LOGIN, p->getAccount());
    armOnce(kCheckTimer, &RoomLogic::updateForCheck);
    for (int id : {MSG_LOGIN_OK, MSG_LOGIN_REFUSED, MSG_LOGIN_REFUSED_QUIT})
        registerHandler(id, handlerOf(&RoomLogic::onResumeLogin));
    return 1;
}

// Takes the answer to a return's login. A first refusal repeats the login on the same link, a
// second shows the countdown prompt. On success the player's data is updated and, when roomNumber_
// is positive, the join request goes out.
int RoomLogic::onResumeLogin(sMap* packet) {
    cancel(kCheckTimer);
    Answer answer = unpack(packet);
    if (!answer.readable())
        return -1;
    if (answer.id == MSG_LOGIN_REFUSED || answer.id == MSG_LOGIN_REFUSED_QUIT) {
        ++reconnectFailures_;
        if (reconnectFailures_ < 2) {
            sleepBeforeRetry();
            ReconnectGameSrv(false);
        } else {
            showReconnect(hostkit::Value(1));
        }
        return 1;
    }
    CCConfig* link = config();
    cPlayer* p = player();
    // A record of another type ends the return here; this test is what makes the static_cast below
    // valid.
    if (link == nullptr || p == nullptr || (answer.record && !answer.as<sLevelManage>()))
        return -1;
    link->setPingSuspended(false);
    p->insert(static_cast<sLevelManage*>(answer.record.release()));
    if (p->getLevel("userdb", "userdb") == nullptr)
        return -1;
    // When a join goes out, the failure count stays until its answer arrives, so a server that
    // accepts the login but drops the join still uses up the tries.
    if (saturatedInt(roomNumber_, 0) > 0) {
        if (landJoinGameSrv(roomNumber_) == 0)
            return -1;
    } else {
        // Nothing to join: the road got through, and a later loss has its own quiet retry.
        reconnectFailures_ = 0;
    }
    gameServerLogin_ = true;
    ReconnectLoading::remove(hostkit::Director::get().runningScene());
    return 1;
}

// Opens the link to the current game server again and logs in. A first failed connect waits and
// goes over to the full return; a further one shows the prompt. Answers 0 when no game server is
// known.
int RoomLogic::_Reset() {
    CCConfig* link = config();
    const Levels* server = link ? link->getCurrentGameSrv() : nullptr;
    if (server == nullptr)
        return 0;
    if (connectTo(*server))
        return ReconnectGameSrv(false);
    ++reconnectFailures_;
    if (reconnectFailures_ > 1) {
        showReconnect(hostkit::Value(0));
        return 1;
    }
    sleepBeforeRetry();
    return ReconnectGameSrv(true);
}

// Asks which game server holds a room for this account; roomNumber_ itself is not changed. Without
// a player the request goes out with an empty account. onPendingRoom takes the answers.
void RoomLogic::clearRoomNumber() {
    cPlayer* p = player();
    if (CCConfig* link = config())
        link->Sends(MSG_HELD_ROOM_SERVER, p ? p->getAccount() : "");
    for (int id : {MSG_HELD_ROOM_SERVER_OK, MSG_HELD_ROOM_SERVER_NONE, MSG_RESUME_ROOM_GONE})
        registerHandler(id, handlerOf(&RoomLogic::onPendingRoom));
}

// An address leads to a connect and a login, a room that is gone leads to reconnectFailed, and any
// other id ends the search with 1.
int RoomLogic::onPendingRoom(sMap* packet) {
    Answer answer = unpack(packet);
    if (!answer.readable())
        return -1;
    if (answer.id == MSG_RESUME_ROOM_GONE)
        return reconnectFailed();
    if (answer.id != MSG_HELD_ROOM_SERVER_OK)
        return 1;
    const Levels* server = answer.as<Levels>();
    if (server == nullptr)
        return -1;
    // The answer frees its record on return, so the address is copied. The copy is handed over
    // only once the link stands; until then unique_ptr frees it on each early return.
    auto copy = std::make_unique<Levels>();
    if (!server->copy_Level(copy.get()) || !connectTo(*copy))
        return -1;
    // config() is used unchecked because connectTo answers true only when there is one.
    config()->setCurrentGameSrv(copy.release());
    gameServerLogin_ = true;
    return ReconnectGameSrv(false) != 0 ? 1 : -1;
}

int RoomLogic::initReconnectGameResp() {
    for (int id : {MSG_RESUME_ROOM, MSG_RESUME_ROOM_GONE, MSG_RESUME_ROOM_ENDED})
        registerHandler(id, handlerOf(&RoomLogic::onResumeAnswer));
    return 1;
}

// Puts the player back at the table from the state the server sent. The other two resume ids leave
// `state` null and so take the same branch as an incomplete state.
int RoomLogic::onResumeAnswer(sMap* packet) {
    cancel(kWaitTimer);
    Answer answer = unpack(packet);
    if (!answer.readable())
        return -1;
    sLevelManage* state = answer.id == MSG_RESUME_ROOM ? answer.as<sLevelManage>() : nullptr;
    LevelManage* seats = state ? state->getLevels("RoomSeatInfo") : nullptr;
    LevelManage* game = state ? state->getLevels("RoomGameState") : nullptr;
    const Levels* round = game ? game->getLevels("GameState") : nullptr;
    // A running room's state without its seats or its round cannot be entered: the room is
    // taken as gone. Its final totals are shown before the room is forgotten, which clears them.
    if (seats == nullptr || round == nullptr) {
        reconnectFailures_ = 0;
        raise(kRemoveLoading);
        reconnectFailed();
        if (CCConfig* c = config())
            c->ResetData();
        return 1;
    }
    if (cPlayer* p = player())
        p->setRoundALL(round->getIntValue("RoundCount"));
    // The seats are copied while this method still owns the record: setResumeAnswer receives it
    // next, and event handlers run before the seats are dispatched. The copy lives until the
    // return, which covers the observers' calls.
    auto copy = std::make_unique<LevelManage>();
    const bool copied = seats->copyLevel(copy.get(), true);
    config()->setResumeAnswer(answer.record.release());
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent("RECONNECT_SUCCESS_EVENT", hostkit::Value(true));
    if (!copied)
        return -1;
    LevelManage* entered = copy.get();
    // An observer may end the room logic, and members are still used after the dispatch.
    const hostkit::RefPtr<RoomLogic> keep(this);
    dispatchRoomMessage(
        [entered](IRoomEventMessage* o) { return o->InJoinGameRoom(entered) != 0; });
    // Back at the table: the road got through unless the table still waits for the room's state.
    if (!tableStateAsked_)
        reconnectFailures_ = 0;
    return 1;
}

// Ends a return whose room is gone: the reconnect display goes, and the final totals are shown if
// the player's data has them. The result is 1 on every path, also when there is nothing to show.
int RoomLogic::reconnectFailed() {
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    ReconnectLoading::remove(running);
    raise(kRemoveLoading);
    if (CCConfig* c = config())
        c->setReconnectOffers(0);
    cPlayer* p = player();
    const Levels* user = p ? p->getLevel("userdb", "userdb") : nullptr;
    if (user == nullptr)
        return 1;
    std::string totals = user->getStrValue("TotalRoundPoint");
    // An answer without totals has nothing to show either.
    if (totals.empty() || totals == "0") {
        if (running != nullptr)
            TipHelper::PopTipLayout(text("NO_16"), running);
        return 1;
    }
    // Owned here until initUI receives it, so the early returns below free it.
    std::unique_ptr<LevelManage> points(GetSelTotalPoint(totals));
    // chosenMode_ doubles as the table size for the result screen, so a mode outside 2 to 4 shows
    // no result.
    if (chosenMode_ < 2 || chosenMode_ > 4 || running == nullptr)
        return 1;
    tableSize_ = chosenMode_;
    auto* result = hostkit::create<GPoker::GPokerResultUI>();
    if (result == nullptr)
        return 1;
    result->initUI(points.release());
    result->connectFailedUI();
    running->add(result, GPoker::GPokerResultUI::kZOrder);
    return 1;
}

// Splits items of the form "name:nickname:points}" into a new manager that the caller owns, using
// up `text` as it goes. "p1:Ann:30}p2:Bob:12}" gives p1 with Ann and 30, and p2 with Bob and 12.
LevelManage* RoomLogic::GetSelTotalPoint(std::string& text) {
    auto* result = new LevelManage();
    while (!text.empty()) {
        // An empty item ("}" first) names nobody; the split step would take it whole.
        if (text.front() == '}') {
            text.erase(0, 1);
            continue;
        }
        // jumpString takes the item off the front of `text`, which is what brings the loop to its
        // end.
        std::string item = jumpString(text, '}');
        if (item.empty())
            continue;
        const std::string name = jumpString(item, ':');
        const std::string nickname = jumpString(item, ':');
        const int points = saturatedInt(jumpString(item, ':'), 0);
        auto record = std::make_unique<Levels>();
        record->insert("NickName", nickname);
        record->insert("LastTotalPoint", points);
        // A name given twice keeps its first item.
        if (result->insert(name, record.get()))
            record.release();
    }
    return result;
}

// Asks the player how to go on. A value of 1 comes from a repeatedly refused login and starts a
// countdown, after which updateForRecon changes the button. Any other value comes from a failed
// connection or an unanswered try and shows the question at once.
void RoomLogic::showReconnect(const hostkit::Value& value) {
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    // One prompt at a time: a second failure replaces the first one's prompt.
    if (running != nullptr)
        running->removeByName(kReconnectPrompt);
    GamePromptLayer* prompt = GamePromptLayer::createWithTwo();
    if (prompt == nullptr)
        return;
    if (value.asInt() == 1) {
        prompt->changeButton(false);
        // updateForRecon finds the prompt by this name at each tick.
        prompt->setName(kReconnectPrompt);
        prompt->init(1, countdownText(kReconnectCountdown), "");
        if (CCConfig* c = config())
            c->setReconnectCountdown(kReconnectCountdown);
        if (running != nullptr)
            running->scheduleEvery(
                kReconnectTick,
                [](float dt) {
                    if (RoomLogic* logic = RoomLogic::existing())
                        logic->updateForRecon(dt);
                },
                1.0);
    } else {
        prompt->changeButton(true);
        prompt->init(0, text("Question_8"), "");
    }
    // Both callbacks look the room logic up when pressed instead of holding `this`, since the
    // prompt belongs to the scene and can outlast it.
    prompt->setYesCallBack([](int kind) {
        if (RoomLogic* logic = RoomLogic::existing())
            logic->mOK(kind);
    });
    prompt->setNoCallBack([](int kind) {
        if (RoomLogic* logic = RoomLogic::existing())
            logic->mCancel(kind);
    });
}

void RoomLogic::updateForRecon(float) {
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    GamePromptLayer* prompt = reconnectPrompt();
    CCConfig* c = config();
    if (prompt == nullptr || c == nullptr) {
        // Nothing left to count down on.
        if (running != nullptr)
            running->unschedule(kReconnectTick);
        return;
    }
    // From a countdown of 3 the ticks show 2, 1 and 0. The fourth brings `left` to -1, which stops
    // the timer, restores the full count and changes the button.
    const int left = c->getReconnectCountdown() - 1;
    c->setReconnectCountdown(left);
    if (left >= 0) {
        prompt->setPrompt(countdownText(left));
        return;
    }
    prompt->setPrompt(countdownText(0));
    if (running != nullptr)
        running->unschedule(kReconnectTick);
    c->setReconnectCountdown(kReconnectCountdown);
    prompt->changeButton(true);
}

// For a non-zero kind the countdown is stopped and only the login is sent again on the present
// link; for 0 the link is opened anew first.
void RoomLogic::mOK(int kind) {
    if (kind != 0) {
        if (hostkit::Scene* running = hostkit::Director::get().runningScene())
            running->unschedule(kReconnectTick);
        if (CCConfig* c = config())
            c->setReconnectCountdown(kReconnectCountdown);
        ReconnectGameSrv(false);
        return;
    }
    ReconnectGameSrv(true);
}

void RoomLogic::mCancel(int) {
    if (CCConfig* c = config())
        c->CallScene();
}

// Goes back to the login server. A login that was sent raises the count, so the next call only
// shows a tip and clears it, and the call after that may try again. A failed connect or send
// leaves the count at 0.
void RoomLogic::reconnetLogingSvr() {
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    if (reloginTries_ != 0) {
        if (running != nullptr)
            TipHelper::PopTip(text("NO_5"), running);
        reloginTries_ = 0;
        return;
    }
    sleepBeforeRetry();
    CCConfig* link = config();
    cPlayer* p = player();
    if (link == nullptr || p == nullptr)
        return;
    link->setRequestedClose(true);
    if (link->CilentOL(p->getLoginHost(), p->getLoginPort()) == nullptr)
        return;
    Levels* login = requestTemplate("User");
    if (login != nullptr && link->Sends(login, MSG_LOGIN, p->getAccount()) != 0)
        ++reloginTries_;
}

// --- answers ---

int RoomLogic::onLoginAnswer(sMap* packet, bool join) {
    // The wait ends before the answer is even read, because an answer of whatever content has
    // arrived; left running, the timer would end in CallScene.
    cancel(kCheckTimer);
    Answer answer = unpack(packet);
    if (!answer.readable())
        return -1;
    if (answer.id == MSG_LOGIN_REFUSED || answer.id == MSG_LOGIN_REFUSED_QUIT) {
        const int id = answer.id;
        dispatchRoomMessage([id](IRoomEventMessage* o) { return o->ConnectRoom(id) != 0; });
        return -1;
    }
    // Tested while `answer` still owns the record: a record of the wrong type is then freed on
    // return.
    if (answer.record && answer.as<sLevelManage>() == nullptr)
        return -1;
    cPlayer* p = player();
    if (p == nullptr)
        return -1;
    p->insert(static_cast<sLevelManage*>(answer.record.release()));
    // The login counts only when the player now has its "userdb" data; without it no room request
    // is sent.
    if (p->getLevel("userdb", "userdb") == nullptr)
        return -1;
    const int sent = join ? landJoinGameSrv(roomNumber_) : landGameSrv();
    if (sent == 0)
        return -1;
    gameServerLogin_ = true;
    return 1;
}

// Connects to the address in addressReply_ and makes it the current game server. addressReply_ is
// empty afterwards on every path: freed on failure, handed over on success.
bool RoomLogic::connectToAddressReply() {
    CCConfig* link = config();
    if (link == nullptr || !addressReply_) {
        addressReply_.reset();
        return false;
    }
    link->setRequestedClose(true);
    const std::string host = addressReply_->getStrValue("IPv4");
    const int port = addressReply_->getIntValue("PORT");
    if (link->CilentOL(host, port) == nullptr) {
        addressReply_.reset();
        return false;
    }
    link->setCurrentGameSrv(addressReply_.release());
    return true;
}

// Takes the server address for a new room, connects to it and logs in through InGameSrv. When
// there is no server the observers are told; when connecting or logging in fails, the loading
// display is removed by event.
int RoomLogic::onCreateAddress(sMap* packet) {
    Answer answer = unpack(packet);
    if (!answer.readable())
        return -1;
    if (answer.id == MSG_CREATE_SERVER_NONE) {
        dispatchRoomMessage(
            [](IRoomEventMessage* o) { return o->ConnectRoom(MSG_CREATE_SERVER_NONE) != 0; });
        return 1;
    }
    if (answer.as<Levels>() == nullptr)
        return -1;
    // The static_cast is enough because as<Levels>() has just confirmed the type.
    addressReply_.reset(static_cast<Levels*>(answer.record.release()));
    if (!connectToAddressReply()) {
        raise(kRemoveLoading);
        return -1;
    }
    if (InGameSrv() == 0) {
        raise(kRemoveLoading);
        return -1;
    }
    return 1;
}

int RoomLogic::onJoinAddress(sMap* packet) {
    Answer answer = unpack(packet);
    if (!answer.readable())
        return -1;
    if (answer.id == MSG_JOIN_SERVER_NONE) {
        dispatchRoomMessage(
            [](IRoomEventMessage* o) { return o->JoinGameRoomError(MSG_JOIN_SERVER_NONE) != 0; });
        return 1;
    }
    if (answer.as<Levels>() == nullptr) {
        raise(kRemoveLoading);
        return -1;
    }
    addressReply_.reset(static_cast<Levels*>(answer.record.release()));
    if (!connectToAddressReply()) {
        raise(kRemoveLoading);
        return -1;
    }
    // A fresh join shares the login of a return: onResumeLogin then sends the join for
    // roomNumber_.
    return ReconnectGameSrv(false) != 0 ? 1 : -1;
}

// Hands the created room, or the id of a refusal, to the observers. The room belongs to `answer`
// and is freed on return.
int RoomLogic::onCreateAnswer(sMap* packet) {
    cancel(kWaitTimer);
    Answer answer = unpack(packet);
    if (!answer.readable()) {
        raise(kRemoveLoading);
        return -1;
    }
    const int id = answer.id;
    if (id != MSG_CREATE_ROOM_OK) {
        dispatchRoomMessage([id](IRoomEventMessage* o) { return o->CreateRoomError(id) != 0; });
        return 1;
    }
    // The room number goes into the player's record file names: digits only.
    Levels* room = answer.as<Levels>();
    if (room == nullptr || !allDigits(room->getStrValue("roomNumber"))) {
        raise(kRemoveLoading);
        return -1;
    }
    dispatchRoomMessage([room](IRoomEventMessage* o) { return o->InGameRoom(room) != 0; });
    return 1;
}

int RoomLogic::onJoinAnswer(sMap* packet) {
    cancel(kWaitTimer);
    Answer answer = unpack(packet);
    if (!answer.readable())
        return -1;
    // A refusal clears the count too, since a readable join answer shows that the server was
    // reached.
    reconnectFailures_ = 0;
    const int id = answer.id;
    if (id == MSG_JOIN_ROOM_OK) {
        LevelManage* seats = answer.as<LevelManage>();
        if (seats == nullptr)
            return -1;
        // The first group's RoundCount is taken for the whole room; without a seat record the
        // count is 0.
        const int rounds = seats->groups().empty()
                               ? 0
                               : seats->groups().begin()->second->getIntValue("RoundCount");
        if (cPlayer* p = player())
            p->setRoundALL(rounds);
        rounds_ = rounds;
        dispatchRoomMessage(
            [seats](IRoomEventMessage* o) { return o->InJoinGameRoom(seats) != 0; });
        return 1;
    }
    if (id == MSG_JOIN_ROOM_NOT_FOUND || id == MSG_JOIN_ROOM_REFUSED) {
        dispatchRoomMessage([id](IRoomEventMessage* o) { return o->JoinGameRoomError(id) != 0; });
        if (CCConfig* c = config())
            c->ResetData();
        return 1;
    }
    // Of the four registered ids only MSG_JOIN_ROOM_QUIT is left here, and no observer is told of
    // it.
    raise(kRemoveLoading);
    return -1;
}

// --- waits ---

void RoomLogic::armOnce(const char* key, void (RoomLogic::*expiry)(float)) {
    // The timer belongs to the running scene, and without one nothing is armed. awaiting and
    // cancel look only at the scene that runs when they are called.
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    if (running == nullptr)
        return;
    // Armed again, the wait starts over.
    running->scheduleOnce(
        key,
        [expiry](float dt) {
            if (RoomLogic* logic = RoomLogic::existing())
                (logic->*expiry)(dt);
        },
        kAnswerWait);
}

bool RoomLogic::awaiting(const char* key) {
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    return running != nullptr && running->isScheduled(key);
}

void RoomLogic::cancel(const char* key) {
    if (hostkit::Scene* running = hostkit::Director::get().runningScene())
        running->unschedule(key);
}

namespace {

void answerLate() {
    // Written out with flush before CallScene, so the flag is stored before the current flow is
    // left.
    hostkit::Settings::get().setBool("CloseSocket", true);
    hostkit::Settings::get().flush();
    if (CCConfig* c = config())
        c->CallScene();
}

} // namespace

// No answer to a create or join request came within kAnswerWait.
void RoomLogic::updateForWait(float) {
    answerLate();
}

// No answer to a login came within kAnswerWait.
void RoomLogic::updateForCheck(float) {
    answerLate();
}
