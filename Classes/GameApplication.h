#pragma once
// The application object: the launch, background and foreground handling, and the background
// keep-alive that holds the game server's connection open while the activity is paused in the
// game scene. One per process, made by the application-init hook; hostkit destroys it when the
// director ends. Main thread, except CheckOL.

#include "hostkit/base/Clock.h"
#include "hostkit/base/ThreadSafety.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Events.h"

#include <condition_variable>
#include <memory>
#include <thread>

class GameApplication : public hostkit::Application {
public:
    // The keep-alive sends MSG_HEARTBEAT_PING at this interval, header only.
    static constexpr hostkit::Micros kKeepAliveInterval = 30 * hostkit::kMicrosPerSecond;

    GameApplication();
    // Stops and waits for a keep-alive thread, shuts the voice SDK down and drops the "HEART"
    // listeners.
    ~GameApplication() override;

    void initGLContextAttrs() override;
    // False when the configuration could not be loaded; then no scene is shown.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The "HEART" handler: starts the keep-alive thread unless one runs.
    void OnStart(hostkit::CustomEvent& event) HK_EXCLUDES(keepAliveMutex_);
    // The keep-alive thread's body.
    void CheckOL() HK_EXCLUDES(keepAliveMutex_);

    // Main thread: whether a keep-alive thread is between its start and its end.
    bool keepAliveRunning() HK_EXCLUDES(keepAliveMutex_);

private:
    // Sets the stop flag and wakes the thread, under the keep-alive mutex.
    void stopKeepAlive() HK_EXCLUDES(keepAliveMutex_);

    hostkit::Mutex keepAliveMutex_;
    // Null while no keep-alive thread runs.
    std::unique_ptr<std::condition_variable_any> keepAliveWake_ HK_GUARDED_BY(keepAliveMutex_);
    std::thread keepAlive_; // main thread
};

// The application-init hook, called once by the engine's load entry when Java loads the
// program (main thread): makes the application object and hands the Java VM to the voice SDK.
void hk_application_init();
