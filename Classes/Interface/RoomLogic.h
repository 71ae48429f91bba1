#pragma once
// Carries the player from the hall to a table: the parameters of the room being created or
// joined, the login to a game server, the create and join requests, every room-level answer
// reported to the room observers, the routing of table messages to the game observers, and
// the table factories ("GPoker" makes the thirteen-card table screen).
//
// An engine node that is never in the scene graph; its 10 s waits are schedules on the running
// scene, so a scene change drops them. Main thread only. Made on first use, destroyed by
// DestroySingletonPtr (the configuration singleton's destructor).
//
// Records handed to observers stay the room logic's and are freed after the dispatch;
// observers copy what they keep. The address answer of the hall becomes the configuration's
// current game-server record once connected, and is freed when the connect fails.

#include "hostkit/base/Value.h"
#include "hostkit/scene/Node.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class def;
class LevelManage;
class Levels;
class IGameMessage;
class IRoomEventMessage;
class sMap;

class RoomLogic : public hostkit::Node {
public:
    // Makes a new table screen (or null).
    using GameFactory = std::function<hostkit::Node*()>;
    using RoomCall = std::function<bool(IRoomEventMessage*)>;
    using GameCall = std::function<bool(IGameMessage*)>;

    // How long a login, create or join request waits for its answer.
    static constexpr double kAnswerWait = 10.0;
    // Keys of the waits on the running scene.
    static constexpr const char* kWaitTimer = "RoomLogic.updateForWait";
    static constexpr const char* kCheckTimer = "RoomLogic.updateForCheck";

    // The instance, made on the first call.
    static RoomLogic* getSingletonPtr();
    // The instance, or null when there is none (never makes one).
    static RoomLogic* existing();
    // Deletes the instance without telling anybody; nothing when there is none.
    static void DestroySingletonPtr();

    // --- room parameters ---
    void SetGameSrvConnect(bool on) { gameServerLogin_ = on; }
    bool GetGameSrvConnect() const { return gameServerLogin_; }
    void SetGameBoard(int rounds) { rounds_ = rounds; }
    int GetGameBoard() const { return rounds_; }
    void setIsHorse(int on) { horse_ = on; }
    int GetIsHorse() const { return horse_; }
    void setHorseSuit(int suit) { horseSuit_ = suit; }
    int GetHorseSuit() const { return horseSuit_; }
    void setHorsePoint(int point) { horsePoint_ = point; }
    int getHorsePoint() const { return horsePoint_; }
    void setHorseSelect(int index) { horseSelect_ = index; }
    int getHorseSelect() const { return horseSelect_; }
    void setSelect(int index) { roundOption_ = index; }
    int getSelect() const { return roundOption_; }
    void SetGameNumber(std::string room) { roomNumber_ = std::move(room); }
    std::string GetGameNumber() const { return roomNumber_; }
    // The table size, 2 to 4 seats once a room is entered; -1 before.
    void setGameMode(int seats) { tableSize_ = seats; }
    int getGameMode() const { return tableSize_; }
    // The mode of the room being created or joined; requests carry it less one.
    void setCurSelMode(int mode) { chosenMode_ = mode; }
    int getCurSelMode() const { return chosenMode_; }
    void clearMode();
    // The room the join dialog or the hall's room jump last asked for; "-1" when none.
    void setRequestedRoomNumber(std::string room) { requestedRoom_ = std::move(room); }
    const std::string& getRequestedRoomNumber() const { return requestedRoom_; }
    void setReconnectFailures(int n) { reconnectFailures_ = n; }
    int getReconnectFailures() const { return reconnectFailures_; }
    void setReloginTries(int n) { reloginTries_ = n; }
    // The table that came back asked for the room's state (the arranging states, or the round's
    // hands and scores): until it comes, a lost link counts as a failed try of the road.
    void setTableStateAsked(bool asked) { tableStateAsked_ = asked; }
    bool isTableStateAsked() const { return tableStateAsked_; }
    // The room's state reached the table: the road got through, and a later loss has its own
    // quiet retry again.
    void tableStateCame() {
        tableStateAsked_ = false;
        reconnectFailures_ = 0;
    }
    int getReloginTries() const { return reloginTries_; }

    // --- observers ---
    // A second add of the same observer, or the removal of an absent one, does nothing.
    void addRoomObserver(IRoomEventMessage* observer);
    void removeRoomObserver(IRoomEventMessage* observer);
    void addGameObServer(IGameMessage* observer);
    void removeGameObServer(IGameMessage* observer);
    size_t roomObserverCount() const { return roomObservers_.size(); }
    size_t gameObserverCount() const { return gameObservers_.size(); }
    // Offers the call to each observer (in the order they came) until one answers true. The
    // walk goes over the observers present at its start and skips those removed meanwhile; it
    // ends when an observer destroys the room logic.
    void dispatchRoomMessage(const RoomCall& call);
    void dispatchGameMessage(const GameCall& call);

    // --- table factories ---
    // False, keeping the first factory, when the name is bound already.
    bool BindGame(const std::string& name, GameFactory factory);
    virtual bool UnBindGame(const std::string& name);
    // A new table screen from the factory of the name; null for an unbound name.
    hostkit::Node* startGameClient(const std::string& name);

