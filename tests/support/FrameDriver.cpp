/*
 * Steps the scene core by hand: a frame first moves the manual clock, then runs the director once,
 * so scene time passes only as a test asks. Construction and destruction run the same reset over
 * process-wide singletons, which keeps one test's scene, caches, log and queued work from reaching
 * the next. That state is shared by the whole process, so a second driver made while one is alive
 * would wipe the first one's scene.
 */
#include "FrameDriver.h"
#include "ServiceRecorders.h"

#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/net/Transfers.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Node.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/SpriteFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace hktest {

using namespace hostkit;

FrameDriver::FrameDriver(double frameSeconds) : frame_(secondsToMicros(frameSeconds)) {
    // advance() takes at most one frame length off per pass, so a length of zero would keep it
    // looping forever.
    if (frame_ <= 0)
        frame_ = kMicrosPerSecond / 60;
    markMainThread();
    Clock::get().useManual();
    resetProcessState();
    // The game adds the search path "res" itself; the resource root is the folder holding it.
    std::filesystem::path res(HK_RES_DIR);
    Files::get().setResourceRoot(res.parent_path().string());
    Files::get().setSearchPaths({res.string()});
}

FrameDriver::~FrameDriver() {
    resetProcessState();
}

void FrameDriver::resetProcessState() {
    // No transfer of one test may complete into the next.
    Transfers::get().shutdown();
    clearPosted();
    Director::get().reset();
    Application::destroyInstance();
    SpriteFrameCache::get().purge();
    AnimationCache::get().purge();
    PictureCache::get().purge();
    // Drained after the director, application and caches, so whatever their teardown leaves in the
    // pool goes too.
    drainReleasePool();
    Application::clearOpenedUrls();
    // Cleared this late so that lines logged by the teardown itself do not show up in the next
    // test.
    clearLog();
    clearMessageBoxes();
}

void FrameDriver::step(int frames) {
    for (int i = 0; i < frames; ++i)
        stepMicros(frame_);
}

void FrameDriver::stepMicros(Micros micros) {
    Clock::get().advance(micros);
    Director::get().frame();
}

void FrameDriver::advance(double seconds) {
    Micros left = secondsToMicros(seconds);
    while (left > 0) {
        // With 20 ms frames, 0.05 s runs as 20, 20 and 10 ms.
        Micros dt = std::min(left, frame_);
        stepMicros(dt);
        left -= dt;
    }
}

void FrameDriver::advanceClock(double seconds) {
    Clock::get().advance(secondsToMicros(seconds));
}

bool FrameDriver::pumpUntil(const std::function<bool()>& pred) {
    // Measured in real time, because the manual clock stands still in this loop and could never
    // end it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        stepMicros(0);
        std::this_thread::yield();
    }
    return true;
}

Scene* FrameDriver::scene() const {
    return Director::get().runningScene();
}

Point FrameDriver::centreOf(const Node* node) {
    Size s = node->contentSize();
    return node->toWorldSpace(Point(s.width / 2, s.height / 2));
}

bool FrameDriver::tap(const Point& where) {
    EventDispatcher& events = Director::get().events();
    bool claimed = events.touchBegan(where);
    // Sent even when nothing claimed the began, so each touch is finished.
    events.touchEnded(where);
    return claimed;
}

bool FrameDriver::tapNode(const std::string& name) {
    Scene* s = scene();
    Node* node = s ? s->findByName(name) : nullptr;
    if (!node) {
        ADD_FAILURE() << "no node named \"" << name << "\" in the running scene";
        return false;
    }
    // A touch handler may remove the node from its scene; this reference keeps it alive until the
    // tap is over.
    RefPtr<Node> keep(node);
    tap(centreOf(node));
    // True means the node was found, not that it claimed the touch.
    return true;
}

void FrameDriver::pressBack() {
    Director::get().events().keyPressed(kKeyBack);
    Director::get().events().keyReleased(kKeyBack);
}

std::vector<std::string> FrameDriver::audioCalls() const {
    // The qualifier is needed: a plain audioCalls() would find this member and recurse.
    return hktest::audioCalls();
}

std::vector<std::string> FrameDriver::javaCalls() const {
    return hktest::javaCalls();
}

void useGameScreen() {
    Director& director = Director::get();
    View view;
    view.name = "test";
    view.frameSize = Size(1136, 640);
    director.setView(view);
    director.setDesignResolution(1136, 640, ResolutionPolicy::ShowAll);
}

} // namespace hktest
