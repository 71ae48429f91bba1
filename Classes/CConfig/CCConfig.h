#pragma once
// The configuration and state singleton, and through its base the program's server link: the
// values of the script group "Config", the game-server table of the login answer and the
// current game-server record, the room number handed in by Java, the calls into the
// application's Java class, and the flags and counters that the link, the scene pumps and the
// lobby and table screens share.
//
// Main thread, except where a member says otherwise. The flags the receive thread also touches
// (requested close, disconnected) and the ping flags are the link's atomics.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/def.h"
#include "Basic/sLevelManage.h"
#include "CConfig/PayConfirmation.h"
#include "CConfig/Singleton.h"
#include "CilentComm/SocketClient/CClineConfig.h"
#include "hostkit/java/JavaBridge.h"

#include <list>
#include <memory>
#include <string>

class CCConfig : public Singleton<CCConfig>, public CClineConfig {
public:
    CCConfig();
    ~CCConfig() override;

    // --- configuration ---
    // Remembers the script and reads its group "Config". 0 (with the untitled line-and-file
    // message box) when the script or the group is missing; else 1.
    int setConfig(LevelManage* script);
    LevelManage* getConfigScript() const { return configScript_; }
    int getDesignWidth() const { return designWidth_; }
    int getDesignHeight() const { return designHeight_; }
    const std::string& getJavaClass() const { return javaClass_; }
    const std::string& getMasterFile() const { return masterFile_; }
    const std::string& getVer() const { return version_; }
    const std::string& getServer() const { return server_; }

    // --- game servers ---
    // Replaces the table (the old one is deleted) and takes ownership.
    void setAllGameSrvIPData(sLevelManage* table);
    sLevelManage* getAllGameSrvIPData() const { return gameServers_.get(); }
    // The first entry of the group, or null; when found, the group's entry count is stored.
    Levels* getGameSrvIPDate(const std::string& group);
    int getGameSrvEntryCount() const { return gameServerEntryCount_; }
    // The current record when its "GameRoom" starts with the same two characters as room; then
    // mode := the game mode of its "GameType". Null (mode untouched) otherwise.
    Levels* isChangeGameSrvIP(const std::string& room, int& mode);
    // The first entry over all groups whose name starts with the first two characters of the
    // room number's decimal text; mode := its game mode. Null when none.
    Levels* getGameSrvIpByRoomNumber(int roomNumber, int& mode);
    // The number after the second '_' of a "GameType" text; 0 with fewer underscores.
    static int gameModeOf(const std::string& gameType);

    // The owned copy of the entry of the game server the player is connected or connecting to.
    Levels* getCurrentGameSrv() const { return currentGameServer_.get(); }
    // Takes ownership; the earlier record is deleted. Null forgets the current one.
    void setCurrentGameSrv(Levels* record);

    // --- room number from an invitation link ---
    void setJumpRoomId(const std::string& text);
    const std::string& getJumpRoomId() const { return jumpRoomId_; }

    // --- calls into the Java class named by "javaStr" (any thread; runs on the caller's) ---
    // Without the method: false, false, ..., -10000000 or 0, false, "" as each form says.
    bool CallJavaFun(const std::string& name);
    bool CallJavaFun(const std::string& name, int value);
    bool CallJavaFun(const std::string& name, const std::string& text);
    bool CallJavaFun(const std::string& name, int value, const std::string& text);
    bool CallJavaFun(const std::string& name, const std::string& a, const std::string& b);
    bool CallJavaFun(const std::string& name, const std::string& a, const std::string& b,
                     const std::string& c);
    bool CallJavaFun(const std::string& name, const std::string& a, const std::string& b,
                     const std::string& c, const std::string& d);
    int CallJavaFunRet(const std::string& name);
    int CallJavaFunRet(const std::string& name, const std::string& text);
    int CallJavaFunRet(const std::string& name, int value);
    bool CallJavaFunRetB(const std::string& name, int value);
    std::string CallJavaFunRetString(const std::string& name);
    std::string CallJavaFunRetString(const std::string& name, const std::string& text);
    std::string _CallJavaFunRetString(const std::string& className, const std::string& name);
    bool checkNetWork(int n) { return CallJavaFunRetB("checkNetwork", n); }
    std::string getIp() { return CallJavaFunRetString("getIp"); }
    std::string getMac() { return CallJavaFunRetString("getMac"); }
    std::string getImei() { return CallJavaFunRetString("getImei"); }

