/*
 * Turns the server's table messages into seat, hand and score state and into calls on the table
 * screen, and sends the player's arrangement back. The constructor subscribes through Bind(), and
 * dealGameMessage() passes each message to one handler. A round runs from ready through the deal,
 * the arranging answers and all hands to the scores, which are refused when no hands came before
 * them. A screen call may close the table and delete this object, so handlers keep a weak pointer
 * to life_ and stop once it has expired.
 */
#include "GameTable/GPoker/GameTableLogic.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/NKTFormat.h"
#include "Basic/sLevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "Interface/RoomLogic.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <algorithm>
#include <functional>

namespace GPoker {

namespace {

// Scores below this are a server's "no score" and show as 0.
constexpr int kLowestScore = -99998;
// Round totals below this count as 0 in the round's sum.
constexpr int kLowestTotal = -9999;
// Thirteen cards fill the three rows exactly: 3 in SetOne(), 5 in SetTwo() and 5 in SetThree().
constexpr int kHandSize = 13;

CCConfig* config() {
    return Singleton<CCConfig>::mSingleton;
}

cPlayer* player() {
    return Singleton<cPlayer>::mSingleton;
}

// Null without a player or without a registry; a non-negative result of viewOf() proves that it is
// there.
cPlayer::SeatManager* seatRegistry() {
    cPlayer* p = player();
    return p ? p->getSeats() : nullptr;
}

int tableSize() {
    return RoomLogic::getSingletonPtr()->getGameMode();
}

hostkit::Scene* runningScene() {
    return hostkit::Director::get().runningScene();
}

void removeLoading() {
    if (hostkit::Scene* scene = runningScene())
        LoadingLayer::removeLoading(scene);
}

// Listeners run inside this call and may close the table, so a caller that goes on using its
// members must test life_ afterwards.
void raiseEngineEvent(const char* name) {
    hostkit::Director::get().events().dispatchCustom(name);
}

// A group of the update scripts' block "config"; null when any of it is missing.
Levels* updateConfig(const std::string& group) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* block = db ? db->getHttpUpAutoSpript("config") : nullptr;
    return block ? block->getLevels(group) : nullptr;
}

// The base score added to every shown score; 0 when it is not configured.
int baseScore() {
    const Levels* group = updateConfig("config");
    // LEVELS_NO_VALUE marks a missing group or field; added to a score as it is, it would show a
    // senseless number.
    const int value = group ? group->getIntValue("JiFen") : LEVELS_NO_VALUE;
    return value == LEVELS_NO_VALUE ? 0 : value;
}

// The room the record was started under: the player's room, which every road into a room sets
// (creating a room leaves the room logic's number untouched), else the room logic's.
std::string recordRoom() {
    cPlayer* p = player();
    const std::string room = p ? p->getRoomNumber() : std::string();
    if (!room.empty() && room != cPlayer::kNoRoom)
        return room;
    return RoomLogic::getSingletonPtr()->GetGameNumber();
}

// A name as one field of the result line, whose fields are cut at spaces: its spaces become
// no-break spaces (it still reads the same), and a missing name a placeholder.
std::string recordName(const std::string& name) {
    if (name.empty())
        return "NoName";
    std::string out;
    // Going byte by byte is fine for UTF-8 names, since the byte of a space does not occur inside
    // a longer character.
    for (char c : name) {
        if (c == ' ')
            out += "\xC2\xA0";
        else
            out += c;
    }
    return out;
}

// The limit itself is still a score: -99998 is shown as it is, while -99999 becomes 0.
int shownScore(int score) {
    return score < kLowestScore ? 0 : score;
}

// Compares with the text "false" alone, so any other content of Master, an empty text included,
// marks the seat as the owner's.
bool isOwner(const Levels& seat) {
    return seat.getStrValue("Master") != "false";
}

// A card as the servers send it; false for a missing or impossible value.
bool readCard(const Levels* group, POKER& card) {
    if (group == nullptr)
        return false;
    const int point = group->getIntValue("PokerPoint");
    const int suit = group->getIntValue("PokerSuit");
    // Both 1 and 14 pass because an ace may come as either, and sameCard() treats the two as
    // equal. The test stands before the narrowing to int8_t, so a large number cannot wrap round
    // into a valid card.
    if (point < 1 || point > 14 || suit < 1 || suit > 4)
        return false;
    card = POKER(static_cast<int8_t>(suit), static_cast<int8_t>(point));
    return true;
}

// The number of card groups of a hand: those named by the prefix and decimal digits only. A
// hand holds exactly 13, "0" to "12" after the prefix; any other count is a corrupt hand.
size_t cardGroups(const LevelManage& hand, const std::string& prefix) {
    size_t count = 0;
    for (const auto& group : hand.groups()) {
        const std::string& name = group.first;
        // The name must be longer than the prefix, so "PokerInfo_" alone is not counted. With an
        // empty prefix "12" counts and "SeatPos" does not.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            std::all_of(name.begin() + prefix.size(), name.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            ++count;
    }
    return count;
}

// The suit must be equal, and the points too, except that an ace held as 1 matches one given as 14
// and the other way round.
bool sameCard(const POKEREX& held, const POKER& c) {
    if (held.suit != c.suit)
        return false;
    const auto ace = [](int point) { return point == 1 || point == 14; };
    return held.point == c.point || (ace(held.point) && ace(c.point));
}

// Copies the record player by player. dealGameCompare() needs this because it adds fields to the
// copy it shows, which must not appear in the message or in the kept round.
std::unique_ptr<sLevelManage> copyOf(const sLevelManage& record) {
    auto copy = std::make_unique<sLevelManage>();
    for (const auto& entry : record.managers())
        copy->insertCopy(entry.first, entry.second.get());
    return copy;
}

// The prompts of leaving and dissolving that exist once, by their name on the running scene.
constexpr const char* kOwnRequestPrompt = "GAMESERVER_CTECT_QUIT";
constexpr const char* kVotePrompt = "GAMESERVER_CTECT_CLIENT_QUIT";
constexpr const char* kWaitPrompt = "GAMESERVER_CTECT_QUIT_WAIT";
constexpr const char* kRefusedPrompt = "GAMESERVER_CTECT_QUIT_NO";

std::string text(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    return db ? db->getText2(key, "Text_China") : "";
}

// Asked before a named prompt is opened, so that a repeated server message does not stack a second
// one on the first.
bool sceneHas(const char* name) {
    hostkit::Scene* scene = runningScene();
    return scene != nullptr && scene->childByName(name) != nullptr;
}

void removeNamedPrompt(const char* name) {
    if (hostkit::Scene* scene = runningScene()) {
        if (hostkit::Node* prompt = scene->childByName(name))
            prompt->removeFromParent();
    }
}

// A prompt over the running scene showing `content` under `id`, named when `name` is given.
// These run after the table may have closed, so they touch the scene only.
void showPrompt(bool twoButtons, int id, const std::string& content, const char* name,
                std::function<void(int)> yes, std::function<void(int)> no) {
    GamePromptLayer* prompt =
        twoButtons ? GamePromptLayer::createWithTwo() : GamePromptLayer::createWithOne();
    if (prompt == nullptr)
        return;
    // An empty function is not passed on, so that button keeps what the prompt does by itself.
    if (yes)
        prompt->setYesCallBack(std::move(yes));
    if (no)
        prompt->setNoCallBack(std::move(no));
    prompt->init(id, content, "");
    // sceneHas() and removeNamedPrompt() find the prompt by this name; one without a name cannot
    // be closed from here.
    if (name != nullptr)
        prompt->setName(name);
}

// Null when there is no scene or no result screen on it. Callers use the result to choose between
// that screen and the table.
GPokerResultUI* openResultScreen() {
    hostkit::Scene* scene = runningScene();
    return scene ? dynamic_cast<GPokerResultUI*>(scene->childByName(GPokerResultUI::kName))
                 : nullptr;
}
} // namespace

