/*
 * Plays touches on widgets in a running scene and checks who receives them, which handlers run and
 * in what order; the rest covers cloning, list items, pictures and sizes. A touch enters through
 * FrameDriver::tap or step by step through the Director's EventDispatcher. Handlers installed by
 * the fixture append lines such as ok.began or ok.click to one shared list, which is compared as a
 * whole and therefore has to be cleared between gestures. Many points are literal world positions,
 * so moving or resizing a widget in a test means checking its points too.
 */
#include "support/FrameDriver.h"

#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/Texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace hostkit;
using namespace hktest;

namespace {

const char* phaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Cancelled:
        return "cancelled";
    }
    return "?";
}

// googletest builds a new fixture for each test, so driver, scene and calls start afresh every
// time. The handlers installed here capture this and are good only as long as the fixture lives.
struct Widgets : ::testing::Test {
    FrameDriver driver;
    Scene* scene = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        Director::get().runFirstScene(create<Scene>());
        driver.step();
        scene = Director::get().runningScene();
    }
    // A 100 x 50 button with its lower-left corner at `corner` (world space).
    Button* button(Node* parent, const std::string& name, Point corner = {100, 100}) {
        Button* b = create<Button>();
        b->setName(name);
        // With the anchor at the lower-left corner the position is that corner, so the default
        // button covers x 100 to 200 and y 100 to 150. Its centre, (150, 125), is the point many
        // tests touch.
        b->setAnchor({0, 0});
        b->setPosition(corner);
        b->setContentSize(Size(100, 50));
        parent->add(b);
        return b;
    }
    void record(Widget* w) {
        // Copied now, so later renames do not show in the recorded lines, and a clone that takes
        // over the handlers reports under its model's name.
        std::string name = w->name();
        w->setTouchHandler(
            [this, name](Ref*, TouchPhase p) { calls.push_back(name + "." + phaseName(p)); });
        w->setClickHandler([this, name](Ref*) { calls.push_back(name + ".click"); });
    }
    // A plain listener on the scene that claims everything the widgets leave.
    void listenBehind() {
        TouchListener l;
        // Returning true claims the touch. Only the began phase is noted, so a whole tap that
        // falls through adds a single line.
        l.onBegan = [this](const Touch&) {
            calls.push_back("behind.began");
            return true;
        };
        Director::get().events().addTouchListener(scene, l);
    }
    using Strings = std::vector<std::string>;
};

TEST_F(Widgets, TouchPhasesThenClickAndEndingOutsideCancels) {
    Button* b = button(scene, "ok");
    record(b);
    EventDispatcher& events = Director::get().events();

    EXPECT_TRUE(driver.tap({150, 125}));
    EXPECT_EQ(calls, (Strings{"ok.began", "ok.ended", "ok.click"}));

    calls.clear();
    events.touchBegan({150, 125});
    EXPECT_TRUE(b->isPressed());
    // Outside the button, which still owns the touch: it is no longer pressed but keeps getting
    // phases, and the end arrives as cancelled with no click.
    events.touchMoved({400, 400});
    EXPECT_FALSE(b->isPressed());
    events.touchEnded({400, 400});
    EXPECT_EQ(calls, (Strings{"ok.began", "ok.moved", "ok.cancelled"}));

    // Moving out and back in again ends inside: a click.
    calls.clear();
    events.touchBegan({150, 125});
    events.touchMoved({400, 400});
    events.touchMoved({101, 101});
    events.touchEnded({101, 101});
    EXPECT_EQ(calls, (Strings{"ok.began", "ok.moved", "ok.moved", "ok.ended", "ok.click"}));

    calls.clear();
    events.touchBegan({150, 125});
    events.touchCancelled({150, 125});
    EXPECT_EQ(calls, (Strings{"ok.began", "ok.cancelled"}));
    EXPECT_FALSE(b->isPressed());
}

