// Records of every body type, as a server could send them, through the scene pump to the room
// logic's handlers: the game-server login answers, the hall's address answers, the create and
// join answers and the table messages, which reach the table controller first and then a game
// observer. The observers do what the lobby and the table do with what they get (copy the seats
// into the registry, register the own seat, close the table inside a handler); the table screen
// checks what the controller shows and can delete the controller inside any of its calls.
// Oracle: no crash, no leak, nothing freed twice (the sanitizers), the handlers' results are -1,
// 0 or 1, the screen only gets views of the table and whole 13-card hands.
//
// Input: the first byte picks the login road; then steps of [pick byte] and its bytes. The pick
// byte's high bit first lets 5 s pass, so the 10 s waits expire now and then. A pick of a
// message id is followed by [body type byte][length byte][record text]; a length of 255 is
// followed by two more bytes of length, high first. The other picks build a table message from
// short bytes (a sit-down, a deal, all hands, the scores), drive the controller's own operations
// as the arrangement screen does, or choose the screen call that deletes the controller. The
// link never connects (connects fail at once) and every send counts as queued, so each request
// path runs without a network. The message templates and the update scripts are the sample
// pack's.

#include "FuzzCheck.h"

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXScene.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/GameTableUICallback.h"
#include "Interface/GameEventMessage.h"
#include "Interface/RoomEventMessage.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "support/RoomFixture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const int kIds[] = {
    MSG_LOGIN_OK, MSG_LOGIN_REFUSED, MSG_LOGIN_REFUSED_QUIT, MSG_CREATE_SERVER_OK,
    MSG_CREATE_SERVER_NONE, MSG_JOIN_SERVER_OK, MSG_JOIN_SERVER_NONE, MSG_CREATE_ROOM_OK,
    MSG_CREATE_ROOM_REFUSED, MSG_CREATE_ROOM_BUSY, MSG_CREATE_ROOM_NO_CARDS, MSG_JOIN_ROOM_OK,
    MSG_JOIN_ROOM_NOT_FOUND, MSG_JOIN_ROOM_REFUSED, MSG_JOIN_ROOM_QUIT, MSG_PLAYER_SAT,
    MSG_PLAYER_READY, MSG_DEAL, MSG_ALL_HANDS, MSG_SCORES, MSG_LEAVE_ROOM_OK, MSG_PLAYER_LEFT,
    // The rest of the table controller's ids.
    MSG_PLAYER_CHAT, MSG_PLAYER_CHAT_ALT, MSG_READY_OK, MSG_READY_REFUSED, MSG_ARRANGE_OK,
    MSG_PLAYER_ARRANGED, MSG_ARRANGE_REFUSED, MSG_ARRANGE_REFUSED_OTHER, MSG_EXTEND_OK,
    MSG_PLAYER_EXTENDED, MSG_EXTEND_NOTICE, MSG_LEAVE_ROOM_REFUSED, MSG_DISSOLVE_VOTE,
    MSG_DISSOLVE_DONE, MSG_DISSOLVE_REFUSED, MSG_DISSOLVE_WAIT, MSG_PLAYER_DROPPED, MSG_ROOM_CLOSED,
    MSG_RESUME_ARRANGING_ANSWER, MSG_RESEND_CARDS_ANSWER, MSG_ARRANGE_STATE, MSG_LEAVE_ASKED};
constexpr int kPacketPicks = sizeof kIds / sizeof kIds[0];
// The picks after the message ids.
enum Build : int { kSitDown, kDeal, kAllHands, kScores, kOperate, kKillAt, kBuilds };
const int kTableIds[] = {MSG_PLAYER_SAT, MSG_PLAYER_READY,  MSG_DEAL,       MSG_ALL_HANDS,
                         MSG_SCORES,     MSG_LEAVE_ROOM_OK, MSG_PLAYER_LEFT};
const int kBodyTypes[] = {0, 1, 2, 3, 7};