GameTableLogic::GameTableLogic(GameTableUICallback* callback, int seats)
    : callback_(callback), seats_(seats) {
    // The flags are indexed by view seat and start at zero through the empty parentheses. Without
    // seats the array stays null, and viewOfSeat() then gives -1, so no handler indexes it.
    if (seats > 0)
        readyFlags_.reset(new uint8_t[seats]());
    Bind();
    initGameData();
}

GameTableLogic::~GameTableLogic() {
    Clear();
    // Its answers call this controller: left open, it would answer nothing and keep the next
    // table's vote from showing its own prompt and timer.
    removeNamedPrompt(kVotePrompt);
}

// --- messages ---

void GameTableLogic::Bind() {
    // Every id listed here has its case in dealGameMessage(); a new message needs both, since an
    // id without a case is answered with 1 and nothing else happens.
    for (int id : {MSG_PLAYER_CHAT,
                   MSG_PLAYER_CHAT_ALT,
                   MSG_READY_OK,
                   MSG_PLAYER_READY,
                   MSG_READY_REFUSED,
                   MSG_PLAYER_SAT,
                   MSG_DEAL,
                   MSG_ARRANGE_OK,
                   MSG_PLAYER_ARRANGED,
                   MSG_ARRANGE_REFUSED,
                   MSG_ARRANGE_REFUSED_OTHER,
                   MSG_ALL_HANDS,
                   MSG_SCORES,
                   MSG_EXTEND_OK,
                   MSG_PLAYER_EXTENDED,
                   MSG_EXTEND_NOTICE,
                   MSG_LEAVE_ROOM_OK,
                   MSG_LEAVE_ROOM_REFUSED,
                   MSG_PLAYER_LEFT,
                   MSG_DISSOLVE_VOTE,
                   MSG_DISSOLVE_DONE,
                   MSG_DISSOLVE_REFUSED,
                   MSG_DISSOLVE_WAIT,
                   MSG_PLAYER_DROPPED,
                   MSG_ROOM_CLOSED,
                   MSG_RESUME_ARRANGING_ANSWER,
                   MSG_RESEND_CARDS_ANSWER,
                   MSG_ARRANGE_STATE,
                   MSG_LEAVE_ASKED})
        AddEventListener(id);
}

// The id decides what type the record has: Levels for news about one player, LevelManage for a
// deal or the arranging states, sLevelManage for the hands or scores of all. The handlers that
// read it find out by dynamic_cast, which gives null for any other type.
int GameTableLogic::dealGameMessage(int id, def* record) {
    switch (id) {
    case MSG_PLAYER_SAT:
        dealSitDown(record);
        return 1;
    case MSG_RESUME_ARRANGING_ANSWER:
    case MSG_ARRANGE_STATE:
    case MSG_ARRANGE_OK:
    case MSG_PLAYER_ARRANGED:
    case MSG_ARRANGE_REFUSED:
    case MSG_ARRANGE_REFUSED_OTHER:
        return dealOperatorCard(id, record);
    case MSG_RESEND_CARDS_ANSWER:
    case MSG_DEAL:
        return dealSendCardResp(record);
    case MSG_LEAVE_ROOM_OK:
    case MSG_LEAVE_ROOM_REFUSED:
    case MSG_PLAYER_LEFT:
    case MSG_PLAYER_DROPPED:
    case MSG_ROOM_CLOSED:
    case MSG_LEAVE_ASKED:
        return dealExitGameNoStart(id, record);
    case MSG_DISSOLVE_DONE:
    case MSG_DISSOLVE_REFUSED:
    case MSG_DISSOLVE_WAIT:
    case MSG_DISSOLVE_VOTE:
        return dealExitGameStart(id, record);
    case MSG_READY_OK:
    case MSG_PLAYER_READY:
    case MSG_READY_REFUSED:
        return dealUserReady(id, record);
    case MSG_ALL_HANDS:
        return dealGameResult(record);
    case MSG_SCORES:
        return dealGameCompare(record);
    case MSG_EXTEND_OK:
    case MSG_PLAYER_EXTENDED:
    case MSG_EXTEND_NOTICE:
        return dealRebuy(id, record);
    case MSG_PLAYER_CHAT:
    case MSG_PLAYER_CHAT_ALT:
        return dealUserChart(id, record);
    default:
        return 1;
    }
}

// Enters the player in the seat registry, then shows the seat and checks whether the table is
// full. A failed entry, a seat outside this table or an empty avatar ends it with 0.
int GameTableLogic::dealSitDown(def* record) {
    const Levels* sat = dynamic_cast<Levels*>(record);
    if (sat == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return 0;
    }
    const std::string account = sat->getStrValue("Nameid");
    const std::string nickname = sat->getStrValue("NickName");
    const std::string userId = sat->getStrValue("UserID");
    const std::string head = sat->getStrValue("head");
    const std::string ip = sat->getStrValue("strIPAddr");
    const int seat = sat->getIntValue("SeatNum");
    const int score = shownScore(sat->getIntValue("TRPToNow"));
    const bool owner = isOwner(*sat);

    cPlayer* p = player();
    cPlayer::SeatManager* seats = p ? p->makeSeats() : nullptr;
    if (seats == nullptr || seats->insertPlayer(account, nickname, head, seat, score, owner) == 0)
        return 0;
    // Registered, but shown only with a seat of this table and an avatar.
    const int view = viewOfSeat(seat);
    if (seat == LEVELS_NO_VALUE || head.empty() || view < 0)
        return 0;
    // life_ ends together with this object, so an expired pointer after a screen call means that
    // no member may be touched any more.
    const std::weak_ptr<void> alive = life_;
    // The base score is added for display alone. The registry got the plain score above, and
    // loadUser() adds the base again each time it draws a seat.
    callback_->addUser(view, account, head, nickname, score + baseScore(), owner,
                       readyFlags_[view] != 0, ip, userId, eUserOnline);
    if (!alive.expired())
        checkUserFull();
    return 1;
}

