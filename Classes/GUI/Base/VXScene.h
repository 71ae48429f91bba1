#pragma once
// The scene base: each frame the running scene's pump takes at most one received packet, runs
// its handler from cAutoFun and frees it, and turns a connection that dropped by itself into the
// matching reaction. Its exit empties the handler registry, so screens register their handlers
// in onEnter or later. Main thread.

#include "GUI/Base/ScenePump.h"
#include "hostkit/scene/Scene.h"

class sMap;

namespace VX {

class VXScene : public hostkit::Scene {
public:
    // The key of the pump's every-frame timer.
    static const char* const kPumpKey;

    VXScene();
    ~VXScene() override;

    bool init() override;
    void onEnter() override;
    // Start, and the engine's version only when Start succeeded.
    void onEnterTransitionDidFinish() override;
    // Stops the pump, empties the handler registry, destroys the message box and purges the
    // caches.
    void onExit() override;

    // Schedules the pump every frame and builds the message box under the dialog root node,
    // which a derived scene sets first. False, with the internal-fault box, when the box
    // cannot be built.
    virtual bool Start();
    // Ends the application.
    virtual void menuCloseCallback(hostkit::Ref* sender);
    virtual void setTimer(float dt);
    // Registers the echo handler of MSG_HEARTBEAT_ECHO.
    virtual void listenHeat();
    // The pump, every frame.
    virtual void AnalogMessage(float dt);
    // A handler's result; true lets the pump free the packet. The base ignores the result.
    virtual bool InAnalogMessage(int result);
    // Puts the hall panel back in place of whatever the scene shows, as after a lost game
    // server. False for a scene without a hall (all but the game scene), which does nothing.
    virtual bool ReturnToHall();

    // Counts the heartbeat down; nothing schedules it.
    void checkHearteatFeedBack(float dt);
    int heartbeatCountdown() const { return heartbeatCountdown_; }

    // The heartbeat echo: a token for a packet of that id with a record or body type 0 (1), else
    // -1.
    static int heartbeatEcho(sMap* packet);

private:
    // The reaction to a connection that ended by itself; takes the frame.
    void onConnectionLost();

    int heartbeatCountdown_ = 120;
};

} // namespace VX