// The link without a network: connects fail at once, every send counts as queued.
class OfflineConfig : public CCConfig {
public:
    ccClinet* CilentOL(const std::string&, int) override { return nullptr; }
    int Sends(Levels* record, int, const std::string&) override { return record ? 1 : 0; }
    int Sends(LevelManage* record, int, const std::string&) override { return record ? 1 : 0; }
    int Sends(int, const std::string&) override { return 1; }
};

class FuzzScene : public VX::VXScene {
public:
    bool InAnalogMessage(int result) override {
        FUZZ_CHECK(result >= -1 && result <= 1);
        return true;
    }
};

// Writes a record back to text, reading every value the way a screen would.
void touch(def* record) {
    if (auto* l = dynamic_cast<Levels*>(record)) {
        delete[] l->getBuffer(BUFFER_TEXT);
    } else if (auto* m = dynamic_cast<LevelManage*>(record)) {
        int length = 0;
        delete[] m->getBuffer(length, 0, BUFFER_TEXT);
    } else if (auto* s = dynamic_cast<sLevelManage*>(record)) {
        int length = 0;
        delete[] s->getBuffer(length, 0);
    }
}

// The lobby dialogs: the create dialog registers the own seat, the join dialog copies the
// seats into the registry.
class LobbyObserver : public RoomEventMessage {
public:
    int InGameRoom(Levels* room) override {
        FUZZ_CHECK(room != nullptr);
        touch(room);
        const std::string number = room->getStrValue("roomNumber");
        Singleton<cPlayer>::mSingleton->insertMySeatNum(number, number, "me",
                                                        room->getIntValue("SeatNum"), 0);
        return 1;
    }
    int InJoinGameRoom(LevelManage* seats) override {
        FUZZ_CHECK(seats != nullptr);
        cPlayer* player = Singleton<cPlayer>::mSingleton;
        player->deleteSeats();
        auto* copy = new LevelManage();
        seats->copyLevel(copy, true);
        player->makeSeats()->insertPlayer(copy);
        return 1;
    }
};

// The table controller: reads what it gets; leaving the room closes it inside its handler.
class TableObserver : public GameEventMessage {
public:
    explicit TableObserver(std::unique_ptr<TableObserver>& holder) : holder_(holder) {
        for (int id : kTableIds)
            AddEventListener(id);
    }
    int dealGameMessage(int id, def* record) override {
        touch(record);
        if (id == MSG_LEAVE_ROOM_OK)
            holder_.reset(); // this object is gone now
        return 1;
    }

private:
    std::unique_ptr<TableObserver>& holder_;
};

// The table screen: checks what it is shown, owns the score records handed to it, and deletes
// the controller inside the call numbered killAt (0: never).
class FuzzScreen : public GPoker::GameTableUICallback {
public:
    std::unique_ptr<GPoker::GameTableLogic> table;
    int killAt = 0;