// Handles the own ready answer, another player's ready and the refusal. The loading overlay goes
// first in all three cases, because each one ends the wait.
int GameTableLogic::dealUserReady(int id, def* record) {
    removeLoading();
    if (id == MSG_READY_REFUSED) {
        DBConfig* db = Singleton<DBConfig>::mSingleton;
        if (hostkit::Scene* scene = runningScene())
            TipHelper::PopTipText(db ? db->getText2("NO_14", "Text_China") : "", scene);
    } else if (id == MSG_READY_OK) {
        // Clears the last round and all ready flags, so the own flag has to be set after it. View
        // seat 0 is the own seat.
        initGameData();
        if (readyFlags_)
            readyFlags_[0] = 1;
        if (cPlayer::SeatManager* seats = seatRegistry())
            seats->SetReady(ownAccount(), true);
        // A local copy, because callback_ is a member and could not be read after the first call
        // if that call closed the table.
        GameTableUICallback* const screen = callback_;
        const std::weak_ptr<void> alive = life_;
        screen->showUserReady(0, true);
        if (!alive.expired())
            screen->closeReadyBtn();
    } else if (id == MSG_PLAYER_READY) {
        initGameData();
        const Levels* ready = dynamic_cast<Levels*>(record);
        const std::string account = ready ? ready->getStrValue("Account") : "";
        const int view = viewOf(account);
        if (view >= 0) {
            readyFlags_[view] = 1;
            // No null check is needed: the view came from viewOf(), which gives -1 without a
            // registry.
            seatRegistry()->SetReady(account, true);
            callback_->showUserReady(view, true);
        }
    }
    return 0;
}

int GameTableLogic::dealUserChart(int, def* record) {
    const Levels* chat = dynamic_cast<Levels*>(record);
    if (chat == nullptr)
        return 1;
    const std::string account = chat->getStrValue("Account");
    const int view = viewOf(account);
    // ChatID carries either a quick phrase or typed text. It is read as a number first, and 1 to
    // 12 is a phrase; anything else is read again as text below.
    const int phrase = chat->getIntValue("ChatID");
    if (phrase >= 1 && phrase <= 12) {
        const int sex = chat->getIntValue("Sex");
        // Sex 0 is reported as 1, so that a player without a stated sex still gets a voice.
        if (view >= 0)
            callback_->UserChart(view, phrase, sex == 0 ? 1 : sex);
        return 1;
    }
    const std::string text = chat->getStrValue("ChatID");
    // The text "0" is dropped here and answered with 0, before it can reach a bubble.
    if (text == "0")
        return 0;
    if (view >= 0)
        callback_->UserChat(view, text, account);
    return 1;
}

// Serves a new deal and the cards sent again after a reconnect alike. It checks the whole hand
// before changing any state, then sets the round, charges the room, rebuilds the own hand and
// shows it. Between these steps it tests whether the table still exists.
int GameTableLogic::dealSendCardResp(def* record) {
    const std::weak_ptr<void> alive = life_;
    raiseEngineEvent("GameOver");
    if (alive.expired())
        return 1;
    removeLoading();
    if (CCConfig* c = config())
        c->setReconnectOffers(0);
    const LevelManage* deal = dynamic_cast<LevelManage*>(record);
    if (deal == nullptr)
        return 1;

    // A deal is whole or it is not played: the connection is given up.
    std::vector<POKER> cards;
    for (int i = 0; i < kHandSize; ++i) {
        POKER card;
        if (readCard(deal->getLevels(NKTFormat("PokerInfo_%d", i)), card))
            cards.push_back(card);
    }
    // Both tests are needed. A missing or impossible card makes the first one fail, while a
    // surplus group such as PokerInfo_13 leaves 13 good cards and shows up in the second count.
    if (cards.size() != kHandSize || cardGroups(*deal, "PokerInfo_") != kHandSize) {
        if (CCConfig* c = config())
            c->CallScene();
        return 0;
    }

    if (const Levels* special = deal->getLevels("PokSpecialType"))
        specialType_ = special->getIntValue("SpecialType");
    callback_->setIsInGame(true);
    if (cPlayer* p = player())
        p->setInGame(true);
    if (alive.expired())
        return 1;
    if (const Levels* round = deal->getLevels("GameRoundNum")) {
        round_ = round->getIntValue("RoundIndex");
        callback_->setRoomNum(round_);
        if (alive.expired())
            return 1;
        cPlayer::SeatManager* seats = seatRegistry();
        const Levels* own = seats ? seats->getPlayer(ownAccount()) : nullptr;
        // The charge is made by the owner's client alone and with a deal of round 1; later rounds
        // and the other players skip it.
        if (round_ == 1 && own != nullptr && isOwner(*own))
            chargeRoomCards();
        if (alive.expired())
            return 1;
    }

    // A new deal replaces the hand, also when the same deal comes twice.
    ownHand_.clear();
    // A used value of 0 means not placed; 1 to 3 name the row the card lies in.
    for (const POKER& c : cards)
        ownHand_.push_back(POKEREX{c.point, c.suit, 0});
    cPlayer::SeatManager* seats = seatRegistry();
    const int ownSeat = seats ? seats->getSeatNum(ownAccount()) : LEVELS_NO_VALUE;
    MY_DEAL& mine = hands_[ownAccount()];
    // -1 stands for no seat, so that LEVELS_NO_VALUE does not get into the deal.
    mine.seat = ownSeat == LEVELS_NO_VALUE ? -1 : ownSeat;
    mine.specialType = static_cast<int8_t>(specialType_);
    mine.cards = cards;

    GameTableUICallback* const screen = callback_;
    // The screen gets a pointer into hands_. It goes bad when initGameData(), Clear() or the next
    // dealGameResult() empties the map, so it must not be kept beyond that.
    screen->ShowHandCardList(&mine, false);
    if (alive.expired())
        return 1;
    checkUserFull();
    if (!alive.expired())
        screen->closeReadyBtn();
    return 1;
}

// Lowers the local counts by the room's price: cards first, then gold for the cards that are
// missing. With a price of 3, a rate of 10, 1 card and 50 gold, topUp is 20; 50 + 10 reaches 30,
// so 0 cards and 30 gold remain, and the screen is told 1 card and 20 gold.
void GameTableLogic::chargeRoomCards() {
    const Levels* mode = updateConfig(NKTFormat("config%d", tableSize()));
    cPlayer* p = player();
    Levels* user = p ? p->getLevel("userdb", "userdb") : nullptr;
    if (mode == nullptr || user == nullptr)
        return;
    // The selection counts from 0 and the configuration from 1, so selection 0 reads NeedCard1.
    const int need =
        mode->getIntValue(NKTFormat("NeedCard%d", RoomLogic::getSingletonPtr()->getSelect() + 1));
    const int rate = mode->getIntValue("oneCard2Gold");
    const int cards = user->getIntValue("Card");
    const int gold = user->getIntValue("Gold");
    // What is not configured or not known is not charged: the servers keep the real count.
    if (need <= 0 || rate < 0 || cards == LEVELS_NO_VALUE || gold == LEVELS_NO_VALUE)
        return;
    if (cards >= need) {
        user->changeIntValue("Card", cards - need);
        callback_->showUseCard(need, 0);
        return;
    }
    // Widened before the multiplication, since rate times cards could overflow an int.
    const long long topUp = static_cast<long long>(rate) * (need - cards);
    // The same as gold >= topUp, with the value of the held cards added on both sides. When it
    // fails, neither count is changed.
    if (gold + static_cast<long long>(rate) * cards >= static_cast<long long>(need) * rate) {
        user->changeIntValue("Card", 0);
        user->changeIntValue("Gold", static_cast<int>(gold - topUp));
    }
    callback_->showUseCard(cards, static_cast<int>(topUp));
}

