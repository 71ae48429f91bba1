/*
 * Drives the shared Director's event dispatch with listeners that append a line to a list, then
 * compares that list with the expected order. The touch tests build a small node tree under the
 * running scene, attach listeners and send touches either through the frame driver or straight to
 * the events object. They check who is asked first, who gets the rest of a touch, and that nodes
 * removed by their own handler stay alive while it runs. The last test does the same for custom
 * events found by name, including changes to the listener list in the middle of a dispatch.
 */
#include "support/FrameDriver.h"

#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Scene.h"

#include <gtest/gtest.h>

using namespace hostkit;
using namespace hktest;

namespace {

struct Touches : ::testing::Test {
    std::vector<std::string> calls;
    FrameDriver driver;
    Scene* scene = nullptr;

    // The scene is read back from the Director only after one step has followed runFirstScene, and
    // every test then adds its nodes below that pointer.
    void SetUp() override {
        Director::get().runFirstScene(create<Scene>());
        driver.step();
        scene = Director::get().runningScene();
    }
    Node* child(Node* parent, const std::string& name, int z) {
        Node* n = create<Node>();
        parent->add(n, z, name);
        return n;
    }
    // The node's name is copied into the callbacks when the listener is registered, so the
    // recorded lines don't depend on the node later. `claims` is simply what onBegan returns,
    // while `swallows` is a setting of the listener; the two are independent.
    ListenerId listen(Node* n, bool claims, bool swallows) {
        TouchListener l;
        std::string name = n->name();
        l.swallows = swallows;
        l.onBegan = [this, name, claims](const Touch&) {
            calls.push_back(name + ".began");
            return claims;
        };
        l.onMoved = [this, name](const Touch&) { calls.push_back(name + ".moved"); };
        l.onEnded = [this, name](const Touch&) { calls.push_back(name + ".ended"); };
        l.onCancelled = [this, name](const Touch&) { calls.push_back(name + ".cancelled"); };
        return Director::get().events().addTouchListener(n, l);
    }
};

// A child with negative z comes behind its parent and one with positive z in front, so prompt's
// group gives button (2), prompt, under (-1). At equal z the node added later is in front, hence
// second before first. No listener claims, so each sees the began and none sees an ended.
TEST_F(Touches, FrontMostFirstByZThenOrderOfAdding) {
    Node* prompt = child(scene, "prompt", 5);
    Node* button = child(prompt, "button", 2);
    Node* under = child(prompt, "under", -1);
    Node* first = child(scene, "first", 0);
    Node* second = child(scene, "second", 0);
    // The listeners are registered in an order that is neither the expected one nor its reverse,
    // so the result has to come from the tree.
    for (Node* n : {prompt, button, under, first, second})
        listen(n, false, false);
    driver.tap({1, 1});
    EXPECT_EQ(calls, (std::vector<std::string>{"button.began", "prompt.began", "under.began",
                                               "second.began", "first.began"}));
    calls.clear();
    prompt->setLocalZ(-3); // z changes touch order, not lookup order
    // At -3 prompt falls behind both siblings at 0, and its children move with it: button's z of 2
    // counts only inside prompt and does not lift it above first or second.
    driver.tap({1, 1});
    EXPECT_EQ(calls, (std::vector<std::string>{"second.began", "first.began", "button.began",
                                               "prompt.began", "under.began"}));
    // children() still lists prompt first, because it was added first.
    EXPECT_EQ(scene->children().front(), prompt);
}

TEST_F(Touches, ClaimsAndSwallowing) {
    Node* back = child(scene, "back", 0);
    Node* mid = child(scene, "mid", 1);
    Node* top = child(scene, "top", 2);
    // Front to back: top swallows but doesn't claim, so the touch goes on; mid claims without
    // swallowing, so back is asked as well and claims too.
    listen(back, true, false);
    listen(mid, true, false);
    listen(top, false, true);
    auto& ev = Director::get().events();
    EXPECT_TRUE(ev.touchBegan({1, 1}));
    ev.touchMoved({2, 2});
    ev.touchEnded({2, 2});
    EXPECT_EQ(calls, (std::vector<std::string>{"top.began", "mid.began", "back.began", "mid.moved",
                                               "back.moved", "mid.ended", "back.ended"}))
        << "an unclaimed began passes on; only claimers get the rest";

    calls.clear();
    Node* overlay = child(scene, "overlay", 99999999);
    // Claiming and swallowing together end the search at the overlay: back and mid don't even see
    // the began, so they get no cancelled either.
    listen(overlay, true, true);
    EXPECT_TRUE(ev.touchBegan({1, 1}));
    ev.touchCancelled({1, 1});
    EXPECT_EQ(calls, (std::vector<std::string>{"overlay.began", "overlay.cancelled"}));

    calls.clear();
    // The reference keeps the overlay alive outside the scene. Its z is far above hidden's 50, so
    // if it still received touches, "overlay.began" would come first.
    RefPtr<Node> off(overlay);
    overlay->removeFromParent(false);
    Node* hidden = child(scene, "hidden", 50);
    hidden->setVisible(false); // plain listeners ignore visibility
    listen(hidden, false, false);
    ev.touchBegan({1, 1});
    ev.touchEnded({1, 1});
    EXPECT_EQ(calls.front(), "hidden.began") << "a node that is not running receives nothing";
    ev.touchMoved({1, 1}); // no touch in progress: ignored
}

TEST_F(Touches, AHandlerRemovingItsOwnDialogKeepsItAliveUntilReturn) {
    Node* dialog = child(scene, "dialog", 10);
    Node* ok = child(dialog, "ok", 1);
    TouchListener l;
    l.swallows = true;
    l.onBegan = [](const Touch&) { return true; };
    l.onEnded = [this, ok, dialog](const Touch&) {
        ok->parent()->removeFromParent(); // the dialog and the button go
        calls.push_back("closed " + ok->name());
        // The dialog left the scene but is whole until the handler returns.
        calls.push_back(ok->parent() == dialog && !dialog->parent() ? "detached dialog" : "torn");
    };
    Director::get().events().addTouchListener(ok, l);
    driver.step(); // the dialog now lives only through the scene
    driver.tap({5, 5});
    EXPECT_EQ(calls, (std::vector<std::string>{"closed ok", "detached dialog"}));
    EXPECT_EQ(scene->childByName("dialog"), nullptr);
    // The second tap must leave the count at two, as the button went with the dialog.
    driver.tap({5, 5});
    EXPECT_EQ(calls.size(), 2u);
}

// The listener sits on ok, yet the handler reads the dialog two levels up. Holding only the
// listener's own node during the dispatch would not be enough; its ancestors have to be held too.
TEST_F(Touches, TheListenersNodeAndItsAncestorsLiveUntilTheDispatchReturns) {
    // A dialog whose button handler closes the dialog and then still reads its own members.
    struct Dialog : Node {
        std::string title = "settings";
    };
    auto* dialog = new Dialog;
    dialog->autorelease();
    scene->add(dialog, 10);
    Node* panel = child(dialog, "panel", 0);
    Node* ok = child(panel, "ok", 1);
    TouchListener l;
    l.swallows = true;
    l.onBegan = [](const Touch&) { return true; };
    l.onEnded = [this, dialog](const Touch&) {
        dialog->removeFromParent();
        calls.push_back("closed " + dialog->title);
    };
    Director::get().events().addTouchListener(ok, l);
    driver.step(); // only the scene holds the dialog now
    driver.tap({5, 5});
    EXPECT_EQ(calls, (std::vector<std::string>{"closed settings"}));
    EXPECT_EQ(scene->childCount(), 0u);

    auto* again = new Dialog;
    again->autorelease();
    scene->add(again, 10);
    // Same shape for keys: the listener's node is a grandchild of the dialog that its handler
    // removes.
    Node* inner = child(child(again, "panel", 0), "back", 0);
    KeyListener k;
    k.onReleased = [this, again](int) {
        again->removeFromParent();
        calls.push_back("back " + again->title);
    };
    Director::get().events().addKeyListener(inner, k);
    driver.step();
    driver.pressBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"closed settings", "back settings"}));
}