TEST_F(Widgets, OnlyVisibleEnabledTouchableRunningWidgetsTakePart) {
    struct Case {
        const char* what;
        std::function<void(Panel* holder, Button* b)> change;
    };
    const std::vector<Case> cases = {
        {"itself invisible", [](Panel*, Button* b) { b->setVisible(false); }},
        {"an ancestor invisible", [](Panel* holder, Button*) { holder->setVisible(false); }},
        {"disabled", [](Panel*, Button* b) { b->setEnabled(false); }},
        {"not touch-enabled", [](Panel*, Button* b) { b->setTouchEnabled(false); }},
        {"off the tree", [](Panel*, Button* b) { b->removeFromParent(); }},
        {"touched beside it", [](Panel*, Button* b) { b->setPosition(500, 500); }},
    };
    listenBehind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // Each case gets its own holder because the change made to it or to the button is not
        // undone.
        Panel* holder = create<Panel>();
        holder->setContentSize(Size(1136, 640));
        scene->add(holder);
        // The off-the-tree case removes the button from its only parent; this reference keeps the
        // pointer usable until the round ends.
        RefPtr<Button> b(button(holder, "b"));
        record(b.get());
        c.change(holder, b.get());
        driver.tap({150, 125});
        EXPECT_EQ(calls, (Strings{"behind.began"})); // the widget took nothing, swallowed nothing
        holder->removeFromParent();
    }
    // The same button in the plain state takes the touch and swallows it.
    calls.clear();
    // The listener behind is still attached, so the absence of its line shows that the button
    // swallowed the touch.
    record(button(scene, "b"));
    driver.tap({150, 125});
    EXPECT_EQ(calls, (Strings{"b.began", "b.ended", "b.click"}));
}

TEST_F(Widgets, WidgetShutOffDuringATouchEndsItCancelled) {
    struct Case {
        const char* what;
        std::function<void(Panel* holder, Widget* w)> change;
    };
    const std::vector<Case> cases = {
        {"disabled", [](Panel*, Widget* w) { w->setEnabled(false); }},
        {"hidden", [](Panel*, Widget* w) { w->setVisible(false); }},
        {"its dialog hidden", [](Panel* holder, Widget*) { holder->setVisible(false); }},
        {"made untouchable", [](Panel*, Widget* w) { w->setTouchEnabled(false); }},
    };
    EventDispatcher& events = Director::get().events();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Panel* holder = create<Panel>();
        scene->add(holder);
        Button* b = button(holder, "b");
        CheckBox* box = create<CheckBox>();
        box->setName("box");
        box->setAnchor({0, 0});
        box->setPosition(300, 100);
        box->setContentSize(Size(40, 40));
        holder->add(box);
        int toggles = 0;
        box->setStateHandler([&toggles](Ref*, CheckEvent) { ++toggles; });
        // One pass for each widget, both in the same holder. The type is spelled out because a
        // bare list of Button and CheckBox pointers has no common type to deduce.
        for (Widget* w : std::vector<Widget*>{b, box}) {
            calls.clear();
            record(w);
            const Point at = FrameDriver::centreOf(w);
            events.touchBegan(at);
            c.change(holder, w);
            // One unit off the centre is still well inside, so the cancelled end can only come
            // from the change made during the touch.
            events.touchMoved(at + Point(1, 1));
            EXPECT_FALSE(w->isPressed());
            events.touchEnded(at + Point(1, 1));
            const std::string n = w->name();
            EXPECT_EQ(calls, (Strings{n + ".began", n + ".moved", n + ".cancelled"}));
            // Puts back all four switches, whichever one the case turned, so that the check box
            // starts from the same state as the button did.
            holder->setVisible(true);
            w->setVisible(true);
            w->setEnabled(true);
            w->setTouchEnabled(true);
        }
        EXPECT_EQ(toggles, 0);
        EXPECT_FALSE(box->isSelected());
        holder->removeFromParent();
    }
}

