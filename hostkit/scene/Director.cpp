/*
 * Drives the process frame by frame and owns the running scene. Requests such as switchScene() and
 * end() only record a wish; frame() carries it out once timers and actions have finished, so no
 * scene is torn down under a step in progress. Both a switch and the end go through
 * retireRunningScene().
 */
#include "hostkit/scene/Director.h"

#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Scene.h"

#include <utility>

namespace hostkit {

Director::Director() = default;

Director& Director::get() {
    static Director* d = new Director; // never destroyed: nodes may die during process exit
    return *d;
}

void Director::setView(const View& view) {
    view_ = view;
    hasView_ = true;
}

void Director::setDesignResolution(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) {
        logText("Director::setDesignResolution: sizes must be positive; ignored");
        return;
    }
    design_ = Size(width, height);
    hasDesign_ = true;
}

Size Director::visibleSize() const {
    if (hasDesign_)
        return design_;
    return view_.frameSize;
}

void Director::setFrameInterval(double seconds) {
    Micros m = secondsToMicros(seconds);
    if (m <= 0) {
        logText("Director::setFrameInterval: the interval must be positive; ignored");
        return;
    }
    frameInterval_ = m;
}

void Director::runFirstScene(Scene* scene) {
    if (running_)
        logText("Director::runFirstScene: a scene already runs; it will be replaced");
    switchScene(scene);
}

void Director::switchScene(Scene* scene) {
    assertMainThread("Director::switchScene");
    if (!scene) {
        logText("Director::switchScene: null scene ignored");
        return;
    }
    if (ended_ || endRequested_)
        return;
    pending_ = scene;
}

void Director::end() {
    endRequested_ = true;
}

void Director::stopFrames() {
    framesRunning_ = false;
}

void Director::startFrames() {
    if (framesRunning_)
        return;
    framesRunning_ = true;
    // The next frame measures from now, so the stopped time is not credited.
    lastTime_ = Clock::get().now();
    lastTimeValid_ = true;
}

void Director::frame() {
    assertMainThread("Director::frame");
    if (ended_ || !framesRunning_)
        return;
    Micros now = Clock::get().now();
    // Without an earlier frame to measure from, one frame interval is assumed.
    Micros dt = lastTimeValid_ ? now - lastTime_ : frameInterval_;
    if (dt < 0)
        dt = 0;
    lastTime_ = now;
    lastTimeValid_ = true;
    ++frames_;

    scheduler_.beginFrame();
    // Raises the pass number before posted functions run, so an action they add waits for the next
    // frame.
    actions_.beginFrame();
    runPostedFunctions();
    scheduler_.update(dt);
    actions_.update(dt);
    // An end request beats a pending switch, and performEnd() drops that scene without entering
    // it.
    if (endRequested_)
        performEnd();
    else if (pending_)
        performSwitch();
    drainReleasePool();
}

void Director::retireRunningScene() {
    if (!running_)
        return;
    // This second reference keeps the scene alive through onExit() and cleanup(), whatever those
    // calls do to running_.
    RefPtr<Scene> old = running_;
    if (old->isRunning())
        old->onExit();
    old->cleanup();
    running_.reset();
    old.reset(); // the old tree dies here unless something else holds it
}

void Director::performSwitch() {
    // Emptied before the old scene exits, so a switch requested from onExit() or onEnter() lands
    // in pending_ and survives until the next frame.
    RefPtr<Scene> next = std::exchange(pending_, RefPtr<Scene>());
    retireRunningScene();
    running_ = std::move(next);
    if (running_) {
        RefPtr<Scene> entering = running_;
        entering->onEnter();
        // onEnter() may have replaced or stopped the scene, for example through reset(); then the
        // second callback is left out.
        if (entering == running_ && entering->isRunning())
            entering->onEnterTransitionDidFinish();
    }
}

void Director::performEnd() {
    endRequested_ = false;
    pending_.reset();
    retireRunningScene();
    ended_ = true;
    // Objects released into the pool by the scene's teardown go before the application object
    // does.
    drainReleasePool();
    Application::destroyInstance();
}

void Director::reset() {
    pending_.reset();
    // The scene exits while the scheduler, actions and listeners are still in place, so its
    // cleanup can unregister from them before they are cleared.
    retireRunningScene();
    drainReleasePool();
    scheduler_.clear();
    actions_.clear();
    events_.clear();
    clearPosted();
    drainReleasePool();
    view_ = View();
    hasView_ = false;
    design_ = Size();
    hasDesign_ = false;
    frameInterval_ = kMicrosPerSecond / 60;
    endRequested_ = false;
    ended_ = false;
    framesRunning_ = true;
    // The first frame after a reset measures from now.
    lastTime_ = Clock::get().now();
    lastTimeValid_ = true;
    frames_ = 0;
}

} // namespace hostkit