TEST_F(Touches, BackKeyReachesRunningNodesOnly) {
    std::vector<int> keys;
    Node* on = child(scene, "on", 0);
    // This node is never added to a scene; the reference keeps it alive so that its listener can
    // be tried.
    RefPtr<Node> off(create<Node>());
    KeyListener k;
    k.onReleased = [&](int code) { keys.push_back(code); };
    auto& ev = Director::get().events();
    ev.addKeyListener(on, k);
    ev.addKeyListener(off.get(), k);
    driver.pressBack();
    EXPECT_EQ(keys, (std::vector<int>{kKeyBack}));
    on->removeFromParent();
    driver.pressBack();
    EXPECT_EQ(keys.size(), 1u);
}

TEST(CustomEvents, OrderRemovalAndChangesDuringADispatch) {
    FrameDriver driver;
    auto& ev = Director::get().events();
    std::vector<std::string> calls;
    // The first listener captures this variable by reference, since the id is assigned only after
    // that listener has been registered.
    ListenerId second = 0;
    ev.addCustomListener("HEART", [&](CustomEvent& e) {
        calls.push_back("first " + e.name);
        ev.removeListener(second);
        ev.addCustomListener("HEART", [&](CustomEvent&) { calls.push_back("added"); });
    });
    second = ev.addCustomListener("HEART", [&](CustomEvent&) { calls.push_back("second"); });
    ev.addCustomListener("HEART", [&](CustomEvent&) { calls.push_back("third"); });
    ev.addCustomListener("other", [&](CustomEvent&) { calls.push_back("other"); });
    ev.dispatchCustom("HEART");
    EXPECT_EQ(calls, (std::vector<std::string>{"first HEART", "third"}));
    // Removal counts at once, so second is skipped, while a listener added during the dispatch
    // waits for the next one. Left are first, third and the added one.
    EXPECT_EQ(ev.customListenerCount("HEART"), 3u);

    calls.clear();
    ev.removeCustomListeners("HEART");
    ev.dispatchCustom("HEART");
    ev.dispatchCustom("other");
    EXPECT_EQ(calls, (std::vector<std::string>{"other"}));
    ev.removeListener(12345); // unknown: harmless

    // Removing every listener of the name from inside one of them.
    calls.clear();
    ev.addCustomListener("x", [&](CustomEvent&) {
        calls.push_back("a");
        ev.removeCustomListeners("x");
    });
    ev.addCustomListener("x", [&](CustomEvent&) { calls.push_back("b"); });
    // The first dispatch runs "a", which removes both listeners, so "b" is not reached; the second
    // dispatch finds none.
    ev.dispatchCustom("x");
    ev.dispatchCustom("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

} // namespace
