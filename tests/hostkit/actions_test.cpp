/*
 * Checks what actions do to nodes, and at which frame, with a clock that moves only when the test
 * moves it. The fixture puts up a scene and spends one frame of 0.1 s on it; a test then runs
 * actions on nodes, steps the driver by frames or seconds, and compares recorded times, call names
 * or node state. Expected values therefore follow from the 0.1 s frame: a part that ends between
 * two frames takes effect at the later one.
 */
#include "support/FrameDriver.h"

#include "hostkit/base/MainThread.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hostkit;
using namespace hktest;

namespace {

struct Actions : ::testing::Test {
    std::vector<std::string> calls;
    FrameDriver driver{0.1};
    Scene* scene = nullptr;
    void SetUp() override {
        // The scene is fetched after a frame has passed, and at() subtracts the 0.1 s of that
        // frame, so times in the tests start from zero.
        Director::get().runFirstScene(create<Scene>());
        driver.step();
        scene = Director::get().runningScene();
    }
    // Seconds of clock time since SetUp's frame.
    double at() const { return microsToSeconds(Clock::get().now() - secondsToMicros(0.1)); }
    Node* added() {
        Node* n = create<Node>();
        scene->add(n);
        return n;
    }
};

// Time left over at the end of a part must carry into the next one. The last two delays of 0.05 s
// are both shorter than a frame, yet together they end at 6.1; rounding them up to a frame apiece
// would give 6.2.
TEST_F(Actions, SequencePartsAddUpExactly) {
    std::vector<double> times;
    auto mark = [&] { times.push_back(at()); };
    added()->run(
        sequence({callFunction(mark), delayFor(3), callFunction(mark), delayFor(3),
                  callFunction(mark), delayFor(0.05), delayFor(0.05), callFunction(mark)}));
    EXPECT_TRUE(times.empty()) << "nothing runs inside the run call";
    driver.advance(7);
    // The head runs at the first frame; the delays count from the run call.
    EXPECT_EQ(times, (std::vector<double>{0.1, 3.0, 6.0, 6.1}));
}

TEST_F(Actions, RemoveSelfAfterATimedPartFreesTheNodeAfterTheStep) {
    struct Watched : Node {
        bool* gone = nullptr;
        ~Watched() override { *gone = true; }
    };
    bool gone = false;
    auto* w = new Watched;
    w->gone = &gone;
    w->autorelease();
    scene->add(w);
    w->run(sequence({scaleTo(0.25, 2.0f), removeSelf()}));
    driver.step(2);
    EXPECT_FALSE(gone);
    // Two frames are 0.2 s of 0.25 s, so the scale has gone 0.8 of the way from 1 to 2.
    EXPECT_FLOAT_EQ(w->scale(), 1.8f);
    driver.step();
    EXPECT_TRUE(gone) << "removed at the first frame at or after 0.25 s";
    EXPECT_EQ(scene->childCount(), 0u);
}

// The callback stops the very sequence that is calling it and starts another on the same node. The
// old sequence must not go on to its third part once the callback returns, and the new one must
// survive the stop. Restart comes at 0.1 s and "new" at 0.3 s, well within the five frames.
TEST_F(Actions, StoppingAndRestartingFromInsideAnAction) {
    Node* n = added();
    std::function<void()> restart = [&] {
        calls.push_back("restart");
        n->stopAllActions();
        n->run(sequence({delayFor(0.2), callFunction([&] { calls.push_back("new"); })}));
    };
    n->run(sequence({delayFor(0.1), callFunction(restart),
                     callFunction([&] { calls.push_back("old continued"); })}));
    driver.step(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"restart", "new"}));
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST_F(Actions, ActionsRunInsideAFrameTakeTheirFirstStepInTheNext) {
    std::vector<double> times;
    auto mark = [&] { times.push_back(at()); };
    Node* n = added();
    // Started by a timer at 0.1 s and by a posted function at 0.2 s.
    n->scheduleOnce(
        "go",
        [&, n](float) {
            // Started in the frame at 0.1 s, so the delay of 0.2 s ends at 0.3 s.
            n->run(sequence({delayFor(0.2), callFunction(mark)}));
        },
        0.1);
    driver.step();
    postToMain([&, n] {
        // Posted after the frame at 0.1 s, this runs in the frame at 0.2 s. Its first mark waits
        // for the frame at 0.3 s, and the delay of 0.1 s, counted from 0.2 s, ends at that same
        // frame, so both marks read 0.3.
        n->run(sequence({callFunction(mark), delayFor(0.1), callFunction(mark)}));
    });
    driver.advance(1);
    // The delays count from the start (0.1 s and 0.2 s), the posted head runs at the next frame.
    EXPECT_EQ(times, (std::vector<double>{0.3, 0.3, 0.3}));
}