// Handles all messages about arranging: the table state after a reconnect, the state of a single
// player, and the answers to the own arrangement. The overlay that SendOpenCards() put up is
// removed first.
int GameTableLogic::dealOperatorCard(int id, def* record) {
    const std::weak_ptr<void> alive = life_;
    GameTableUICallback* const screen = callback_;
    removeLoading();
    switch (id) {
    case MSG_RESUME_ARRANGING_ANSWER: {
        if (CCConfig* c = config())
            c->setReconnectOffers(0);
        RoomLogic::getSingletonPtr()->tableStateCame();
        if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
            bus->TriggerEvent("HallEvent.REMOVE.LOADING", hostkit::Value(0));
        bool ownDone = false;
        if (const LevelManage* states = dynamic_cast<LevelManage*>(record)) {
            if (const Levels* round = states->getLevels("GameRoundNum")) {
                const int index = round->getIntValue("RoundIndex");
                // A missing or zero index must not overwrite a round number that is already known.
                if (index >= 1)
                    round_ = index;
            }
            const std::string own = ownAccount();
            for (const auto& group : states->groups()) {
                const std::string& name = group.first;
                const size_t cut = name.find('_');
                // Group names start with "acc", and the account follows the first underscore.
                // Cutting at the first one keeps later ones in the account: "acc0_x_7" gives
                // "x_7".
                if (cut == std::string::npos || name.compare(0, 3, "acc") != 0 || cut < 3)
                    continue;
                const std::string account = name.substr(cut + 1);
                const int state = group.second->getIntValue("MchState");
                const int view = viewOf(account);
                // State 1 is the finished arrangement. Found for the own account, it decides below
                // that the cards need not be asked for again.
                if (account == own && state == 1)
                    ownDone = true;
                if (view >= 0)
                    screen->OperatorCardSuccess(view, state);
                if (alive.expired())
                    return 1;
            }
        }
        // The own hand is still open, so its cards are requested. The answer arrives as
        // MSG_RESEND_CARDS_ANSWER and runs through dealSendCardResp() like a deal, which also sets
        // the in-game state.
        if (!ownDone) {
            CCConfig* c = config();
            return c ? c->Sends(MSG_RESEND_CARDS, ownAccount()) : 0;
        }
        // The own hand is already in, so no deal will follow; what dealSendCardResp() would have
        // set on the screen and the player is set here.
        screen->OperatorCardSuccess(0);
        if (!alive.expired())
            screen->showReadyButton(false);
        if (!alive.expired())
            screen->setIsInGame(true);
        if (cPlayer* p = player())
            p->setInGame(true);
        if (!alive.expired())
            checkUserFull();
        return 1;
    }
    case MSG_ARRANGE_STATE:
        if (const Levels* state = dynamic_cast<Levels*>(record)) {
            const int view = viewOf(state->getStrValue("Account"));
            if (view >= 0)
                callback_->OperatorCardSuccess(view, state->getIntValue("MchState"));
        }
        return 1;
    case MSG_ARRANGE_OK:
        // The event goes out before the screen call, and a listener may close the table, hence the
        // test in between.
        raiseEngineEvent("GameStart");
        if (!alive.expired())
            screen->OperatorCardSuccess(0);
        return 1;
    case MSG_PLAYER_ARRANGED:
        if (const Levels* done = dynamic_cast<Levels*>(record)) {
            const int view = viewOf(done->getStrValue("Account"));
            if (view >= 0)
                callback_->OperatorCardSuccess(view);
        }
        return 1;
    case MSG_ARRANGE_REFUSED:
    case MSG_ARRANGE_REFUSED_OTHER:
        callback_->OperatorCardFailed(id);
        return 1;
    default:
        return 1;
    }
}

// Reads every player's hand for the showdown and replaces hands_ with them, the own one included.
// It also sets resultPending_, without which dealGameCompare() refuses the scores that follow.
int GameTableLogic::dealGameResult(def* record) {
    resultPending_ = 1;
    handCount_ = 0;
    bool whole = true;
    if (const sLevelManage* all = dynamic_cast<sLevelManage*>(record)) {
        hands_.clear();
        for (const auto& entry : all->managers()) {
            const LevelManage& groups = *entry.second;
            ++handCount_;
            MY_DEAL deal;
            for (int i = 0; i < kHandSize; ++i) {
                POKER card;
                // In this message the cards are named "0" to "12" without a prefix, unlike in a
                // deal.
                if (readCard(groups.getLevels(std::to_string(i)), card))
                    deal.cards.push_back(card);
            }
            if (const Levels* special = groups.getLevels("PokerSpecialType"))
                deal.specialType = static_cast<int8_t>(special->getIntValue("SpecialType"));
            if (const Levels* seat = groups.getLevels("SeatPos"))
                deal.seat = seat->getIntValue("Pos");
            // One bad hand is enough to turn this false for good, since each step is joined with
            // the earlier result.
            whole = whole && deal.cards.size() == kHandSize && cardGroups(groups, "") == kHandSize;
            hands_[entry.first] = std::move(deal);
        }
    }
    // A showdown that does not hold every player's whole hand is a broken connection.
    if (handCount_ != tableSize() || !whole) {
        if (CCConfig* c = config())
            c->CallScene();
        return 0;
    }
    handCount_ = 0;
    const std::weak_ptr<void> alive = life_;
    callback_->setIsInGame(true);
    if (cPlayer* p = player())
        p->setInGame(true);
    if (!alive.expired())
        checkUserFull();
    return 1;
}

// The caller passes its own line, so the fault report points to the check that failed and not to
// this helper. The result 0 can be returned directly.
int GameTableLogic::abandonScores(int line) {
    releaseRoundResults();
    showInternalFault(line, __FILE__);
    return 0;
}