    void addUser(int view, std::string, std::string, std::string, int, bool, bool, std::string,
                 std::string, GPoker::eUserState) override {
        shown(view);
    }
    void removeUser(int view) override { shownAny(view); }
    void setUserOutLine(int view) override { shown(view); }
    void setUserName(int view, const std::string&) override { shown(view); }
    void setUserMoney(int view, int) override { shown(view); }
    void clearUsersMoney() override { call(); }
    void showUserReady(int view, bool) override { shown(view); }
    void UserChart(int view, int chatId, int) override {
        FUZZ_CHECK(chatId >= 1 && chatId <= 12);
        shown(view);
    }
    void UserChat(int view, std::string, std::string) override { shown(view); }
    bool ShowInvitation(bool) override { return call(), true; }
    void ShowHandCardList(MY_DEAL* deal, bool) override {
        FUZZ_CHECK(deal != nullptr && deal->cards.size() == 13);
        call();
    }
    void ShowGameResult(int, std::unordered_map<std::string, MY_DEAL>* hands, def* record,
                        bool) override {
        std::unique_ptr<def> owned(record); // handed over
        FUZZ_CHECK(hands != nullptr && record != nullptr);
        for (const auto& h : *hands)
            FUZZ_CHECK(h.second.cards.size() == 13);
        touchRecord(record);
        call();
    }
    void OperatorCardSuccess(int view) override { shown(view); }
    void OperatorCardSuccess(int view, int) override { shown(view); }
    void OperatorCardFailed(int) override { call(); }
    void exitRoom() override { call(); }
    void voteToExitRoom() override { call(); }
    void resetToReady(int) override { call(); }
    void setRoomNum(int) override { call(); }
    bool getSelfReady() override { return selfReady_; }
    void setSelfReady(bool ready) override {
        selfReady_ = ready;
        call();
    }
    void setIsInGame(bool on) override {
        inGame_ = on;
        call();
    }
    bool getIsInGame() override { return inGame_; }
    void showReadyButton(bool) override { call(); }
    bool getIsOnCompare() override { return false; }
    void setIsContinue() override { call(); }
    void closeReadyBtn() override { call(); }
    void showUseCard(int, int) override { call(); }
    void startScheduleAgreeClientClose() override { call(); }
    void closeScheduleAgreeClientClose() override { call(); }

    static void (*touchRecord)(def*);

private:
    void shown(int view) {
        FUZZ_CHECK(view >= 0 && view < 4);
        call();
    }
    // removeUser also takes view 4: the refresh walks views 1 to the seat count.
    void shownAny(int view) {
        FUZZ_CHECK(view >= 0 && view <= 4);
        call();
    }
    void call() {
        if (killAt != 0 && --killAt == 0)
            table.reset(); // the screen closes inside the controller's call
    }
    bool selfReady_ = false;
    bool inGame_ = false;
};
void (*FuzzScreen::touchRecord)(def*) = nullptr;

