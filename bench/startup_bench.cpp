// Start-up on the sample pack, on the manual clock, as the launcher plays it against the
// stand-in servers on loopback:
//   BM_LaunchToLoginFirstFrame  the application's launch until the login scene's first frame;
//   BM_LoginButtonToHall        the login button on the account panel until the hall's first
//                               frame in the game scene (connect, login, game-server table).
// The figure to read is CPU time: the main thread's work. Waiting for the servers' answers
// blocks without CPU, and the servers' own threads are left out.

#include "CConfig/CCConfig.h"
#include "CommandReader.h"
#include "GameApplication.h"
#include "PlayServers.h"
#include "SceneWalk.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/net/Transfers.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Ref.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/SpriteFrame.h"
#include "playerdb/cPlayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using hostkit::Director;

constexpr hostkit::Micros kFrame = hostkit::kMicrosPerSecond / 60;

// One process-wide set-up: the manual clock, the sample pack behind the folder that points the
// game at the stand-ins, a writable folder of its own, and the servers.
class World {
public:
    World() {
        hostkit::markMainThread();
        hostkit::Clock::get().useManual();
        const fs::path res(HK_RES_DIR);
        char pattern[] = "/tmp/startup_bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        root_ = made != nullptr ? made : "/tmp";
        hostkit::Files& files = hostkit::Files::get();
        files.setResourceRoot(res.parent_path().string());
        files.setSearchPaths({res.string()});
        files.setWritablePath(root_ + "/data");
        hostkit::Settings::get().reload();
        std::string error;
        if (!servers_.start({}, root_ + "/play-res", &error)) {
            std::fprintf(stderr, "startup_bench: the stand-in servers did not start: %s\n",
                         error.c_str());
            std::exit(1);
        }
        files.setSearchPaths({root_ + "/play-res", res.string()});
    }
    ~World() {
        reset();
        player_.reset();
        config_.reset();
        servers_.stop();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Back to before the launch: no scene, no application, nothing in flight, a fresh device,
    // fresh managers (a login leaves flags that change the next launch's road).
    void reset() {
        player_.reset();
        config_.reset();
        hostkit::Transfers::get().shutdown();
        hostkit::clearPosted();
        Director::get().reset();
        hostkit::Application::destroyInstance();
        hostkit::SpriteFrameCache::get().purge();
        hostkit::AnimationCache::get().purge();
        hostkit::PictureCache::get().purge();
        hostkit::drainReleasePool();
        hostkit::clearLog();
        hostkit::clearMessageBoxes();
        std::error_code ec;
        fs::remove_all(root_ + "/data", ec);
        hostkit::Files::get().setWritablePath(root_ + "/data");
        hostkit::Settings::get().reload();
        config_ = std::make_unique<CCConfig>();
        player_ = std::make_unique<cPlayer>();
    }

    static void frame() {
        hostkit::Clock::get().advance(kFrame);
        Director::get().frame();
    }
    // Frames until done() holds, waiting (without CPU) for what the network posts meanwhile;
    // false after 20 s of real time.
    static bool framesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            hostkit::waitForPosted(std::chrono::milliseconds(5));
            frame();
        }
        return true;
    }
    static bool runs(const char* kind) {
        hostkit::Scene* scene = Director::get().runningScene();
        return scene != nullptr && play::kindOf(scene) == kind;
    }
    static bool shows(const char* kind) {
        hostkit::Scene* scene = Director::get().runningScene();
        return scene != nullptr && hasKind(scene, kind);
    }
    static bool hasKind(hostkit::Node* node, const char* kind) {
        for (hostkit::Node* child : node->children()) {
            if ((child->isVisible() && play::kindOf(child) == kind) || hasKind(child, kind))
                return true;
        }
        return false;
    }

    // The launch, as the platform runs it, and the frame that switches to the login scene.
    static void launch() {
        hk_application_init();
        auto* app = static_cast<GameApplication*>(hostkit::Application::instance());
        app->initGLContextAttrs();
        if (!app->applicationDidFinishLaunching()) {
            std::fprintf(stderr, "startup_bench: the launch failed\n");
            std::exit(1);
        }
    }

private:
    std::string root_;
    play::PlayServers servers_;
    std::unique_ptr<CCConfig> config_;
    std::unique_ptr<cPlayer> player_;
};

World& world() {
    static World w;
    return w;
}

void BM_LaunchToLoginFirstFrame(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
        World::launch();
        // The switch happens at the end of the first frame; the next one is the scene's first.
        for (int frames = 0; !World::runs("LoginScene"); ++frames) {
            World::frame();
            if (frames > 10) {
                state.SkipWithError("no login scene after 10 frames");
                return;
            }
        }
        World::frame();
    }
}
BENCHMARK(BM_LaunchToLoginFirstFrame)->Unit(benchmark::kMillisecond);

void BM_LoginButtonToHall(benchmark::State& state) {
    World& w = world();
    play::CommandReader hands(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        w.reset();
        World::launch();
        // The update check finds nothing to do; the notices close; the account panel waits.
        if (!World::framesUntil([] {
                return play::findVisible(Director::get().runningScene(), "queding") != nullptr ||
                       play::findVisible(Director::get().runningScene(), "denglu") != nullptr;
            })) {
            state.SkipWithError("no account panel");
            return;
        }
        if (play::findVisible(Director::get().runningScene(), "queding") != nullptr)
            hands.run("tap queding");
        World::frame();
        state.ResumeTiming();
        hands.run("tap denglu");
        if (!World::framesUntil(
                [] { return World::runs("GameScene") && World::shows("HallLayer"); })) {
            state.SkipWithError("no hall after the login button");
            return;
        }
        World::frame();
    }
}
BENCHMARK(BM_LoginButtonToHall)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