// Works out the scores after the showdown: it decides whether this was the room's last round,
// writes the round into the index, stores each player's total and gives the screen its own
// enriched copy of the record.
int GameTableLogic::dealGameCompare(def* record) {
    if (resultPending_ == 0) {
        // Scores without the showdown before them: the connection is out of step.
        hostkit::Settings::get().setBool("CloseSocket", true);
        hostkit::Settings::get().flush();
        if (CCConfig* c = config())
            c->CallScene();
        return 0;
    }
    ReconnectLoading::remove(runningScene());
    CCConfig* c = config();
    if (c)
        c->setReconnectOffers(0);
    RoomLogic::getSingletonPtr()->tableStateCame();
    // The round number is 0 when no deal or state message has set it since the last
    // initGameData(); the resumed round fills the gap.
    if (round_ < 1 && c)
        round_ = c->getResumedRound();
    cPlayer* p = player();
    // The player keeps this flag, and the continue button of the round panel reads it to choose
    // between the final screen and the next round.
    const bool roundEnd = p != nullptr && p->getRoundALL() == round_;
    if (p)
        p->setIsRoundEND(roundEnd);
    if (roundEnd && c)
        c->setResumeAnswer(nullptr);

    const sLevelManage* scores = dynamic_cast<sLevelManage*>(record);
    cPlayer::SeatManager* seats = seatRegistry();
    if (scores == nullptr || seats == nullptr || seats->getTable() == nullptr)
        return abandonScores(__LINE__);

    const std::string owner = recordName(seats->getMaster());
    // The line holds the round, the owner, then a name and a total per player, split by spaces.
    // Round 2 with owner A, A at 5 and B at -5 gives "2 A A 5 B -5 ". This is why names pass
    // through recordName().
    std::string line = NKTFormat("%d ", round_) + owner + " ";
    roundResults_.push_back(copyOf(*scores));
    std::unique_ptr<sLevelManage> shown = copyOf(*scores);

    for (const auto& entry : scores->managers()) {
        const std::string& account = entry.first;
        const Levels* settle = entry.second->getLevels("SettlePoint");
        LevelManage* shownGroups = shown->getLevels(account);
        Levels* shownSettle = shownGroups ? shownGroups->getLevels("SettlePoint") : nullptr;
        // Leaving in the middle is possible because shown still belongs to its unique_ptr and is
        // freed on return.
        if (settle == nullptr || shownSettle == nullptr)
            return abandonScores(__LINE__);
        int sum = 0;
        for (const auto& kept : roundResults_) {
            const LevelManage* groups = kept->getLevels(account);
            const Levels* point = groups ? groups->getLevels("SettlePoint") : nullptr;
            if (point != nullptr) {
                const int all = point->getIntValue("PointAll");
                // -9999 is still added as it is, -10000 adds 0.
                sum += all >= kLowestTotal ? all : 0;
            }
        }
        const Levels* seat = seats->getPlayer(account);
        const std::string nickname = seat ? seat->getStrValue("NickName") : "";
        line += recordName(nickname) + " " + settle->getStrValue("PointAll") + " ";
        // These two fields go into the copy for the screen; the received record stays as it came.
        shownSettle->insert("AllScore", sum);
        shownSettle->insert("Name", nickname);
        seats->setLastTotalPoint(account, settle->getStrValue("PointTotal"));
    }
    // abandonScores() empties the list as well, so no kept round survives either way out.
    releaseRoundResults();

    if (cIndexManger* index = Singleton<cIndexManger>::mSingleton) {
        index->SaveIndex(ownAccount(), NKTFormat("%d", tableSize()), recordRoom(), true, owner,
                         round_, line, "GameIndexData.db");
    }
    // Used up: another score message needs a new showdown first.
    resultPending_ = 0;
    if (p)
        p->setInGame(true);
    GameTableUICallback* const screen = callback_;
    const std::weak_ptr<void> alive = life_;
    // release() passes ownership of the copy to the screen, while hands_ is lent and stays with
    // this object.
    screen->ShowGameResult(round_, &hands_, shown.release(), false);
    if (!alive.expired())
        screen->setIsInGame(true);
    if (!alive.expired())
        screen->showReadyButton(false);
    return 1;
}

int GameTableLogic::dealExitGame(int, def*) {
    return 1;
}

// Handles leaving without a vote: the answers to the own request, other players who left or
// dropped, and a room the server closed.
int GameTableLogic::dealExitGameNoStart(int id, def* record) {
    const Levels* fields = dynamic_cast<Levels*>(record);
    switch (id) {
    case MSG_LEAVE_ROOM_OK:
        // State and connection data are cleared first, because this object no longer exists after
        // exitRoom().
        Clear();
        if (CCConfig* c = config())
            c->ResetData();
        // Closes the table, which deletes this controller: nothing may follow.
        callback_->exitRoom();
        return 1;
    case MSG_LEAVE_ROOM_REFUSED:
        // mOK() acts on the dissolve vote's id alone, so confirming this prompt does nothing on
        // the table.
        showPrompt(false, MSG_LEAVE_ROOM_REFUSED, text("Error_6"), nullptr,
                   answer(&GameTableLogic::mOK), nullptr);
        return 1;
    case MSG_PLAYER_LEFT:
        playerLeft(fields ? fields->getStrValue("Nameid") : "");
        return 1;
    case MSG_PLAYER_DROPPED:
        playerDropped(fields ? fields->getStrValue("Nameid") : "");
        return 1;
    case MSG_ROOM_CLOSED: {
        if (cPlayer* p = player()) {
            if (Levels* user = p->getLevel("userdb", "userdb")) {
                user->changeIntValue("SeatPos", -1);
                user->changeIntValue("roomNumber", 0);
            }
        }
        Clear();
        if (CCConfig* c = config())
            c->ResetData();
        const std::string closed = text("Error_7");
        callback_->exitRoom();
        // The controller is gone now; only the scene is touched.
        showPrompt(false, MSG_LEAVE_ROOM_OK, closed, nullptr, nullptr, nullptr);
        // The result screen hangs on the scene and not on the table, so it can still be open here.
        // It is switched to the form that can be closed but not extended.
        if (GPokerResultUI* result = openResultScreen())
            result->connectFailedUI();
        return 1;
    }
    case MSG_LEAVE_ASKED:
        // Being asked to leave is answered with the ordinary leave request.
        if (CCConfig* c = config())
            c->Sends(MSG_LEAVE_ROOM, ownAccount());
        return 1;
    default:
        return 1;
    }
}

void GameTableLogic::playerLeft(const std::string& account) {
    cPlayer::SeatManager* seats = seatRegistry();
    if (seats == nullptr)
        return;
    // Only a player of this table leaves a seat: an unknown account would empty another's.
    const std::weak_ptr<void> alive = life_;
    if (seats->getPlayer(account) != nullptr) {
        // The view is looked up before outPlayer(), because it depends on the seat the registry
        // still holds for the account.
        const int view = viewOf(account);
        if (view >= 0)
            callback_->removeUser(view);
        if (alive.expired())
            return;
    }
    if (!seats->outPlayer(account))
        return;
    // Draws the seats anew from the registry after the change.
    loadUser(false);
    if (!alive.expired())
        checkUserFull();
}

// During a game the seat stays and is marked as offline, since the round still holds that player's
// hand; outside a game the player is taken off the screen and the seats are drawn anew.
void GameTableLogic::playerDropped(const std::string& account) {
    cPlayer::SeatManager* seats = seatRegistry();
    if (seats == nullptr)
        return;
    const std::weak_ptr<void> alive = life_;
    GameTableUICallback* const screen = callback_;
    if (seats->getPlayer(account) != nullptr) {
        // Taken before outPlayer() changes the registry entry it is read from.
        const int view = viewOf(account);
        if (!seats->outPlayer(account))
            return;
        if (view >= 0) {
            if (screen->getIsInGame())
                screen->setUserOutLine(view);
            else if (!alive.expired())
                screen->removeUser(view);
        }
        if (alive.expired())
            return;
    }
    if (!screen->getIsInGame())
        loadUser(false);
    if (!alive.expired())
        checkUserFull();
}