TEST_F(Widgets, FrontMostWidgetTakesTheTouch) {
    Panel* panel = create<Panel>();
    panel->setName("base");
    panel->setContentSize(Size(1136, 640));
    panel->setTouchEnabled(true);
    scene->add(panel);
    record(panel);
    Button* under = button(panel, "under");
    // Same place and same z as under: the one added later lies in front.
    Button* over = button(panel, "over");
    record(under);
    record(over);
    driver.tap({150, 125});
    EXPECT_EQ(calls, (Strings{"over.began", "over.ended", "over.click"}));
    calls.clear();
    // A lower z puts it behind under, although it was added later.
    over->setLocalZ(-1);
    driver.tap({150, 125});
    EXPECT_EQ(calls, (Strings{"under.began", "under.ended", "under.click"}));
    calls.clear();
    // Misses both buttons but lies within the 1136 x 640 panel, which takes the touch itself when
    // no child is hit.
    driver.tap({900, 500});
    EXPECT_EQ(calls, (Strings{"base.began", "base.ended", "base.click"}));
}

// A dialog that notes its own destruction.
struct Dialog : Panel {
    // Null until a test sets it; after that the destructor writes there, so the list has to
    // outlive the dialog.
    std::vector<std::string>* calls = nullptr;
    ~Dialog() override {
        if (calls)
            calls->push_back("dialog destroyed");
    }
};

TEST_F(Widgets, HandlerRemovingItsOwnDialogRunsBothHandlers) {
    Dialog* dialog = create<Dialog>();
    dialog->calls = &calls;
    scene->add(dialog);
    Button* close = button(dialog, "guanbi");
    close->setTouchHandler([this](Ref* sender, TouchPhase p) {
        // Began also comes through here; without this test the dialog would be removed at the
        // press already.
        if (p != TouchPhase::Ended)
            return;
        auto* self = static_cast<Widget*>(sender);
        // The button's parent is the dialog, so this takes the running handler's own button off
        // the scene. The click handler is still due after it.
        self->parent()->removeFromParent();
        calls.push_back("ended: removed");
    });
    close->setClickHandler([this](Ref* sender) {
        // The sender is still usable; its dialog may already be gone.
        auto* self = static_cast<Widget*>(sender);
        calls.push_back("click by " + self->name() + (self->parent() ? " in dialog" : " alone"));
    });
    driver.step(); // the dialog is held by the scene alone, as a dialog of an earlier frame is
    driver.tap({150, 125});
    driver.step();
    // The dialog may go only once the dispatch is over: the button's dialog still holds it.
    EXPECT_EQ(calls, (Strings{"ended: removed", "click by guanbi in dialog", "dialog destroyed"}));
    EXPECT_EQ(scene->childCount(), 0u);
}

TEST_F(Widgets, HandlerReplacingItselfFinishesTheCall) {
    Button* b = button(scene, "b");
    int runs = 0;
    b->setClickHandler([&runs, b](Ref*) {
        std::string kept = "captured text outlives the replacement";
        b->setClickHandler(nullptr);
        // runs is reached through the closure after the button has dropped it, so the closure must
        // live until the call returns.
        runs += kept.empty() ? 0 : 1;
    });
    driver.tap({150, 125});
    driver.tap({150, 125});
    EXPECT_EQ(runs, 1);
}