TEST_F(Actions, OnlyRunningNodesAdvanceAndCleanupStops) {
    // The reference keeps the node alive through the frames it spends without a parent, when no
    // scene holds it.
    RefPtr<Node> n(create<Node>());
    n->run(moveBy(1.0, {10, 0}));
    driver.step(5);
    EXPECT_FLOAT_EQ(n->position().x, 0);
    scene->add(n.get());
    driver.step(5);
    // The five frames outside the scene did not count: 0.5 s of the 1 s move gives 5 of 10, not
    // the full distance.
    EXPECT_FLOAT_EQ(n->position().x, 5);
    n->removeFromParent(true);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

// One row of the table below: prepare sets the node up before the action starts, seconds is how
// far the clock then moves, and check looks at the node at that moment, which may be in the middle
// of the action.
struct EndState {
    const char* what;
    // A function rather than an action, so that the action is made when its row is reached, after
    // the frames of the earlier rows.
    std::function<Action*()> action;
    double seconds;
    std::function<void(Node*)> prepare;
    std::function<void(Node*)> check;
};

// Some rows stop part way on purpose. Half a fade from 255 is 127.5 and must round to 128. In the
// spawn row the move is over at 0.2 s, but at 0.4 s the node is still visible, because hide waits
// for the 0.5 s delay beside it. Turning for 1 s at 90 degrees per 0.4 s is 2.5 turns of the
// action, so 225, which also shows that a repeat carries on without losing time.
TEST_F(Actions, EndStates) {
    auto none = [](Node*) {};
    std::vector<EndState> cases = {
        {"fade out from 200", [] { return fadeOut(0.5); }, 0.5, [](Node* n) { n->setOpacity(200); },
         [](Node* n) { EXPECT_EQ(n->opacity(), 0); }},
        {"fade in from 0", [] { return fadeIn(0.1); }, 0.1, [](Node* n) { n->setOpacity(0); },
         [](Node* n) { EXPECT_EQ(n->opacity(), 255); }},
        {"fade out half way", [] { return fadeOut(1.0); }, 0.5, none,
         [](Node* n) { EXPECT_EQ(n->opacity(), 128); }},
        {"scale to 1.1 then 1.0",
         [] {
             return sequence({scaleTo(0.15, 1.1f), scaleTo(0.1, 1.0f)});
         },
         0.3, [](Node* n) { n->setScale(0.5f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->scale(), 1.0f); }},
        {"move to",
         [] {
             return moveTo(0.2, {3, 30});
         },
         0.2, none, [](Node* n) { EXPECT_EQ(n->position(), Point(3, 30)); }},
        {"move by",
         [] {
             return moveBy(2.0, {0, 300});
         },
         2.0, [](Node* n) { n->setPosition(5, 5); },
         [](Node* n) { EXPECT_EQ(n->position(), Point(5, 305)); }},
        {"blink restores a visible node", [] { return blink(3.0, 3); }, 3.0, none,
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"blink restores a hidden node", [] { return blink(3.0, 3); }, 3.0,
         [](Node* n) { n->setVisible(false); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"blink is off half way through a blink", [] { return blink(1.0, 1); }, 0.7, none,
         [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"place",
         [] {
             return place({7, 8});
         },
         0.1, none, [](Node* n) { EXPECT_EQ(n->position(), Point(7, 8)); }},
        {"hide after fading",
         [] {
             return sequence({fadeOut(0.5), hide()});
         },
         0.5, none, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"spawn lasts as long as its longest part",
         [] {
             return sequence({spawn({moveBy(0.2, {1, 0}), delayFor(0.5)}), hide()});
         },
         0.4, none,
         [](Node* n) {
             EXPECT_TRUE(n->isVisible());
             EXPECT_EQ(n->position(), Point(1, 0));
         }},
        {"rotate by 90 every 0.4 s forever", [] { return repeatForever(rotateBy(0.4, 90)); }, 1.0,
         none, [](Node* n) { EXPECT_FLOAT_EQ(n->rotation(), 225); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh node per row keeps opacity, scale or visibility left by one action from reaching
        // the next check.
        Node* n = added();
        c.prepare(n);
        n->run(c.action());
        driver.advance(c.seconds);
        c.check(n);
        n->removeFromParent();
    }
}

TEST_F(Actions, FrameAnimationAndTimeline) {
    Animation* anim = create<Animation>();
    for (const char* name : {"f1.png", "f2.png", "f3.png"}) {
        SpriteFrame* f = new SpriteFrame;
        f->init(name, Rect(0, 0, 10, 12));
        anim->addFrame(f);
        // Gives up the reference from new; the animation must hold its own by now, as the frames
        // are shown later.
        f->release();
    }
    anim->setDelayPerFrame(0.5);
    Sprite* s = Sprite::makeEmpty();
    scene->add(s);
    s->run(repeatForever(animate(anim)));
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
        // Samples fall exactly on the picture changes. The first picture covers the time from 0 to
        // 0.5 s, so the first sample already sees f2, and the one at 1.5 s sees f1 again as the
        // loop starts over.
        driver.advance(0.5);
        shown.push_back(s->pictureName());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"f2.png", "f3.png", "f1.png", "f2.png", "f3.png",
                                               "f1.png", "f2.png", "f3.png"}));
    EXPECT_EQ(s->contentSize(), Size(10, 12));

    // Frames 0 to 40 once at 60 frames a second last 40/60 s.
    RefPtr<Timeline> once(create<Timeline>(41));
    Node* root = added();
    root->run(once.get());
    once->play(0, 40, false);
    driver.advance(0.6);
    // 0.6 s at 60 frames a second is frame 36.
    EXPECT_EQ(once->currentFrame(), 36);
    EXPECT_TRUE(once->isPlaying());
    driver.advance(0.1);
    // 0.7 s would be frame 42, past the end, so the timeline rests on its last frame and stops.
    EXPECT_EQ(once->currentFrame(), 40);
    EXPECT_FALSE(once->isPlaying());

    // A kept timeline plays again after its node's actions were stopped; looping wraps.
    root->stopAllActions();
    root->run(once.get());
    // From 1 to 11 the loop is 10 frames long, so 12 frames on from 1 is one full round and 2
    // more, which is frame 3.
    once->play(1, 11, true);
    driver.advance(0.2); // 12 frames: 1 + 12 mod 10
    EXPECT_EQ(once->currentFrame(), 3);
    EXPECT_TRUE(once->isPlaying());
}

} // namespace

namespace {

// An overlay whose panel's timer or action takes the overlay away and then still reads it.
struct Overlay : Node {
    std::string title = "reconnect";
    Node* panel = nullptr;
    // The test uses panel straight after create<Overlay>(), so it relies on create having called
    // this. The raw pointer is good as long as the overlay holds the panel as its child.
    bool init() override {
        panel = create<Node>();
        add(panel);
        return true;
    }
};

TEST_F(Actions, ACallbackRemovingItsNodesParentKeepsTheParentUntilItReturns) {
    struct Case {
        const char* what;
        std::function<void(Overlay*, std::vector<std::string>*)> arm;
    };
    // Reading the title after the removal is the point of the test: if removing the overlay freed
    // it at once, this would read freed memory, and the panel whose callback is running would be
    // gone as well.
    auto closeAndRead = [](Overlay* o, std::vector<std::string>* out) {
        o->removeFromParent();
        out->push_back("closed " + o->title);
    };
    std::vector<Case> cases = {
        {"action",
         [&](Overlay* o, std::vector<std::string>* out) {
             // The inner function copies its captures, since it runs in a later frame, after arm
             // has returned and its parameters are gone.
             o->panel->run(sequence({fadeOut(0.1), callFunction([=] { closeAndRead(o, out); })}));
         }},
        {"timer",
         [&](Overlay* o, std::vector<std::string>* out) {
             o->panel->scheduleOnce(
                 "close", [=](float) { closeAndRead(o, out); }, 0.1);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Overlay* o = create<Overlay>();
        scene->add(o);
        driver.step(); // only the scene holds the overlay now
        c.arm(o, &calls);
        driver.step(3);
        EXPECT_EQ(calls, (std::vector<std::string>{"closed reconnect"}));
        EXPECT_EQ(scene->childCount(), 0u);
    }
}

} // namespace