// Handles the vote on dissolving a running room: the question, the waiting notice, the refusal and
// the end of the room. The named prompts keep each of the first three on screen once.
int GameTableLogic::dealExitGameStart(int id, def*) {
    switch (id) {
    case MSG_DISSOLVE_VOTE:
        // The player's own request prompt gives way to the vote.
        removeNamedPrompt(kOwnRequestPrompt);
        if (!sceneHas(kVotePrompt)) {
            showPrompt(true, MSG_DISSOLVE_VOTE, text("Question_1"), kVotePrompt,
                       answer(&GameTableLogic::mOK), answer(&GameTableLogic::mCancel));
            // Started together with a new prompt, so a repeated message does not start the
            // schedule again while the vote is open.
            callback_->startScheduleAgreeClientClose();
        }
        return 1;
    case MSG_DISSOLVE_WAIT:
        if (!sceneHas(kWaitPrompt))
            showPrompt(false, MSG_DISSOLVE_WAIT, text("Question_6"), kWaitPrompt, nullptr, nullptr);
        return 1;
    case MSG_DISSOLVE_REFUSED:
        if (!sceneHas(kRefusedPrompt))
            showPrompt(false, MSG_DISSOLVE_REFUSED, text("NO_1"), kRefusedPrompt,
                       answer(&GameTableLogic::mOK), nullptr);
        removeNamedPrompt(kWaitPrompt);
        removeNamedPrompt(kVotePrompt);
        // The vote is over: its automatic yes must not count in a later one.
        callback_->closeScheduleAgreeClientClose();
        return 1;
    case MSG_DISSOLVE_DONE: {
        Clear();
        CCConfig* c = config();
        if (c)
            c->setResumeAnswer(nullptr);
        // The seats as they were, for the result screen: the registry goes with the table.
        auto seatsCopy = std::make_unique<LevelManage>();
        cPlayer::SeatManager* seats = seatRegistry();
        // Without a seat table the copy stays empty, and the result screen gets no players from
        // it.
        if (LevelManage* copyTable = seats ? seats->getCopyTable() : nullptr)
            copyTable->copyLevel(seatsCopy.get(), true);
        if (c)
            c->ResetData();
        const std::string dissolved = text("OK_1");
        GameTableUICallback* const screen = callback_;
        const std::weak_ptr<void> alive = life_;
        screen->closeScheduleAgreeClientClose();
        // When closing the schedule has already ended the table, there is no room left to exit.
        if (!alive.expired())
            screen->exitRoom();
        // The controller is gone now; only the scene is touched.
        showPrompt(false, MSG_DISSOLVE_DONE, dissolved, nullptr, nullptr, nullptr);
        removeNamedPrompt(kWaitPrompt);
        removeNamedPrompt(kRefusedPrompt);
        hostkit::Scene* scene = runningScene();
        auto* result = scene ? hostkit::create<GPokerResultUI>() : nullptr;
        if (result != nullptr) {
            // The room's own final result, still open, would offer a room that is gone.
            removeNamedPrompt(GPokerResultUI::kName);
            // release() hands the seat copy to the result screen, which frees it. Without a result
            // screen the unique_ptr frees it at the end of the block.
            result->initUIBySeatInfo(seatsCopy.release());
            result->connectFailedUI();
            scene->add(result, GPokerResultUI::kZOrder, GPokerResultUI::kName);
        }
        return 1;
    }
    default:
        return 1;
    }
}

// Handles an extension of the room by this player or another one. Both move the ownership, clear
// the last totals and either show the continue button on an open result screen or leave a mark on
// the table.
int GameTableLogic::dealRebuy(int id, def* record) {
    const Levels* fields = dynamic_cast<Levels*>(record);
    cPlayer* p = player();
    cPlayer::SeatManager* seats = seatRegistry();
    GameTableUICallback* const screen = callback_;
    const std::weak_ptr<void> alive = life_;
    switch (id) {
    case MSG_EXTEND_OK:
        // The extender owns the room from now on.
        if (seats != nullptr) {
            seats->setMaster(ownAccount());
            seats->clearLastTotalPoint();
        }
        if (GPokerResultUI* result = openResultScreen())
            result->showContinueBtn();
        else
            screen->setIsContinue();
        if (!alive.expired())
            checkUserFull();
        if (!alive.expired())
            saveExtensionIndex();
        return 1;
    case MSG_PLAYER_EXTENDED:
        if (fields != nullptr) {
            const std::string tip = fields->getStrValue("NickName") + text("NO_11");
            if (seats != nullptr) {
                seats->setMaster(fields->getStrValue("Account"));
                seats->clearLastTotalPoint();
            }
            // The game counts as over from here, so checkUserFull() looks at the number of players
            // again instead of returning early.
            screen->setIsInGame(false);
            if (p != nullptr)
                p->setInGame(false);
            if (alive.expired())
                return 1;
            // An extended room has nothing left to dissolve, so the open prompts about it are
            // closed before the result screen or the tip appears.
            removeNamedPrompt(kOwnRequestPrompt);
            removeNamedPrompt(kVotePrompt);
            removeNamedPrompt(kWaitPrompt);
            // The vote went with its prompt.
            screen->closeScheduleAgreeClientClose();
            if (alive.expired())
                return 1;
            if (GPokerResultUI* result = openResultScreen()) {
                result->showContinueBtn();
                TipHelper::PopTipLayout(tip, result);
            } else {
                if (hostkit::Scene* scene = runningScene())
                    TipHelper::PopTipLayout(tip, scene);
                screen->setIsContinue();
            }
            if (alive.expired())
                return 1;
        }
        saveExtensionIndex();
        checkUserFull();
        return 1;
    case MSG_EXTEND_NOTICE:
        // A notice without effect on the seats; mOK() ignores its id.
        showPrompt(false, MSG_EXTEND_NOTICE,
                   text("NO_12") + " " + (fields ? fields->getStrValue("NickName") : "") +
                       text("NO_11"),
                   nullptr, answer(&GameTableLogic::mOK), nullptr);
        return 1;
    default:
        return 0;
    }
}

// Writes an entry for the extended room without a round result: round 1, with "NULL" in place of
// the owner and the result line.
void GameTableLogic::saveExtensionIndex() {
    cIndexManger* index = Singleton<cIndexManger>::mSingleton;
    if (index == nullptr)
        return;
    index->SaveIndex(ownAccount(), NKTFormat("%d", tableSize()), recordRoom(), false, "NULL", 1,
                     "NULL", "GameIndexData.db");
}

std::function<void(int)> GameTableLogic::answer(void (GameTableLogic::*handler)(int)) {
    // The prompt outlives the table: an answer after the table closed does nothing.
    return [this, handler, alive = std::weak_ptr<void>(life_)](int id) {
        if (!alive.expired())
            (this->*handler)(id);
    };
}

// The yes to the dissolve vote. Prompts with other ids share this handler and end at the first
// test.
void GameTableLogic::mOK(int id) {
    if (id != MSG_DISSOLVE_VOTE)
        return;
    // The account is read before the screen call; after it only locals and the configuration are
    // used, so a table closed by that call does no harm.
    const std::string own = ownAccount();
    callback_->closeScheduleAgreeClientClose();
    if (CCConfig* c = config())
        c->Sends(MSG_DISSOLVE_AGREE, own);
}

// The no to the dissolve vote, with the same order as mOK(): account first, then the schedule,
// then the message.
void GameTableLogic::mCancel(int id) {
    if (id != MSG_DISSOLVE_VOTE)
        return;
    const std::string own = ownAccount();
    callback_->closeScheduleAgreeClientClose();
    if (CCConfig* c = config())
        c->Sends(MSG_DISSOLVE_DISAGREE, own);
}

// --- seats ---

std::string GameTableLogic::ownAccount() const {
    cPlayer* p = player();
    return p ? p->getAccount() : std::string();
}

