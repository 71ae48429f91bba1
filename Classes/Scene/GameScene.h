#pragma once
// The scene after login: the hall panel or the table panel over the animated home background.
// It measures the link's latency with a ping and shows it as a coloured signal, falls back to
// the hall when the link is too slow and to the login scene when it stays silent, shows the
// planned maintenance notice of "Server.ini", resumes a running game when the table panel
// opens, and runs the voice SDK's loop once per frame. Main thread only.

#include "GUI/Base/VXScene.h"
#include "hostkit/scene/Events.h"

#include <cstdint>
#include <string>

namespace hostkit {
class Timeline;
}

class GameLayer;
class HallLayer;
class sMap;

class GameScene : public VX::VXScene {
public:
    static constexpr int kHallTag = 110011;
    static constexpr int kTableTag = 110066;
    // The running scene's latency signal.
    static constexpr const char* kPingName = "PING";
    // Timer keys on the scene.
    static constexpr const char* kUpdateKey = "GameScene.update";
    static constexpr const char* kSendKey = "GameScene.updateForSend";
    static constexpr const char* kWaitKey = "GameScene.updateForWait";
    static constexpr const char* kNowTimeKey = "GameScene.updateGetNowTime";
    static constexpr const char* kShowTipKey = "GameScene.updateShowTip";
    static constexpr const char* kSlowTipKey = "GameScene.slowPingTip";
    // How long the first ping waits after the hall opens, and how long a ping waits for its
    // answer.
    static constexpr double kFirstPingDelay = 10.0;
    static constexpr double kPingWait = 20.0;

    GameScene();
    ~GameScene() override;

    // False when "Server.ini" can be read from neither the writable folder nor the resources.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The home background, the hall, then the base's start, the heartbeat echo and the
    // maintenance check (now and every 60 s).
    bool Start() override;
    // -1 goes back to the login scene. True.
    bool InAnalogMessage(int result) override;
    bool ReturnToHall() override;
    // The voice SDK's loop.
    virtual void update(float dt);

    virtual int OpenHallLayer();
    virtual int CloseHallLayer();
    virtual int OpenGameLayer();
    virtual int CloseGameLayer();
    virtual int initDialog();

    // "SENDPING": sends the ping and waits 20 s for its answer.
    void sendPing(hostkit::CustomEvent* event);
    void updateForSend(float dt);
    void updateForWait(float dt);
    void updateGetNowTime(float dt);
    void updateShowTip(float dt);
    void playHomeAnimation();
    // Shows the maintenance notice when the local time is within 30 minutes of it.
    void getTimeNow();
    // The ping answer's handler.
    int onPingAnswer(sMap* packet);

    HallLayer* getHallLayer() const { return hall_; }
    GameLayer* getGameLayer() const { return table_; }
    hostkit::Node* getHomeRoot() const { return homeRoot_; }
    hostkit::Timeline* getHomeTimeline() const { return timeline_; }
    const std::string& getMaintenanceText() const { return maintenanceText_; }
    int pingBound(int index) const { return index == 0 ? ms0_ : index == 1 ? ms1_ : ms2_; }

private:
    // Reads "Updatetime" of the update manifest; false when the file is missing.
    bool readMaintenanceTime();
    void readPingBounds();
    // The signal for a latency band at its place; nothing without a panel or a picture.
    void showPingPicture(const std::string& picture, long long latency);
    void showMaintenancePrompt();

    HallLayer* hall_ = nullptr;
    GameLayer* table_ = nullptr;
    std::int64_t pingSentNanos_ = 0;
    hostkit::Node* homeRoot_ = nullptr;
    hostkit::Timeline* timeline_ = nullptr; // retained
    std::string maintenanceTime_;
    std::string maintenanceText_;
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
    int hour_ = 0;
    int minute_ = 0;
    int ms0_ = 0;
    int ms1_ = 0;
    int ms2_ = 0;
    hostkit::ListenerId sendPingListener_ = 0;
};