    // --- room state and checks ---
    // Gives the connection up and returns to the login scene (time-outs, corrupt hand data).
    void CallScene();
    // Forgets the current room: the room keys of the player store's "userdb" back to "no room"
    // (those present), the cached resume answer, the room's round state and the room number
    // the lobby last asked for.
    void ResetData();
    // Java's phone call-back: the payment check at once, without a prompt for its answer; back
    // to the login scene when the write fails.
    void CheckNetWork();
    // Java's payment result: the loading overlay on the running scene, then the payment check
    // 2 s later from the pay-confirmation thread.
    void doPayCallBack();
    // Main thread: starts a pay-confirmation thread that sends MSG_PAY_CHECK with playerId
    // after 2 s on the process clock. The id is taken here, on the main thread, so a logout
    // meanwhile cannot race it. The thread only queues the packet; the destructor stops and
    // joins any that still wait.
    void startPayConfirmation(const std::string& playerId);
    // Threads started by startPayConfirmation that have not ended yet.
    size_t payConfirmationsRunning() const { return payConfirmation_.running(); }

    // Heartbeat echoes, MSG_HEARTBEAT_ECHO (main thread).
    void addHeartbeatToken();
    size_t heartbeatTokenCount() const { return heartbeats_ ? heartbeats_->size() : 0; }
    // False without tokens; otherwise drops the oldest while three or more remain, then one more.
    bool checkHeat();

    // --- shared flags and counters ---
    bool isRequestedClose() { return requestedCloseFlag().load(); }
    void setRequestedClose(bool on) { requestedCloseFlag().store(on); }
    bool isDisconnected() { return disconnectedFlag().load(); }
    void setDisconnected(bool on) { disconnectedFlag().store(on); }
    bool isPingSuspended() { return pingSuspendedFlag().load(); }
    void setPingSuspended(bool on) { pingSuspendedFlag().store(on); }
    bool isFastPing() { return fastPingFlag().load(); }
    void setFastPing(bool on) { fastPingFlag().store(on); }
    int getModeMismatchCount() { return modeMismatchCount(); }
    void setModeMismatchCount(int n) { modeMismatchCount() = n; }

    bool isSilentClose() const { return silentClose_; }
    void setSilentClose(bool on) { silentClose_ = on; }
    bool isLoginAttempted() const { return loginAttempted_; }
    void setLoginAttempted(bool on) { loginAttempted_ = on; }
    int getLoginConnectSeen() const { return loginConnectSeen_; }
    void setLoginConnectSeen(int n) { loginConnectSeen_ = n; }
    bool isSilentCheck() const { return silentCheck_; }
    void setSilentCheck(bool on) { silentCheck_ = on; }
    int getResumedRound() const { return resumedRound_; }
    void setResumedRound(int n) { resumedRound_ = n; }
    int getHorseSuit() const { return horseSuit_; }
    void setHorseSuit(int n) { horseSuit_ = n; }
    int getHorsePoint() const { return horsePoint_; }
    void setHorsePoint(int n) { horsePoint_ = n; }
    int getHorseSwitch() const { return horseSwitch_; }
    void setHorseSwitch(int n) { horseSwitch_ = n; }
    int getReconnectOffers() const { return reconnectOffers_; }
    void setReconnectOffers(int n) { reconnectOffers_ = n; }
    bool isReconnectFailed() const { return reconnectFailed_; }
    void setReconnectFailed(bool on) { reconnectFailed_ = on; }
    int getReconnectCountdown() const { return reconnectCountdown_; }
    void setReconnectCountdown(int n) { reconnectCountdown_ = n; }

    // The last resume answer (MSG_RESUME_ROOM), owned; setting deletes the earlier one.
    def* getResumeAnswer() const { return resumeAnswer_.get(); }
    void setResumeAnswer(def* answer) { resumeAnswer_.reset(answer); }

private:
    bool silentClose_ = false;
    bool loginAttempted_ = false;
    int loginConnectSeen_ = 0;
    bool silentCheck_ = false;
    int resumedRound_ = 0;
    int horseSuit_ = 0;
    int horsePoint_ = 0;
    int horseSwitch_ = 0;
    int reconnectOffers_ = 0;
    bool reconnectFailed_ = false;
    int gameServerEntryCount_ = 0;
    int reconnectCountdown_ = 60;
    std::unique_ptr<std::list<int>> heartbeats_;
    std::unique_ptr<def> resumeAnswer_;
    std::unique_ptr<Levels> currentGameServer_;
    std::unique_ptr<sLevelManage> gameServers_;
    std::string jumpRoomId_ = "-1";
    int designHeight_ = 0;
    int designWidth_ = 0;
    LevelManage* configScript_ = nullptr; // belongs to DBConfig
    std::string javaClass_;
    std::string masterFile_;
    std::string version_;
    std::string server_;
    PayConfirmation payConfirmation_;
};

// Java's entry points (Java calls them on the engine's main thread).
extern "C" void Java_org_hostkit_cpp_AppActivity_responseJumpRoomData(hostkit::JavaEnv* env,
                                                                      hostkit::JavaObject object,
                                                                      hostkit::JavaString text);
extern "C" void Java_org_hostkit_cpp_CommonNative_responsePhoneCallBack(hostkit::JavaEnv* env,
                                                                        hostkit::JavaObject object);
extern "C" void Java_org_hostkit_cpp_PayHelper_cppDealPayResult(hostkit::JavaEnv* env,
                                                                hostkit::JavaObject object);