// Turns a seat number of the server into a seat on the screen, or -1 when it is not one of this
// table. Callers test the sign before they index readyFlags_.
int GameTableLogic::viewOfSeat(int seat) const {
    if (seats_.seatCount() <= 0)
        return -1;
    const int view = seats_.viewSeatOf(seat);
    return seats_.IsVaildSeat(view) ? view : -1;
}

int GameTableLogic::viewOf(const std::string& account) const {
    cPlayer::SeatManager* seats = seatRegistry();
    return seats ? viewOfSeat(seats->getSeatNum(account)) : -1;
}

// The range is tested before the array is read, so an unknown view counts as not ready.
bool GameTableLogic::readyFlag(int view) const {
    return seats_.IsVaildSeat(view) && readyFlags_ && readyFlags_[view] != 0;
}

bool GameTableLogic::enterGame() {
    return loadUser(false);
}

// Draws all seats from the registry and returns whether the table is full. The own seat sets the
// offset first, since every view seat computed below depends on it. False also means that there is
// no seat table or that the table was closed on the way.
bool GameTableLogic::loadUser(bool refresh) {
    cPlayer::SeatManager* seats = seatRegistry();
    if (seats == nullptr || seats->getTable() == nullptr) {
        setSeatOffset(0);
        return false;
    }
    const int ownSeat = seats->getSeatNum(ownAccount());
    // An own seat that does not fit the table counts as offset 0.
    setSeatOffset(GameTableSeats::isTableSeat(ownSeat, tableSize()) ? ownSeat : 0);
    const int jiFen = baseScore();
    const std::weak_ptr<void> alive = life_;
    for (const auto& entry : seats->getTable()->groups()) {
        const Levels& seat = *entry.second;
        const int view = viewOfSeat(seat.getIntValue("SeatNum"));
        if (view < 0)
            continue;
        const bool ready = seat.getStrValue("StartType") == "1";
        const int online = seat.getIntValue("Online");
        readyFlags_[view] = ready ? 1 : 0;
        // Without refresh every seat is drawn, whatever its state. With refresh, players with
        // Online 0 or 1 are drawn and those with 2 are taken off.
        if (!refresh || online == 0 || online == 1) {
            callback_->addUser(view, entry.first, seat.getStrValue("head"),
                               seat.getStrValue("NickName"),
                               shownScore(seat.getIntValue("TRPToNow")) + jiFen, isOwner(seat),
                               ready, seat.getStrValue("strIPAddr"), seat.getStrValue("UserID"),
                               static_cast<eUserState>(online));
        } else if (online == 2) {
            callback_->removeUser(view);
        }
        // The loop runs over the registry's table, so it must stop as soon as a screen call has
        // closed this one.
        if (alive.expired())
            return false;
    }
    return checkUserFull();
}

// Matches the invitation and the ready button to the number of players. True means that the seats
// are filled and no game is running.
bool GameTableLogic::checkUserFull() {
    GameTableUICallback* const screen = callback_;
    const std::weak_ptr<void> alive = life_;
    if (screen->getIsInGame()) {
        screen->ShowInvitation(false);
        if (!alive.expired())
            screen->showReadyButton(false);
        return false;
    }
    cPlayer* p = player();
    const int present = p ? p->getUserToRoom() : 0;
    // With 3 players at a table of 4 the own ready mark is taken back and the invitation appears;
    // with 4 the invitation goes, unless the player is already ready.
    if (present >= tableSize()) {
        if (!screen->getSelfReady())
            screen->ShowInvitation(false);
        return true;
    }
    screen->setSelfReady(false);
    if (!alive.expired())
        screen->ShowInvitation(true);
    return false;
}

void GameTableLogic::refreshPlayerInfo() {
    const std::weak_ptr<void> alive = life_;
    for (int v = 1, count = seats_.seatCount(); v <= count; ++v) {
        callback_->removeUser(v);
        if (alive.expired())
            return;
    }
    // With refresh set, players who are gone are not drawn again.
    loadUser(true);
}

// --- round state ---

void GameTableLogic::releaseRoundResults() {
    roundResults_.clear();
}

// Resets everything that belongs to a round, before a new one starts. Clear() drops the hands and
// kept results alone and leaves ready flags, hint positions and round number.
void GameTableLogic::initGameData() {
    if (readyFlags_)
        std::fill(readyFlags_.get(), readyFlags_.get() + seats_.seatCount(), 0);
    clearAllIndexs();
    // 0 lets dealGameCompare() take the resumed round when no deal sets a number.
    round_ = 0;
    ownHand_.clear();
    hands_.clear();
    releaseRoundResults();
}

void GameTableLogic::Clear() {
    ownHand_.clear();
    hands_.clear();
    releaseRoundResults();
}

// Takes the price of an extension from the local counts, cards before gold. False leaves both
// unchanged. With a price of 4, a rate of 100, 1 card and 350 gold, 1 + 3 reaches 4, so 0 cards
// and 50 gold remain.
bool GameTableLogic::reBuyToDeductMoney() {
    const Levels* mode = updateConfig(NKTFormat("config%d", tableSize()));
    cPlayer* p = player();
    Levels* user = p ? p->getLevel("userdb", "userdb") : nullptr;
    if (mode == nullptr || user == nullptr)
        return false;
    const int rate = mode->getIntValue("oneCard2Gold");
    const int cards = user->getIntValue("Card");
    const int gold = user->getIntValue("Gold");
    int need = 1;
    for (int i = 1; i <= 3; ++i) {
        // The price belongs to the entry whose round count equals the room's; when none matches,
        // it stays at 1.
        if (mode->getIntValue(NKTFormat("Round%d", i)) == p->getRoundALL()) {
            need = mode->getIntValue(NKTFormat("NeedCard%d", i));
            break;
        }
    }
    if (need <= 0 || cards == LEVELS_NO_VALUE || gold == LEVELS_NO_VALUE)
        return false;
    if (cards >= need) {
        user->changeIntValue("Card", cards - need);
        return true;
    }
    // The whole-number division counts full cards only, and the rate is tested before it to avoid
    // dividing by zero. Past this line the missing cards cost no more than the gold held, so the
    // product below cannot overflow.
    if (rate <= 0 || cards + gold / rate < need)
        return false;
    user->changeIntValue("Card", 0);
    user->changeIntValue("Gold", gold - (need - cards) * rate);
    return true;
}

// --- the own hand ---

bool GameTableLogic::placeRow(const std::vector<POKER>& row, size_t count, int8_t rowId) {
    // A row of the wrong length is refused before anything is looked up.
    if (row.size() != count)
        return false;
    // Where each card goes, decided before anything changes: an unplaced card first, else the
    // card wherever it lies.
    std::vector<size_t> picks;
    std::vector<bool> taken(ownHand_.size(), false);
    for (const POKER& c : row) {
        size_t found = ownHand_.size();
        for (size_t i = 0; i < ownHand_.size(); ++i) {
            // taken keeps two equal cards of the row from claiming the same unplaced card of the
            // hand.
            if (!taken[i] && ownHand_[i].used == 0 && sameCard(ownHand_[i], c)) {
                found = i;
                break;
            }
        }
        // Runs when the first pass found nothing, and stops at the first match. This is how a card
        // moves from one row to another.
        for (size_t i = 0; found == ownHand_.size() && i < ownHand_.size(); ++i) {
            if (sameCard(ownHand_[i], c))
                found = i;
        }
        if (found == ownHand_.size())
            return false;
        taken[found] = true;
        picks.push_back(found);
    }
    // Reached when every card was found, so a refused row leaves the hand as it was.
    for (size_t i : picks)
        ownHand_[i].used = rowId;
    return true;
}