TEST_F(Widgets, CloneCopiesPropertiesChildrenAndHandlers) {
    Button* model = button(scene, "jilv1");
    model->setTag(7);
    // Unequal factors, so a clone that used the x factor for both axes would fail the scaleY
    // check.
    model->setScale(2, 3);
    model->setOpacity(100);
    model->setPressedZoom(true);
    model->setTitle("row");
    record(model);
    Node* holder = create<Node>();
    holder->setName("wanjia1");
    model->add(holder, 3);
    Text* label = create<Text>("name", "fnt/1000.TTF", 24.0f);
    label->setName("name");
    // Nested one level below the holder, so finding it in the copy shows that cloning goes down
    // the subtree and not just to direct children.
    holder->add(label);
    Sprite* sprite = Sprite::fromPicture("small_black.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setName("Sprite");
    model->add(sprite, -1);

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    auto* b = dynamic_cast<Button*>(copy);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, model);
    EXPECT_EQ(b->name(), "jilv1");
    EXPECT_EQ(b->tag(), 7);
    EXPECT_EQ(b->scaleY(), 3);
    EXPECT_EQ(b->opacity(), 100);
    EXPECT_TRUE(b->pressedZoom());
    EXPECT_EQ(b->title(), "row");
    EXPECT_EQ(b->contentSize(), Size(100, 50));
    Node* copiedHolder = b->childByName("wanjia1");
    ASSERT_NE(copiedHolder, nullptr);
    EXPECT_NE(copiedHolder, holder);
    EXPECT_EQ(copiedHolder->localZ(), 3);
    auto* copiedLabel = dynamic_cast<Text*>(b->findByName("name"));
    ASSERT_NE(copiedLabel, nullptr);
    EXPECT_EQ(copiedLabel->text(), "name");
    EXPECT_EQ(copiedLabel->fontSize(), 24);
    auto* copiedSprite = dynamic_cast<Sprite*>(b->childByName("Sprite"));
    ASSERT_NE(copiedSprite, nullptr);
    EXPECT_EQ(copiedSprite->pictureName(), "small_black.png");
    EXPECT_EQ(copiedSprite->localZ(), -1);

    // The copy keeps the handlers; removing the model changes nothing for it.
    model->removeFromParent();
    b->setName("copy");
    b->setPosition(300, 300);
    scene->add(b);
    driver.tap({350, 325});
    // The lines still say jilv1 although the copy was renamed: the handlers were copied together
    // with the name they had captured.
    EXPECT_EQ(calls, (Strings{"jilv1.began", "jilv1.ended", "jilv1.click"}));
}

