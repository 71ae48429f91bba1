/*
 * Launches the game and keeps the server connection alive from a second thread while the game
 * scene is in the background. Going to the background raises "HEART", whose handler OnStart starts
 * CheckOL or lets a running one continue; coming back calls stopKeepAlive. The two threads meet in
 * the stop flag kept by DBConfig and in keepAliveWake_, both handled here under keepAliveMutex_. A
 * non-null keepAliveWake_ means that a thread has been started and has not yet finished its loop.
 */
#include "GameApplication.h"

#include "Basic/NKTFormat.h"
#include "Basic/tool.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXAudioEngine.h"
#include "Interface/Analytics.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/sdk/GotyeAPI.h"

namespace {

const char* const kConfigError = "load System Config File error,Please check!";
const float kDesignWidth = 1136;
const float kDesignHeight = 640;

// No running scene counts as not being in the game.
bool gameSceneRuns() {
    hostkit::Scene* running = hostkit::Director::get().runningScene();
    return running != nullptr && running->tag() == CCSceneList::kGameSceneTag;
}

} // namespace

void hk_application_init() {
    hostkit::log("D/main: application init");
    new GameApplication();
    gotyeapi::GotyeAPI::get().setJVM(hostkit::JavaBridge::get().vm());
}

GameApplication::GameApplication() {
    // The handler captures this, so the destructor has to remove the listener.
    hostkit::Director::get().events().addCustomListener(
        "HEART", [this](hostkit::CustomEvent& event) { OnStart(event); });
}

GameApplication::~GameApplication() {
    // The thread waits on members of this object; it leaves before they go.
    stopKeepAlive();
    // stopKeepAlive has released the mutex by now, which the thread needs in order to wake and
    // finish. A thread that ended earlier is still joinable, and destroying a joinable std::thread
    // terminates the program.
    if (keepAlive_.joinable())
        keepAlive_.join();
    gotyeapi::GotyeAPI::get().exit();
    hostkit::Director::get().events().removeCustomListeners("HEART");
}

void GameApplication::initGLContextAttrs() {
    hostkit::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    hostkit::Director& director = hostkit::Director::get();
    if (!director.hasView()) {
        hostkit::View view;
        view.name = "thirteen";
        view.frameSize = hostkit::Size(kDesignWidth, kDesignHeight);
        view.frameZoom = 1;
        director.setView(view);
        hostkit::log("launch: view %.0f x %.0f made", kDesignWidth, kDesignHeight);
    }
    director.setDesignResolution(kDesignWidth, kDesignHeight, hostkit::ResolutionPolicy::ShowAll);
    hostkit::log("launch: design resolution %.0f x %.0f, show all", kDesignWidth, kDesignHeight);
    director.setFrameInterval(1.0 / 60);
    hostkit::log("launch: frame interval 1/60 s");
    Singleton<Analytics>::mSingleton->init();
    hostkit::log("launch: analytics started");

    hostkit::Files::get().addSearchPath("res");
    hostkit::log("launch: search path \"res\"");

    DBConfig* db = Singleton<DBConfig>::mSingleton;
    // The scripts are loaded before "Config" is looked up among them. Either failure returns
    // before the login scene is asked for.
    if (!db->LoadAutoSpript("Script/DBConfigAuto.txt", false)) {
        tool::Anerror(kConfigError, NKTFormat("LINE = %d: FILE = %s", __LINE__, __FILE__));
        return false;
    }
    hostkit::log("launch: scripts of \"Script/DBConfigAuto.txt\" loaded");
    if (Singleton<CCConfig>::mSingleton->setConfig(db->getAutoSpript("Config")) == 0) {
        tool::Anerror(kConfigError, NKTFormat("LINE = %d: FILE = %s", __LINE__, __FILE__));
        return false;
    }
    hostkit::log("launch: configuration \"Config\" read");

    Singleton<CCSceneList>::mSingleton->witchScene(CCSceneList::SceneId_Login, false);
    hostkit::log("launch: login scene asked for");

    hostkit::Settings& settings = hostkit::Settings::get();
    // "_IS_EXISTED" is stored along with the switches it guards, so later launches skip this block
    // and keep what the player has changed since.
    if (!settings.getBool("_IS_EXISTED")) {
        for (const char* key : {"_IS_EXISTED", "_SOUND_VOL", "_MUSIC_VOL", "_SHAKE_", "_SOUND_"})
            settings.setBool(key, true);
        settings.flush();
        hostkit::log("launch: first run, settings made");
    }
    hostkit::log("launch: done");
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    hostkit::Director& director = hostkit::Director::get();
    // Outside the game scene no keep-alive is started.
    if (gameSceneRuns())
        director.events().dispatchCustom("HEART");
    director.stopFrames();
    VX::VXAudioEngine::getInstance()->pauseBackgroundMusic();
    director.events().dispatchCustom("applicationDidEnterBackground");
}

