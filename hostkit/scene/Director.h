#pragma once
// The director: the one frame loop of the process, the running scene, the view and its sizes.
//
// A frame (frame()): run the functions posted to the main thread, then the timers, then the
// actions, then a pending scene switch, then release what nobody holds. Its delta is the clock
// time since the previous frame; time while the frames are stopped is not credited.
//
// A scene switch (runFirstScene, switchScene) requested anywhere takes effect at the end of the
// frame: the old scene's onExit (whole tree; it is still the running scene meanwhile), its
// cleanup, then it is released (its destructors run now unless something else holds it), then
// the new scene becomes the running scene and gets onEnter and onEnterTransitionDidFinish. The
// last request of a frame wins; a discarded scene never enters. A request made during a switch
// waits for the next frame. end() likewise exits and releases the running scene at the end of the
// frame, stops the loop for good and destroys the application object.

#include "hostkit/base/Clock.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Geometry.h"
#include "hostkit/scene/Ref.h"
#include "hostkit/scene/Scheduler.h"

#include <string>

namespace hostkit {

class Scene;

// The window the game draws into; headless, it only keeps its sizes.
struct View {
    std::string name;
    Size frameSize;
    float frameZoom = 1;
};

enum class ResolutionPolicy { ShowAll };

class Director {
public:
    static Director& get();

    bool hasView() const { return hasView_; }
    const View& view() const { return view_; }
    void setView(const View& view);
    // Show-all keeps the whole design area visible: the visible size is the design size.
    void setDesignResolution(float width, float height, ResolutionPolicy policy);
    Size designResolution() const { return design_; }
    // The window size until a design resolution is set.
    Size visibleSize() const;
    Point visibleOrigin() const { return Point(); }

    void setFrameInterval(double seconds);
    Micros frameInterval() const { return frameInterval_; }

    // Null before the first switch.
    Scene* runningScene() const { return running_.get(); }
    void runFirstScene(Scene* scene);
    void switchScene(Scene* scene);
    bool hasPendingSwitch() const { return pending_.get() != nullptr; }

    void end();
    bool hasEnded() const { return ended_; }
    // While stopped, frame() does nothing: no posted function, timer or action runs.
    void stopFrames();
    void startFrames();
    bool framesRunning() const { return framesRunning_; }

    // One frame (main thread; frame and switchScene check it in debug builds).
    void frame();
    unsigned long frameCount() const { return frames_; }

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    EventDispatcher& events() { return events_; }

    // Back to a fresh process state for the next test: the running and pending scenes exit and
    // go, every timer, action and listener is dropped, posted functions are discarded, the
    // release pool is drained and the view, sizes and flags return to their defaults.
    void reset();

private:
    Director();
    // The running scene exits (still running meanwhile), is cleaned up and let go.
    void retireRunningScene();
    void performSwitch();
    void performEnd();

    View view_;
    bool hasView_ = false;
    Size design_;
    bool hasDesign_ = false;
    Micros frameInterval_ = kMicrosPerSecond / 60;
    RefPtr<Scene> running_;
    RefPtr<Scene> pending_;
    bool endRequested_ = false;
    bool ended_ = false;
    bool framesRunning_ = true;
    bool lastTimeValid_ = false;
    Micros lastTime_ = 0;
    unsigned long frames_ = 0;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
};

} // namespace hostkit
