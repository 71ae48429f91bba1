/*
 * Pins down when a requested scene switch takes effect by letting recording scenes, layers and
 * nodes append their callbacks to a shared string log, which is then compared as a sequence.
 * Requests come from plain code, posted functions, timers, touches and a scene's own enter
 * callback, and stepping the driver carries them out. The text after "@" is the scene running at
 * that moment, with "-" for none. The log is declared ahead of the driver, so it is destroyed
 * later and teardown can still write to it. Clearing the log before the step under test drops the
 * setup events.
 */
#include "SceneRecorder.h"
#include "support/FrameDriver.h"

#include "hostkit/base/MainThread.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"

#include <gtest/gtest.h>

using namespace hostkit;
using namespace hktest;

namespace {

using Events = std::vector<std::string>;

// A scene holding a layer holding a node: "S", "S1", "S2" for name "S".
RecScene* nestedScene(const std::string& name, Events* ev) {
    // The tree is built from the top down, so the init entries read S, S1, S2. Nothing enters here
    // because the scene is not running yet.
    RecScene* s = RecScene::make(name, ev);
    RecLayer* layer = RecLayer::make(name + "1", ev);
    layer->add(RecNode::make(name + "2", ev));
    s->add(layer);
    return s;
}

TEST(SceneSwitch, CallbackOrderOverNestedLayers) {
    Events ev;
    FrameDriver driver;
    Director& d = Director::get();
    d.runFirstScene(nestedScene("A", &ev));
    EXPECT_EQ(d.runningScene(), nullptr) << "the first scene enters at the first frame";
    driver.step();
    ev.clear();

    d.switchScene(nestedScene("B", &ev));
    // This marker separates the request from its effect: the new tree's inits come before it
    // because the argument is built first, and the exits and enters come after it because they
    // wait for the step.
    ev.push_back("requested");
    driver.step();
    Events expected = {"B.init", "B1.init", "B2.init", "requested",
                       // the old tree exits and is cleaned while it is still the running scene
                       "A.onExit@A", "A1.onExit@A", "A2.onExit@A", "A.cleanup@A", "A1.cleanup@A",
                       "A2.cleanup@A",
                       // then it is released before the new one enters
                       "A.dtor@-", "A1.dtor@-", "A2.dtor@-", "B.onEnter@B", "B1.onEnter@B",
                       "B2.onEnter@B", "B.didFinish@B", "B1.didFinish@B", "B2.didFinish@B"};
    EXPECT_EQ(ev, expected);
    EXPECT_EQ(d.runningScene()->name(), "B");
}

TEST(SceneSwitch, AFrameRunsPostedFunctionsTimersActionsTheSwitchThenTheRelease) {
    Events ev;
    FrameDriver driver;
    Director& d = Director::get();
    d.runFirstScene(RecScene::make("A", &ev));
    driver.step();
    Scene* a = d.runningScene();
    // The action, the timer and the posted function are registered in the reverse of the order
    // expected below, so the result cannot come from registration order.
    a->run(callFunction([&] { ev.push_back("action"); }));
    a->scheduleOnce(
        "t", [&](float) { ev.push_back("timer"); }, 0);
    postToMain([&] {
        ev.push_back("posted");
        // Made in this frame and held by nothing: freed by the release step.
        RecNode::make("loose", &ev);
        // Requested at the start of the frame, yet A's timer and action still run in that frame,
        // since the switch comes after them.
        d.switchScene(RecScene::make("B", &ev));
    });
    // Only A's earlier entries are dropped; the posted function has not run yet.
    ev.clear();
    driver.step();
    EXPECT_EQ(ev,
              (Events{"posted", "loose.init", "B.init", "timer", "action", "A.onExit@A",
                      "A.cleanup@A", "A.dtor@-", "B.onEnter@B", "B.didFinish@B", "loose.dtor@B"}));
}

TEST(SceneSwitch, RequestInsideATimerTakesEffectAfterTheCallbackReturns) {
    Events ev;
    // With 0.1 s per step, the "go" timer is due on the next step and the "late" one a step after
    // that, when its scene is already gone.
    FrameDriver driver(0.1);
    Director& d = Director::get();
    d.runFirstScene(RecScene::make("A", &ev));
    driver.step();
    Scene* a = d.runningScene();
    a->scheduleOnce(
        "go",
        [&](float) {
            d.switchScene(RecScene::make("B", &ev));
            ev.push_back("timer returns, running " + runningName());
        },
        0.1);
    // Timers armed on the old scene in the frame of a switch die with it.
    a->scheduleOnce(
        "late", [&](float) { ev.push_back("late timer ran"); }, 0.2);
    ev.clear();
    driver.step();
    Events expected = {"B.init",       "timer returns, running A",
                       "A.onExit@A",   "A.cleanup@A",
                       "A.dtor@-",     "B.onEnter@B",
                       "B.didFinish@B"};
    EXPECT_EQ(ev, expected);
    // Three more steps pass the 0.2 s mark, so an unchanged log size shows that the late timer was
    // dropped.
    driver.step(3);
    EXPECT_EQ(ev.size(), expected.size());
    // Cancelling the dead timer on the new scene finds nothing and is harmless.
    d.runningScene()->unschedule("late");
}

TEST(SceneSwitch, RequestInsideATouchTakesEffectAtTheEndOfTheNextFrame) {
    Events ev;
    FrameDriver driver;
    Director& d = Director::get();
    d.runFirstScene(RecScene::make("A", &ev));
    driver.step();
    TouchListener l;
    l.onBegan = [](const Touch&) { return true; };
    l.onEnded = [&](const Touch&) {
        d.switchScene(RecScene::make("B", &ev));
        ev.push_back("ended returns");
    };
    d.events().addTouchListener(d.runningScene(), l);
    ev.clear();
    // The tap delivers began and ended without running a frame, so B is already built and
    // requested while A is still the running scene.
    driver.tap({10, 10});
    EXPECT_EQ(d.runningScene()->name(), "A");
    driver.step();
    Events expected = {"B.init",   "ended returns", "A.onExit@A",   "A.cleanup@A",
                       "A.dtor@-", "B.onEnter@B",   "B.didFinish@B"};
    EXPECT_EQ(ev, expected);
}

TEST(SceneSwitch, LastRequestWinsAndARequestDuringASwitchWaitsOneFrame) {
    Events ev;
    FrameDriver driver;
    Director& d = Director::get();
    d.runFirstScene(RecScene::make("A", &ev));
    d.runFirstScene(RecScene::make("B", &ev));
    driver.step();
    // The discarded scene never enters; the release step at the end of the frame frees it.
    Events expected = {"A.init", "B.init", "B.onEnter@B", "B.didFinish@B", "A.dtor@B"};
    EXPECT_EQ(ev, expected);

    // A scene that asks for another one while it enters.
    struct Hop : Scene {
        Events* ev = nullptr;
        void onEnter() override {
            Scene::onEnter();
            Director::get().switchScene(RecScene::make("D", ev));
        }
    };
    Hop* hop = new Hop;
    // Must be set before the step, because onEnter passes this pointer to D's recorder.
    hop->ev = &ev;
    hop->setName("C");
    hop->autorelease();
    d.switchScene(hop);
    ev.clear();
    driver.step();
    EXPECT_EQ(d.runningScene()->name(), "C");
    // Hop itself logs nothing, so C's entry shows only as D.init. D is built during this frame but
    // enters in the next one.
    EXPECT_EQ(ev, (Events{"B.onExit@B", "B.cleanup@B", "B.dtor@-", "D.init"}));
    driver.step();
    EXPECT_EQ(d.runningScene()->name(), "D");
}

TEST(SceneSwitch, AddingAndRemovingChildrenOfARunningParent) {
    Events ev;
    FrameDriver driver;
    Director& d = Director::get();
    d.runFirstScene(RecScene::make("A", &ev));
    driver.step();
    ev.clear();
    RecLayer* layer = RecLayer::make("L", &ev);
    // The layer is not running yet, so adding N triggers no enter callback; both enter when the
    // layer joins the running scene.
    layer->add(RecNode::make("N", &ev));
    d.runningScene()->add(layer);
    EXPECT_EQ(ev, (Events{"L.init", "N.init", "L.onEnter@A", "N.onEnter@A", "L.didFinish@A",
                          "N.didFinish@A"}));
    EXPECT_TRUE(layer->isRunning());
    ev.clear();
    layer->scheduleEveryFrame("tick", [&](float) { ev.push_back("tick"); });
    d.runningScene()->remove(layer);
    // Exit and cleanup run inside remove itself, before any step, while destruction is left to the
    // end of the frame.
    EXPECT_EQ(ev, (Events{"L.onExit@A", "N.onExit@A", "L.cleanup@A", "N.cleanup@A"}));
    // Made in this frame, so the release pool still holds it until the frame ends.
    driver.step(2);
    EXPECT_EQ(ev, (Events{"L.onExit@A", "N.onExit@A", "L.cleanup@A", "N.cleanup@A", "L.dtor@A",
                          "N.dtor@A"}))
        << "cleanup dropped the timer";
    d.runningScene()->removeByName("absent"); // harmless
}

TEST(SceneSwitch, EndExitsTheSceneStopsTheLoopAndDestroysTheApplication) {
    Events ev;
    FrameDriver driver;
    struct App : Application {
        Events* ev = nullptr;
        bool applicationDidFinishLaunching() override { return true; }
        ~App() override { ev->push_back("app dtor"); }
    };
    // Not deleted here: the step after end() destroys it, once the scene is gone.
    auto* app = new App;
    app->ev = &ev;
    Director& d = Director::get();
    d.runFirstScene(RecScene::make("A", &ev));
    driver.step();
    ev.clear();
    d.end();
    driver.step();
    EXPECT_EQ(ev, (Events{"A.onExit@A", "A.cleanup@A", "A.dtor@-", "app dtor"}));
    EXPECT_TRUE(d.hasEnded());
    EXPECT_EQ(Application::instance(), nullptr);
    // An unchanged count after another step shows that an ended director runs no more frames.
    unsigned long frames = d.frameCount();
    driver.step();
    EXPECT_EQ(d.frameCount(), frames);
}

TEST(SceneSwitch, StoppedFramesRunNothingAndTheStoppedTimeIsNotCredited) {
    Events ev;
    FrameDriver driver(0.1);
    Director& d = Director::get();
    d.runFirstScene(RecScene::make("A", &ev));
    driver.step();
    std::vector<float> dts;
    d.runningScene()->scheduleEveryFrame("dt", [&](float dt) { dts.push_back(dt); });
    int every = 0;
    d.runningScene()->scheduleEvery(
        "one", [&](float) { ++every; }, 1.0);
    driver.step(5);
    d.stopFrames();
    int posted = 0;
    // Posted while frames are stopped, it is kept and runs in the first frame after the restart.
    postToMain([&] { ++posted; });
    driver.step(30);
    driver.advanceClock(60);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(dts.size(), 5u);
    d.startFrames();
    driver.step();
    EXPECT_EQ(posted, 1);
    ASSERT_EQ(dts.size(), 6u);
    // The first delta after the restart is one ordinary step, not the 60 s added to the clock or
    // the 30 stopped steps.
    EXPECT_FLOAT_EQ(dts.back(), 0.1f);
    EXPECT_EQ(every, 0) << "only 0.6 s of running time have passed";
    // Five steps before the stop, one after it and these four make ten, or 1.0 s of running time,
    // so the one-second timer fires once.
    driver.step(4);
    EXPECT_EQ(every, 1);
}

} // namespace