void GameApplication::applicationWillEnterForeground() {
    hostkit::Director& director = hostkit::Director::get();
    director.startFrames();
    VX::VXAudioEngine::getInstance()->resumeBackgroundMusic();
    director.events().dispatchCustom("applicationWillEnterForeground");
    if (gameSceneRuns())
        stopKeepAlive();
}

void GameApplication::stopKeepAlive() {
    // Changing the flag under the mutex keeps the wake-up from being lost between the thread's
    // test of the flag and its wait.
    hostkit::LockGuard<hostkit::Mutex> lock(keepAliveMutex_);
    Singleton<DBConfig>::mSingleton->setKeepAliveStop(true);
    // Null when no thread runs; the flag then simply stays set until OnStart clears it.
    if (keepAliveWake_)
        keepAliveWake_->notify_all();
}

void GameApplication::OnStart(hostkit::CustomEvent&) {
    hostkit::LockGuard<hostkit::Mutex> lock(keepAliveMutex_);
    // Cleared here, under the mutex: a foreground that comes before the thread has started still
    // stops it, and a thread told to stop that has not yet seen it carries on as the keep-alive.
    Singleton<DBConfig>::mSingleton->setKeepAliveStop(false);
    // The running thread sees the cleared flag and goes on, so there is never a second one.
    if (keepAliveWake_)
        return;
    // A thread that found its condition gone has already released the mutex and only returns.
    if (keepAlive_.joinable())
        keepAlive_.join();
    // Made before the thread and under the same lock: CheckOL blocks on the mutex until OnStart
    // returns, and then finds the condition in place.
    keepAliveWake_ = std::make_unique<std::condition_variable_any>();
    keepAlive_ = std::thread([this] { CheckOL(); });
}

void GameApplication::CheckOL() {
    // Keep-alive thread: only queues packets and touches no scene.
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    hostkit::Clock& clock = hostkit::Clock::get();
    auto stopped = [db] { return db->getKeepAliveStop(); };
    hostkit::UniqueLock<hostkit::Mutex> lock(keepAliveMutex_);
    while (!stopped()) {
        // One fixed deadline per period: wake-ups before it (a stop that a new start took back,
        // or a spurious one) only wait on for the rest of the period.
        const hostkit::Micros deadline = clock.now() + kKeepAliveInterval;
        // Woken 12 s into a 30 s period by a stop that was taken back, the thread waits the
        // remaining 18 s, so repeated pausing and resuming neither hurries nor delays the ping.
        while (!stopped() && clock.now() < deadline)
            clock.waitFor(lock.get(), *keepAliveWake_, deadline - clock.now(), stopped);
        // Tells a stop from a deadline reached; a stopped thread leaves without a last ping.
        if (stopped())
            break;
        // The first ping goes out one full interval after the start. The mutex is held during the
        // send, so a stop takes effect before or after a ping, not in the middle of one.
        Singleton<CCConfig>::mSingleton->Sends(MSG_HEARTBEAT_PING, "NULL");
    }
    // Last step, with the mutex still held: once this is null, OnStart may join this thread and
    // start another.
    keepAliveWake_.reset();
}

// A thread told to stop still counts as running until it has reset the condition.
bool GameApplication::keepAliveRunning() {
    hostkit::LockGuard<hostkit::Mutex> lock(keepAliveMutex_);
    return keepAliveWake_ != nullptr;
}