// Short input bytes to table messages.
class Reader {
public:
    Reader(const uint8_t* data, size_t size, size_t at) : data_(data), size_(size), at_(at) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string text(size_t length) {
        length = std::min(length, size_ - at_);
        std::string out(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return out;
    }
    size_t at() const { return at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_;
};

// A card from one byte: mostly real cards, now and then an impossible point or suit.
std::string cardKeys(uint8_t b) {
    return "PokerPoint," + std::to_string(b % 16) + ",PokerSuit," + std::to_string(b / 16 % 6);
}

// The players the builders name: the own account and three others.
std::string accountOf(uint8_t b) {
    if (b % 4 == 0)
        return Singleton<cPlayer>::mSingleton->getAccount();
    return "p" + std::to_string(b % 4);
}

std::string sitDownText(Reader& in) {
    const uint8_t who = in.byte();
    const int seat = static_cast<int8_t>(in.byte()) % 6;
    const int score = static_cast<int8_t>(in.byte()) * 1000;
    return "Nameid," + accountOf(who) + ",NickName,N" + std::to_string(who % 4) +
           ",UserID,1,head," + (who & 4 ? "" : "http://h/x.png") + ",SeatNum," +
           std::to_string(seat) + ",TRPToNow," + std::to_string(score) + ",strIPAddr,1,Master," +
           (who & 8 ? "true" : "false");
}

std::string dealText(Reader& in) {
    const uint8_t shape = in.byte();
    const int count = in.byte() % 16;
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "[PokerInfo_" + std::to_string(i) + "=" + cardKeys(in.byte()) + "]";
    if (shape & 1)
        out += "[PokSpecialType=SpecialType," + std::to_string(shape / 2 % 8) + "]";
    if (shape & 16)
        out += "[GameRoundNum=RoundIndex," + std::to_string(shape / 32) + "]";
    return out;
}

std::string allHandsText(Reader& in) {
    const int players = in.byte() % 5;
    std::string out;
    for (int p = 0; p < players; ++p) {
        const uint8_t who = in.byte();
        const int count = in.byte() % 16;
        out += "[^" + accountOf(who) + "=";
        for (int i = 0; i < count; ++i)
            out += "[" + std::to_string(i) + "=" + cardKeys(in.byte()) + "]";
        out += "[PokerSpecialType=SpecialType," + std::to_string(who / 4 % 7) + "][SeatPos=Pos," +
               std::to_string(who / 32) + "]^]";
    }
    return out;
}

std::string scoresText(Reader& in) {
    const int players = in.byte() % 5;
    std::string out;
    for (int p = 0; p < players; ++p) {
        const uint8_t who = in.byte();
        const int all = static_cast<int8_t>(in.byte());
        out += "[^" + accountOf(who) + "=";
        if (!(who & 4))
            out += "[SettlePoint=PointAll," + std::to_string(all) + ",PointTotal," +
                   std::to_string(all * 2) + ",Point1,1,Point2,0,Point3,-1]";
        out += "^]";
    }
    return out;
}

// The arrangement screen's operations: hints placed into rows, rows taken back, read and sent.
void operate(GPoker::GameTableLogic& t, uint8_t op) {
    std::vector<POKER> hint;
    switch (op % 16) {
    case 0:
        t.callOnPairs(hint);
        break;
    case 1:
        t.callOnTPairs(hint);
        break;
    case 2:
        t.callOnTriples(hint);
        break;
    case 3:
        t.callOnFour(hint);
        break;
    case 4:
        t.callOnStraight(hint);
        break;
    case 5:
        t.callOnFlush(hint);
        break;
    case 6:
        t.callOnFullHouse(hint);
        break;
    case 7:
        t.callOnGrandStraight(hint);
        break;
    case 8: {
        std::vector<POKER> out;
        t.CancelOne(out);
        t.CancelTwo(out);
        t.CancelThree(out);
        return;
    }
    case 9: {
        std::vector<POKER> front, middle, back;
        t.GetOne(front);
        t.GetTwo(middle);
        t.GetThree(back);
        t.SendOpenCards(front, middle, back, op / 16 % 7);
        return;
    }
    case 10:
        t.loadUser(op & 16);
        return;
    case 11:
        t.refreshPlayerInfo();
        return;
    case 12:
        t.reBuyToDeductMoney();
        return;
    case 13:
        (op & 16 ? t.mOK(MSG_DISSOLVE_VOTE) : t.mCancel(MSG_DISSOLVE_VOTE));
        return;
    case 14:
        t.canBtnTipsShow(op / 16);
        return;
    default:
        t.clearAllIndexs();
        return;
    }
    // A hint's cards go to the row they fit.
    FUZZ_CHECK(hint.size() <= 13);
    if (hint.size() == 3)
        t.SetOne(hint);
    else if (hint.size() == 5)
        (op & 16 ? t.SetTwo(hint) : t.SetThree(hint));
    else if (!hint.empty())
        FUZZ_CHECK(!t.SetTwo(hint));
}

struct Harness {
    Harness() {
        hostkit::markMainThread();
        hostkit::Clock::get().useManual();
        scenes.setSceneMaker(CCSceneList::SceneId_Login,
                             [] { return hostkit::create<FuzzScene>(); });
        scenes.setSceneMaker(CCSceneList::SceneId_Game,
                             [] { return hostkit::create<FuzzScene>(); });
        hostkit::Files::get().setSearchPaths({HK_RES_DIR});
        // An expired wait flushes the settings: into a folder of this run, not the current one.
        char folder[] = "/tmp/fuzz_room.XXXXXX";
        FUZZ_CHECK(mkdtemp(folder) != nullptr);
        hostkit::Files::get().setWritablePath(folder);
        hostkit::Settings::get().reload();
        FUZZ_CHECK(Singleton<DBConfig>::mSingleton->LoadAutoSpript("Script/DBConfigAuto.txt"));
        FUZZ_CHECK(Singleton<DBConfig>::mSingleton->LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        FuzzScreen::touchRecord = touch;
        folder_ = folder;
    }
    ~Harness() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder_;
    OfflineConfig config;
    CCSceneList scenes;
};

Harness& harness() {
    static Harness h;
    return h;
}

void frame(hostkit::Micros dt) {
    hostkit::Clock::get().advance(dt);
    hostkit::Director::get().frame();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Harness& h = harness();
    hostkit::Director::get().reset();
    Singleton<cAutoFun>::mSingleton->clear();
    h.scenes.witchScene(CCSceneList::SceneId_Game, false);
    frame(0);
    FUZZ_CHECK(hostkit::Director::get().runningScene() != nullptr);
    {
        LobbyObserver lobby;
        // The controller first: the game observers are asked in the order they came.
        FuzzScreen screen;
        screen.table = std::make_unique<GPoker::GameTableLogic>(&screen, 4);
        std::unique_ptr<TableObserver> table;
        table = std::make_unique<TableObserver>(table);
        RoomLogic& logic = *RoomLogic::getSingletonPtr();
        logic.initHallMessage();
        logic.setGameMode(size > 0 ? 2 + data[0] / 2 % 3 : 3);
        // The login handlers come with a login; the first byte picks the road.
        if (size > 0) {
            logic.SetGameNumber("201234");
            FUZZ_CHECK((data[0] & 1 ? logic.JoinGameSrv() : logic.InGameSrv()) == 1);
        }
        Reader in(data, size, 1);
        while (in.more()) {
            const uint8_t pick = in.byte();
            if (pick & 0x80)
                frame(5 * hostkit::kMicrosPerSecond);
            const int choice = (pick & 0x7f) % (kPacketPicks + kBuilds);
            int id = 0;
            int type = 0;
            std::string text;
            if (choice < kPacketPicks) {
                id = kIds[choice];
                type = kBodyTypes[in.byte() % 5];
                size_t length = in.byte();
                if (length == 255)
                    length = size_t(in.byte()) << 8 | in.byte();
                text = in.text(length);
            } else {
                switch (choice - kPacketPicks) {
                case kSitDown:
                    id = MSG_PLAYER_SAT;
                    type = 3;
                    text = sitDownText(in);
                    break;
                case kDeal:
                    id = in.byte() & 1 ? MSG_RESEND_CARDS_ANSWER : MSG_DEAL;
                    type = 2;
                    text = dealText(in);
                    break;
                case kAllHands:
                    id = MSG_ALL_HANDS;
                    type = 1;
                    text = allHandsText(in);
                    break;
                case kScores:
                    id = MSG_SCORES;
                    type = 1;
                    text = scoresText(in);
                    break;
                case kOperate:
                    if (screen.table)
                        operate(*screen.table, in.byte());
                    break;
                default:
                    screen.killAt = in.byte() % 8;
                    break;
                }
            }
            if (id != 0) {
                // A record text holds no NUL: the body ends at the first one, as on the wire.
                h.config.insertContainer(roomtest::received(id, type, text.c_str()));
                frame(0);
            }
            if (!screen.table)
                screen.table = std::make_unique<GPoker::GameTableLogic>(&screen, 4);
            if (!table)
                table = std::make_unique<TableObserver>(table);
        }
        frame(0);
        screen.killAt = 0;
        screen.table.reset();
    }
    // Everything back to the start for the next input.
    RoomLogic::DestroySingletonPtr();
    Singleton<cAutoFun>::mSingleton->clear();
    Singleton<cPlayer>::mSingleton->deleteSeats();
    Singleton<cPlayer>::mSingleton->insert(nullptr);
    Singleton<cPlayer>::mSingleton->setAccount("");
    h.config.setCurrentGameSrv(nullptr);
    h.config.ResetData();
    hostkit::Director::get().reset();
    XMessagebox::destroyInstance();
    while (sMap* left = h.config.getContainer())
        delete left;
    hostkit::clearMessageBoxes();
    hostkit::clearLog();
    return 0;
}