TEST_F(Widgets, CheckBoxTogglesOnlyOnTouches) {
    CheckBox* box = create<CheckBox>();
    box->setAnchor({0, 0});
    box->setPosition(100, 100);
    box->setContentSize(Size(40, 40));
    scene->add(box);
    box->setName("box");
    record(box);
    std::vector<std::string> states;
    box->setStateHandler([&](Ref*, CheckEvent e) {
        states.push_back(e == CheckEvent::Selected ? "selected" : "unselected");
        calls.push_back("state");
    });

    box->setSelected(true); // from code: nothing reported
    box->setSelected(false);
    EXPECT_TRUE(states.empty());

    // The click handler runs first and the state handler last, so a click handler must not count
    // on the state report having come.
    driver.tap({120, 120});
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(calls, (Strings{"box.began", "box.ended", "box.click", "state"}));
    driver.tap({120, 120});
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(states, (Strings{"selected", "unselected"}));

    // A touch that ends outside leaves it as it was.
    Director::get().events().touchBegan({120, 120});
    // The box toggles at the end of a touch, not at its start, so leaving it before letting go
    // calls the change off.
    Director::get().events().touchEnded({500, 500});
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(Widgets, ListViewMakesItemsFromTheModel) {
    ListView* list = create<ListView>();
    list->setName("caidan");
    list->setContentSize(Size(200, 300));
    scene->add(list);
    Image* model = create<Image>("small_black.png");
    ASSERT_NE(model, nullptr);
    model->setName("wenzi");
    model->setContentSize(Size(200, 40));
    model->setTouchEnabled(true);
    Text* t = create<Text>("", "fnt/1000.TTF", 20.0f);
    t->setName("Text");
    model->add(t);
    list->add(model);
    EXPECT_EQ(list->itemCount(), 1u);

    // Taken as the model, then removed from the list: the model stays usable.
    list->setItemModel(model);
    list->remove(model);
    EXPECT_EQ(list->itemCount(), 0u);
    for (int i = 0; i < 8; ++i) {
        Widget* item = list->pushDefaultItem();
        ASSERT_NE(item, nullptr);
        item->setName("chat" + std::to_string(i));
        auto* text = dynamic_cast<Text*>(item->childByName("Text"));
        ASSERT_NE(text, nullptr);
        text->setText("CHAT_" + std::to_string(i + 1));
    }
    ASSERT_EQ(list->itemCount(), 8u);
    // Each item is a copy of its own: the model and the other items kept their texts.
    for (size_t i = 0; i < 8; ++i) {
        auto* text = static_cast<Text*>(list->itemAt(i)->childByName("Text"));
        EXPECT_EQ(text->text(), "CHAT_" + std::to_string(i + 1));
    }
    EXPECT_EQ(static_cast<Text*>(model->childByName("Text"))->text(), "");
    EXPECT_EQ(model->name(), "wenzi");
    EXPECT_EQ(list->itemAt(3)->name(), "chat3");
    EXPECT_NE(list->itemAt(3), model);
    EXPECT_EQ(list->itemAt(8), nullptr);
    EXPECT_TRUE(dynamic_cast<Image*>(list->itemAt(0)) != nullptr);
    EXPECT_EQ(static_cast<Image*>(list->itemAt(0))->pictureName(), "small_black.png");
    // Stacked from the top; the list grew to hold them all.
    EXPECT_EQ(list->innerSize(), Size(200, 320));
    EXPECT_EQ(list->itemAt(0)->position().y - list->itemAt(1)->position().y, 40);

    // Touching an item reports its selection.
    std::vector<std::string> events;
    list->setListHandler([&](Ref* sender, ListEvent e) {
        // The index is asked for inside the handler, so it must already be set when the start is
        // reported.
        auto* l = static_cast<ListView*>(sender);
        events.push_back((e == ListEvent::SelectionStarted ? "start " : "end ") +
                         std::to_string(l->selectedIndex()));
    });
    Widget* second = list->itemAt(1);
    driver.tap(FrameDriver::centreOf(second));
    EXPECT_EQ(events, (Strings{"start 1", "end 1"}));

    // Later items move down by one: chat1 takes index 0. Inserting at 1 then pushes chat2 on to
    // index 2.
    list->removeItem(0);
    EXPECT_EQ(list->itemCount(), 7u);
    EXPECT_EQ(list->itemAt(0)->name(), "chat1");
    Widget* given = create<Button>();
    given->setName("given");
    list->insertItem(given, 1);
    EXPECT_EQ(list->indexOf(given), 1);
    EXPECT_EQ(list->itemAt(2)->name(), "chat2");
    list->removeAllItems();
    EXPECT_EQ(list->itemCount(), 0u);
    // Emptying the list does not drop the model, so items can still be made from it.
    EXPECT_NE(list->pushDefaultItem(), nullptr);
}

TEST_F(Widgets, ListWithoutModelPushesNothing) {
    ListView* list = create<ListView>();
    // With no model to copy, null comes back, the list stays empty and the log gets something to
    // show for it.
    EXPECT_EQ(list->pushDefaultItem(), nullptr);
    EXPECT_EQ(list->itemCount(), 0u);
    EXPECT_FALSE(driver.log().empty());
}

TEST_F(Widgets, ButtonPicturesFollowTheStateAndFileSizes) {
    Button* b = create<Button>("test/ui/button1.png", "test/ui/button2.png", "test/ui/button3.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->contentSize(), Size(120, 60)); // from the PNG header
    b->setPosition(300, 300);
    b->setPressedZoom(true);
    scene->add(b);
    EXPECT_EQ(b->shownPicture(), "test/ui/button1.png");
    Director::get().events().touchBegan({300, 300});
    EXPECT_EQ(b->shownPicture(), "test/ui/button2.png");
    EXPECT_FLOAT_EQ(b->shownZoom(), 1.1f);
    EXPECT_EQ(b->scale(), 1); // the zoom is only shown
    Director::get().events().touchEnded({300, 300});
    EXPECT_FLOAT_EQ(b->shownZoom(), 1.0f);
    b->setEnabled(false);
    EXPECT_EQ(b->shownPicture(), "test/ui/button3.png");

    // A missing picture is refused and the old one stays.
    EXPECT_FALSE(b->setNormalPicture("test/ui/none.png"));
    EXPECT_EQ(b->normalPicture(), "test/ui/button1.png");
    // create gives null when the picture cannot be loaded, so its result needs a check before use.
    EXPECT_EQ(create<Button>("test/ui/none.png"), nullptr);

    // Without pictures the title gives the size.
    Button* titled = create<Button>();
    titled->setTitle("Test");
    titled->setTitleFontSize(30);
    // Four narrow characters at half of 30 each: 4 x 15 = 60. Setting the font size after the
    // title measures again.
    EXPECT_EQ(titled->contentSize(), Size(60, 30));
}

TEST_F(Widgets, TextSizesFollowTheMetricsUntilPinned) {
    struct Case {
        std::string text;
        float size;
        Size expected;
    };
    // A wide character takes the full font size, an ASCII one half of it. Second row: three wide
    // ones give 81 and six digits give 6 x 13.5 = 81, so 162 in all; with several lines the widest
    // one counts.
    const std::vector<Case> cases = {
        {"abc", 20, {30, 20}},
        {"房号：123456", 27, {27 * 3 + 13.5f * 6, 27}},
        {"a\n房号房", 20, {60, 40}},
        {"", 24, {0, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text* t = create<Text>(c.text, "fnt/1000.TTF", c.size);
        EXPECT_EQ(t->contentSize(), c.expected);
    }
    // A toast box is the text's width + 40.
    Text* toast = create<Text>("网络连接失败", "fnt/1000.TTF", 27.0f);
    EXPECT_EQ(toast->contentSize().width + 40, 27 * 6 + 40);

    Text* pinned = create<Text>("abc", "", 20.0f);
    // An explicit size pins the text: the longer string set next does not change it. Turning
    // following on again measures at once, 6 x 10 = 60.
    pinned->setContentSize(Size(500, 100));
    pinned->setText("abcdef");
    EXPECT_EQ(pinned->contentSize(), Size(500, 100));
    pinned->setSizeFollowsContent(true);
    EXPECT_EQ(pinned->contentSize(), Size(60, 20));

    AtlasText* digits = create<AtlasText>("12/05", "fnt/shuzi03.png", 28.0f, 43.0f, '.');
    ASSERT_NE(digits, nullptr);
    // Cells are equally wide: 5 characters x 28 = 140. A cell width of 0 is refused below.
    EXPECT_EQ(digits->contentSize(), Size(140, 43));
    EXPECT_EQ(create<AtlasText>("1", "fnt/shuzi03.png", 0.0f, 43.0f, '.'), nullptr);

    BitmapText* score = create<BitmapText>("+15", "fnt/shuzi02.fnt");
    EXPECT_EQ(score->contentSize(), Size(30, 20));
}

TEST_F(Widgets, ImageShowsFilesAndFramesByName) {
    Image* image = create<Image>("test/ui/box.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pictureName(), "test/ui/box.png");
    EXPECT_EQ(image->contentSize(), Size(40, 40));
    EXPECT_FALSE(image->loadPicture("card_3_14.png", PictureSource::Frame));
    EXPECT_EQ(image->pictureName(), "test/ui/box.png");

    RefPtr<SpriteFrame> frame(create<SpriteFrame>("sheet", Rect(0, 0, 80, 110)));
    // Registered under the name the image asks for; the size of the image then comes from the
    // frame's rectangle, 80 x 110.
    SpriteFrameCache::get().add("card_3_14.png", frame.get(), "sheet");
    ASSERT_TRUE(image->loadPicture("card_3_14.png", PictureSource::Frame));
    EXPECT_EQ(image->pictureName(), "card_3_14.png");
    EXPECT_EQ(image->pictureSource(), PictureSource::Frame);
    EXPECT_EQ(image->contentSize(), Size(80, 110));
    EXPECT_EQ(create<Image>("missing.png"), nullptr);
    EXPECT_EQ(create<Image>("card_1_1.png", PictureSource::Frame), nullptr);
}

// A game-side kind derived from a hostkit widget, found again by name.
struct TipText : Text {
    // create without arguments ends up here, so the text, font and size are fixed by the kind and
    // not by its callers.
    bool init() override { return Text::init("tip", "fnt/1000.TTF", 27); }
};

TEST_F(Widgets, SubclassesSurviveTheKindCheckAfterLookup) {
    Panel* holder = create<Panel>();
    scene->add(holder);
    TipText* tip = create<TipText>();
    holder->add(tip, 1000, "Tag_TipText");
    Node* found = scene->findByName("Tag_TipText");
    EXPECT_EQ(dynamic_cast<TipText*>(found), tip);
    EXPECT_EQ(dynamic_cast<Text*>(found), tip);
    EXPECT_EQ(dynamic_cast<Widget*>(found), tip);
    EXPECT_EQ(dynamic_cast<Button*>(found), nullptr);
    EXPECT_EQ(tip->contentSize(), Size(40.5f, 27));
    // Without its own makeInstance a derived kind clones as the hostkit kind it extends.
    Widget* copy = tip->clone();
    EXPECT_NE(dynamic_cast<Text*>(copy), nullptr);
    EXPECT_EQ(dynamic_cast<TipText*>(copy), nullptr);
    EXPECT_EQ(static_cast<Text*>(copy)->text(), "tip");
}

TEST_F(Widgets, DragsReportScrolling) {
    ScrollView* scroll = create<ScrollView>();
    scroll->setContentSize(Size(300, 200));
    // The width asked for, 100, is raised to the view's 300; the height of 500 is kept.
    scroll->setInnerSize(Size(100, 500));
    EXPECT_EQ(scroll->innerSize(), Size(300, 500)); // never narrower than the view
    scroll->setTouchEnabled(true);
    scene->add(scroll);
    Button* inside = button(scroll, "inside", {10, 10});
    int scrolls = 0;
    scroll->setScrollHandler([&](Ref*, ScrollEvent) { ++scrolls; });
    EventDispatcher& events = Director::get().events();
    // The button covers (10, 10) to (110, 60), so the second drag starts on it. Each drag has two
    // moves and each move reports once: 2 x 2 = 4, so the view also hears of moves that began on
    // its child.
    for (Point start : {Point(250, 150), Point(50, 30)}) { // on the view, then on its button
        events.touchBegan(start);
        events.touchMoved(start + Point(0, 20));
        events.touchMoved(start + Point(0, 40));
        events.touchEnded(start + Point(0, 40));
    }
    EXPECT_EQ(scrolls, 4);
    EXPECT_FALSE(inside->isPressed());
}

TEST_F(Widgets, LoadingBarAndPanelState) {
    LoadingBar* bar = create<LoadingBar>("test/ui/button1.png", 40.0f);
    ASSERT_NE(bar, nullptr);
    struct Case {
        float in;
        float out;
    };
    // Values are held to 0 to 100. NaN fails every ordered comparison, so a plain clamp could let
    // it through; it has to come out as 0.
    for (Case c : std::vector<Case>{{55.5f, 55.5f}, {-3, 0}, {250, 100}, {std::nanf(""), 0}}) {
        bar->setPercent(c.in);
        EXPECT_EQ(bar->percent(), c.out);
    }
    Panel* panel = create<Panel>();
    panel->setBackgroundType(BackgroundType::Solid);
    panel->setBackgroundColor(Color3{0, 0, 0});
    panel->setBackgroundOpacity(127);
    Widget* copy = panel->clone();
    auto* p = dynamic_cast<Panel*>(copy);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->backgroundType(), BackgroundType::Solid);
    EXPECT_EQ(p->backgroundColor(), (Color3{0, 0, 0}));
    EXPECT_EQ(p->backgroundOpacity(), 127);
    // A panel takes no touches until told to, and the copy keeps that.
    EXPECT_FALSE(p->isTouchEnabled());
}

} // namespace