bool GameTableLogic::SetOne(const std::vector<POKER>& row) {
    return placeRow(row, 3, 1);
}

bool GameTableLogic::SetTwo(const std::vector<POKER>& row) {
    return placeRow(row, 5, 2);
}

bool GameTableLogic::SetThree(const std::vector<POKER>& row) {
    return placeRow(row, 5, 3);
}

// Appends the row's cards to out without emptying it, and marks them as unplaced, so the hints
// offer them again.
void GameTableLogic::takeRowBack(int8_t rowId, std::vector<POKER>& out) {
    for (POKEREX& c : ownHand_) {
        if (c.used == rowId) {
            out.push_back(POKER(c.suit, c.point));
            c.used = 0;
        }
    }
}

void GameTableLogic::CancelOne(std::vector<POKER>& out) {
    takeRowBack(1, out);
}

void GameTableLogic::CancelTwo(std::vector<POKER>& out) {
    takeRowBack(2, out);
}

void GameTableLogic::CancelThree(std::vector<POKER>& out) {
    takeRowBack(3, out);
}

void GameTableLogic::readRow(int8_t rowId, std::vector<POKER>& out) {
    // Sorts the stored hand itself, so positions in ownHand_ taken before this call no longer fit.
    std::sort(ownHand_.begin(), ownHand_.end(), PokerEXCompare);
    for (const POKEREX& c : ownHand_) {
        if (c.used == rowId)
            out.push_back(POKER(c.suit, c.point));
    }
}

void GameTableLogic::GetOne(std::vector<POKER>& out) {
    readRow(1, out);
}

void GameTableLogic::GetTwo(std::vector<POKER>& out) {
    readRow(2, out);
}

void GameTableLogic::GetThree(std::vector<POKER>& out) {
    readRow(3, out);
}

// --- rules ---

int GameTableLogic::CompareCard(std::vector<POKER>& a, std::vector<POKER>& b) {
    int8_t category = 0;
    // The category that PokerCmp() also reports is dropped; callers get the comparison alone.
    return rules_.PokerCmp(a, b, category);
}

int GameTableLogic::GetCardType(std::vector<POKER>& row) {
    // CheckSuitPatterns() needs a place for the pattern, which is not used further.
    std::vector<POKER> pattern;
    return rules_.CheckSuitPatterns(row, pattern);
}

void GameTableLogic::sortSpecialPoker(std::vector<POKER>& hand, int type) {
    rules_.sortSpecialPoker(hand, type);
}

// --- hints ---

std::vector<POKER> GameTableLogic::unplaced() const {
    std::vector<POKER> cards;
    cards.reserve(ownHand_.size());
    for (const POKEREX& c : ownHand_) {
        if (c.used == 0)
            cards.push_back(POKER(c.suit, c.point));
    }
    return cards;
}

// Like the other hint methods, it passes the unplaced cards and an entry of hints_, which lasts
// between calls until clearAllIndexs() sets it to 0.
void GameTableLogic::callOnPairs(std::vector<POKER>& out) {
    rules_.HintPairs(unplaced(), hints_[kPairsHint], out);
}

void GameTableLogic::callOnTPairs(std::vector<POKER>& out) {
    rules_.HintTPairs(unplaced(), hints_[kTwoPairsHint], out);
}

void GameTableLogic::callOnTriples(std::vector<POKER>& out) {
    rules_.HintTriples(unplaced(), hints_[kTriplesHint], out);
}

void GameTableLogic::callOnFour(std::vector<POKER>& out) {
    rules_.HintFour(unplaced(), hints_[kFourHint], out);
}

void GameTableLogic::callOnStraight(std::vector<POKER>& out) {
    rules_.HintStraight(unplaced(), hints_[kStraightHint], out);
}

void GameTableLogic::callOnFlush(std::vector<POKER>& out) {
    rules_.HintFlush(unplaced(), hints_[kFlushHint], out);
}

void GameTableLogic::callOnFullHouse(std::vector<POKER>& out) {
    rules_.HintFullHouse(unplaced(), hints_[kFlushHint], out);
}

void GameTableLogic::callOnGrandStraight(std::vector<POKER>& out) {
    rules_.HintGrandStraight(unplaced(), hints_[kStraightHint], out);
}

bool GameTableLogic::canBtnTipsShow(int category) {
    // Asks whether such a hint exists without using hints_, so testing a button does not disturb
    // the hints.
    return rules_.HasHint(unplaced(), category);
}

void GameTableLogic::clearAllIndexs() {
    std::fill(std::begin(hints_), std::end(hints_), 0);
}

// --- the arrangement ---

bool GameTableLogic::SendOpenCards(const std::vector<POKER>& front,
                                   const std::vector<POKER>& middle, const std::vector<POKER>& back,
                                   int specialType) {
    // Builds the message from stored templates and sends it. False means that nothing went out,
    // either because a template or field was missing or because the connection did not take the
    // message.
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* templates = db ? db->getdatatoS() : nullptr;
    Levels* cardTemplate = templates ? templates->getLevels("PokerInfo") : nullptr;
    Levels* specialTemplate = templates ? templates->getLevels("PokerSpecialType") : nullptr;
    if (cardTemplate == nullptr || specialTemplate == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    LevelManage arrangement;
    int i = 0;
    for (const std::vector<POKER>* row : {&front, &middle, &back}) {
        for (const POKER& c : *row) {
            // The number runs on through all three rows, so with rows of 3, 5 and 5 the names 0 to
            // 2 are the front, 3 to 7 the middle and 8 to 12 the back.
            const std::string name = std::to_string(i++);
            Levels* card =
                arrangement.insertCopy(name, cardTemplate) ? arrangement.getLevels(name) : nullptr;
            // The values are written into the copy inside the message, so the card template can
            // serve for the next card. A result of 0 means that the change failed.
            if (card == nullptr || card->changeIntValue("PokerSuit", c.suit) == 0 ||
                card->changeIntValue("PokerPoint", c.point) == 0) {
                showInternalFault(__LINE__, __FILE__);
                return false;
            }
        }
    }
    // Here the template itself is changed and then copied, so the value must be written before
    // insertCopy().
    if (specialTemplate->changeIntValue("SpecialType", specialType) == 0 ||
        !arrangement.insertCopy("PokerSpecialType", specialTemplate)) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    CCConfig* c = config();
    const bool sent = c != nullptr && c->Sends(&arrangement, MSG_ARRANGE, ownAccount()) > 0;
    // The wait is for an answer to what went out: a link that took nothing leaves no wait.
    if (hostkit::Scene* scene = runningScene(); sent && scene != nullptr)
        LoadingLayer::createLoading(scene, "loading", "loading.png");
    return sent;
}

} // namespace GPoker