    // --- table messages ---
    // Routes the id's packets to dealGameMessage (replacing an earlier handler of the id). 1.
    int AddGameLogicEvent(int id);
    // Offers the table message to the game observers. -1 for an unreadable answer, else 1.
    int dealGameMessage(sMap* packet);

    // --- room requests ---
    // Registers the handlers of the create and join answers (every hall entry). 1.
    int initHallMessage();
    int InGameSrv();
    int JoinGameSrv();
    // The game-server login 1000 with the 10 s login check; its answer goes on to the create
    // (join false) or the join request. 1 when sent; 0 when the template is broken or nothing
    // was sent (then neither the check nor the answer handlers are armed).
    int sendGameSrv(const std::string& pid, const std::string& account, const std::string& password,
                    bool join);
    // The create (10200) and join (10300) requests with the 10 s wait: the send's result,
    // 0 when the template is broken (nothing sent, nothing armed).
    int landGameSrv();
    int landJoinGameSrv(const std::string& room);
    // Stores suit and point, then the "path" of the first of "Card1" to "Card3" of the update
    // script "config" with that "HorseSuit" and "HorsePoint"; "" when none.
    std::string getHorseInfo(char suit, char point);

    // --- the return to a running room ---
    // The room the player still holds: the stored login answer's seat and room when seated
    // (its "RoomMode" 1 to 3 becomes the chosen mode + 1); else the requested room while a
    // game-server record is current; else -1, with the chosen mode cleared.
    int verifyReconnect();
    // Reconnects to the current game server first when asked, then logs in again (1000) with
    // the resume login handler. 0 when the login template is broken.
    int ReconnectGameSrv(bool reconnect);
    // Connects to the current game-server record and logs in again; 0 without a record.
    int _Reset();
    // Asks the hall for the server of the held room (99996) and registers the pending-room
    // handler (99995, 99994 and, until the next hall entry, 10310).
    void clearRoomNumber();
    // The reconnect prompt: kind 1 after refused logins (60 s countdown), any other after
    // failed connects.
    void showReconnect(const hostkit::Value& value);
    // The countdown's 1 s tick on the running scene.
    void updateForRecon(float dt);
    // The prompt's answers: yes logs in again (kind 1) or connects again (kind 0); no goes to
    // the login scene.
    void mOK(int kind);
    void mCancel(int kind);
    // The held room is gone: the overlay goes and the room's final totals show. 1.
    int reconnectFailed();
    // The players' totals of a "TotalRoundPoint" text ("name:nick:points}" items), consuming
    // the text. Owned by the caller.
    static LevelManage* GetSelTotalPoint(std::string& text);
    // A fresh login at the login server. Nothing calls it.
    void reconnetLogingSvr();
    // Registers the resume-answer handler for 10309 to 10311 (every hall entry). 1.
    int initReconnectGameResp();

    static constexpr const char* kReconnectTick = "RoomLogic.updateForRecon";
    static constexpr const char* kReconnectPrompt = "GAMEPROMPT";
    static constexpr int kReconnectCountdown = 60;
    // A connect that failed later than this after it began ends the road at the login scene.
    static constexpr long long kSlowConnectMs = 15000;

    // The expiry of the request wait and of the login check: "CloseSocket", login scene.
    void updateForWait(float dt);
    void updateForCheck(float dt);

private:
    RoomLogic();
    ~RoomLogic() override;

    void initCreateSocketCommunication();
    void CreateRoomCommunication();
    void initJoinSocketCommunication();
    void JoinRoomCommunication();

    int onLoginAnswer(sMap* packet, bool join);
    int onCreateAddress(sMap* packet);
    int onJoinAddress(sMap* packet);
    int onCreateAnswer(sMap* packet);
    int onJoinAnswer(sMap* packet);
    // Connects to "IPv4" / "PORT" of the address answer held; on success the answer becomes
    // the current game-server record, on failure it is freed.
    bool connectToAddressReply();
    // The return road's answers: the login, the held room's server, the room's state.
    int onResumeLogin(sMap* packet);
    int onPendingRoom(sMap* packet);
    int onResumeAnswer(sMap* packet);
    // Connects to "IPv4" / "PORT" of the record after setting the requested-close flag.
    static bool connectTo(const Levels& server);
    void armOnce(const char* key, void (RoomLogic::*expiry)(float));
    void cancel(const char* key);
    // Whether the wait of that key runs on the running scene.
    static bool awaiting(const char* key);

    int reloginTries_ = 0;
    bool gameServerLogin_ = false;
    int rounds_ = 10;
    int horse_ = 1;
    int horseSuit_ = 0;
    int horsePoint_ = 0;
    int horseSelect_ = 1;
    int roundOption_ = 0;
    std::string roomNumber_;
    int tableSize_ = -1;
    int chosenMode_ = -1;
    std::string requestedRoom_ = "-1";
    int reconnectFailures_ = 0;
    bool tableStateAsked_ = false;
    std::unique_ptr<Levels> addressReply_;
    std::vector<IRoomEventMessage*> roomObservers_;
    std::vector<IGameMessage*> gameObservers_;
    std::map<std::string, GameFactory> factories_;
};
