/*
 * Drives the layout loader with JSON descriptions and checks what comes back: a node tree, a
 * widget, a timeline, or null with a line in the log. The fixture's frame driver supplies the
 * frames, a writable folder and the log that the assertions search. Good input comes mainly from
 * one sample layout, while refusals are provoked by small files written into the driver's folder.
 * The later tests put a loaded tree into the running scene to tap a button and play a timeline,
 * and check that sprite frames come and go with their sheet.
 */
#include "support/FrameDriver.h"

#include "hostkit/base/Log.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

using namespace hostkit;
using namespace hktest;

namespace {

const char* kSample = "test/ui_sample.json";

// GoogleTest builds a new fixture for each test, so the driver starts afresh every time. The scene
// pointer is borrowed from the Director and is valid only once SetUp has run.
struct Loader : ::testing::Test {
    FrameDriver driver;
    Scene* scene = nullptr;

    void SetUp() override {
        // The caches are reached through static calls and outlive a fixture, so they are emptied
        // first. Otherwise a layout loaded by an earlier test could upset the exact cachedCount
        // checks.
        purgeUiCaches();
        Director::get().runFirstScene(create<Scene>());
        driver.step();
        scene = Director::get().runningScene();
    }
    // Matches a substring against every line still in the log, so a line left by an earlier case
    // would also satisfy it. Tests that loop over cases therefore clear the log before each one.
    bool logHas(const std::string& part) const {
        for (const std::string& line : driver.log()) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
};

// The dynamic_cast also accepts classes derived from T and answers false for a null node. Where
// the exact class matters, the tests compare typeid instead.
template <class T>
bool is(Node* n) {
    return dynamic_cast<T*>(n) != nullptr;
}

TEST_F(Loader, BuildsTheKindsTheLookupsExpect) {
    Node* root = LayoutLoader::load(kSample);
    ASSERT_NE(root, nullptr);
    // Compares the exact type, because is<Node> would hold for every subclass too.
    EXPECT_EQ(typeid(*root), typeid(Node));
    struct Case {
        const char* name;
        // A std::function lets the table mix instances of is<> with the lambda that RecordNode
        // needs for its exact-type check.
        std::function<bool(Node*)> kind;
    };
    const std::vector<Case> cases = {
        {"base", is<Panel>},
        {"tongyong", is<Image>},
        {"Button_2", is<Button>},
        {"CheckBox_1", is<CheckBox>},
        {"shuzi", is<AtlasText>},
        {"jifenshu", is<BitmapText>},
        {"caidan", is<ListView>},
        {"ScrollView_1", is<ScrollView>},
        {"TextField_1", is<TextField>},
        {"bar", is<LoadingBar>},
        {"Sprite", is<Sprite>},
        {"RecordNode", [](Node* n) { return typeid(*n) == typeid(Node); }},
        {"wenzi", is<Image>},
        {"Text", is<Text>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search starts at the root yet has to reach nodes below "base", such as "shuzi", so
        // it must descend through the tree.
        Node* n = root->findByName(c.name);
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(c.kind(n));
    }
    // A wrong kind yields null.
    EXPECT_EQ(dynamic_cast<Button*>(root->findByName("shuzi")), nullptr);
    EXPECT_EQ(dynamic_cast<ListView*>(root->findByName("ScrollView_1")), nullptr);
}

TEST_F(Loader, CarriesTheDescribedProperties) {
    Node* root = LayoutLoader::load(kSample);
    ASSERT_NE(root, nullptr);
    Node* base = root->childByName("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->position(), Point(168, 120));
    EXPECT_EQ(base->anchor(), Point(0, 0));
    EXPECT_EQ(base->contentSize(), Size(800, 400));

    // The static_casts in this test are unchecked and rely on the kinds that
    // BuildsTheKindsTheLookupsExpect verifies. If a node changes kind in the sample, change both
    // tests together.
    auto* tongyong = static_cast<Image*>(base->childByName("tongyong"));
    EXPECT_EQ(tongyong->pictureName(), "test/ui/frame.png");
    EXPECT_EQ(tongyong->contentSize(), Size(400, 300)); // read from the generated PNG
    EXPECT_EQ(tongyong->anchor(), Point(0.5f, 0.5f));
    // The title is fetched by tag and not by name, which shows that tags are carried over as well.
    auto* title = dynamic_cast<Text*>(tongyong->childByTag(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Title");
    EXPECT_EQ(title->contentSize(), Size(65, 26));
    EXPECT_EQ(static_cast<Text*>(tongyong->childByTag(2))->contentSize(), Size(40, 20));

    auto* ok = static_cast<Button*>(base->findByName("Button_2"));
    EXPECT_EQ(ok->localZ(), 2);
    EXPECT_EQ(ok->pressedPicture(), "test/ui/button2.png");
    EXPECT_EQ(ok->title(), "OK");
    EXPECT_EQ(ok->titleFontSize(), 30);
    EXPECT_TRUE(ok->isTouchEnabled());
    auto* box = static_cast<CheckBox*>(base->childByTag(270));
    EXPECT_TRUE(box->isSelected());
    // Touch is on for the button above but off for this image, so a loader that enabled it for
    // every widget would fail here.
    EXPECT_FALSE(static_cast<Image*>(tongyong)->isTouchEnabled());
    auto* list = static_cast<ListView*>(base->childByName("caidan"));
    EXPECT_EQ(list->itemCount(), 1u);
    EXPECT_EQ(list->innerSize(), Size(200, 600));
    EXPECT_EQ(static_cast<ScrollView*>(base->childByName("ScrollView_1"))->innerSize(),
              Size(300, 500));
    EXPECT_EQ(static_cast<LoadingBar*>(base->childByName("bar"))->percent(), 40);
    EXPECT_EQ(static_cast<AtlasText*>(base->childByName("shuzi"))->contentSize(), Size(56, 43));
    EXPECT_EQ(base->childByName("RecordNode")->contentSize(), Size(10, 10));
}

TEST_F(Loader, EveryLoadIsANewTreeAndThePurgeKeepsItWorking) {
    // Both trees are held at once. If the first were freed, the second could land at the same
    // address and the pointer comparison below would mean nothing.
    RefPtr<Node> first(LayoutLoader::load(kSample));
    ASSERT_TRUE(first);
    // Hiding the button in the first tree must not show in the second, which proves that the two
    // share no nodes.
    first->findByName("Button_2")->setVisible(false);
    RefPtr<Node> second(LayoutLoader::load(kSample));
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(second->findByName("Button_2")->isVisible());
    // Two loads of one file leave a single entry, so the cache counts files and not loads.
    EXPECT_EQ(LayoutLoader::cachedCount(), 1u);
    purgeUiCaches();
    EXPECT_EQ(LayoutLoader::cachedCount(), 0u);
    EXPECT_NE(LayoutLoader::load(kSample), nullptr);
}

TEST_F(Loader, RefusesMissingAndMalformedFilesWithALogLine) {
    EXPECT_EQ(LayoutLoader::load("Nothing.csb"), nullptr);
    EXPECT_TRUE(logHas("layout Nothing.csb: no such file"));

    struct Case {
        const char* what;
        const char* json;
        const char* logged;
    };
    // The first text breaks off after the root key, so only the file name is expected in the log.
    // The other two parse as JSON but break the layout's own rules, and the log must quote the
    // offending kind or key. For the misspelt key it also gives the node's name, "b".
    const std::vector<Case> cases = {
        {"not JSON", "{\"root\": ", "bad.csb"},
        {"unknown kind", R"({"root": {"kind": "node", "children": [{"kind": "knob"}]}})",
         "unknown kind \"knob\""},
        {"misspelt key", R"({"root": {"kind": "button", "name": "b", "pictrue": "x.png"}})",
         "b: unknown key \"pictrue\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearLog();
        driver.folder().write("bad.csb", c.json);
        // Each pass rewrites the same file name, so the purge makes sure that no earlier reading
        // of it can answer for the new text.
        LayoutLoader::purgeCache();
        EXPECT_EQ(LayoutLoader::load(driver.folder().file("bad.csb")), nullptr);
        // The timeline reader must refuse the same files, although the fault lies in the node tree
        // or in the JSON itself.
        EXPECT_EQ(LayoutLoader::loadTimeline(driver.folder().file("bad.csb")), nullptr);
        EXPECT_TRUE(logHas(c.logged));
        EXPECT_TRUE(logHas("layout "));
    }
    // A file that becomes good again is read again.
    driver.folder().write("bad.csb", R"({"root": {"kind": "layout", "name": "base"}})");
    // There is no purge between the last refused load and this one, so a failed reading must not
    // linger as the answer for that path.
    Widget* w = LayoutLoader::loadWidget(driver.folder().file("bad.csb"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(is<Panel>(w));
    // The widget reader refuses a plain root.
    clearLog();
    // load() accepts this same file, but its root is a plain Node and loadWidget has to answer
    // with a Widget.
    EXPECT_EQ(LayoutLoader::loadWidget(kSample), nullptr);
    EXPECT_TRUE(logHas("the root must be a widget"));
}

// The widget reader answers a root of every widget kind as that class and refuses the kinds
// that build no widget, each with its log line.
TEST_F(Loader, WidgetReaderTakesEveryWidgetKindAndRefusesTheOthers) {
    struct KindCase {
        const char* kind;
        std::function<bool(Node*)> isClass; // null: not a widget
    };
    const std::vector<KindCase> cases = {
        {"node", nullptr},
        {"sprite", nullptr},
        {"layout", is<Panel>},
        {"button", is<Button>},
        {"text", is<Text>},
        {"atlasText", is<AtlasText>},
        {"bitmapText", is<BitmapText>},
        {"image", is<Image>},
        {"listView", is<ListView>},
        {"scrollView", is<ScrollView>},
        {"checkBox", is<CheckBox>},
        {"textField", is<TextField>},
        {"loadingBar", is<LoadingBar>},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Only atlasText is given more than its kind: a character map and the size of one cell.
        // Every other kind must build from the kind alone.
        const std::string extra =
            std::string(c.kind) == "atlasText"
                ? R"(, "charMap": "digits.png", "itemWidth": 8, "itemHeight": 9)"
                : "";
        // Each kind gets a file of its own, such as root_button.csb holding {"root": {"kind":
        // "button"}}, so no cached layout of another kind can answer.
        const std::string file = std::string("root_") + c.kind + ".csb";
        driver.folder().write(file,
                              R"({"root": {"kind": ")" + std::string(c.kind) + "\"" + extra + "}}");
        clearLog();
        Widget* w = LayoutLoader::loadWidget(driver.folder().file(file));
        // An empty std::function tests false, which sends "node" and "sprite" to the refusal
        // branch.
        if (c.isClass) {
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(c.isClass(w));
        } else {
            EXPECT_EQ(w, nullptr);
            EXPECT_TRUE(logHas(std::string("the root must be a widget, not a ") + c.kind));
        }
    }
}

TEST_F(Loader, MissingPictureLeavesTheNodeEmptyAndTheTreeBuilt) {
    // Both nodes ask for the same missing picture, but only the sprite states a size. The sprite
    // must keep its 5 by 6 while the image falls back to 0 by 0.
    driver.folder().write("pics.csb", R"({"root": {"kind": "node", "children": [
        {"kind": "image", "name": "pai", "picture": "nowhere.png"},
        {"kind": "sprite", "name": "s", "picture": "nowhere.png", "size": [5, 6]}]}})");
    Node* root = LayoutLoader::load(driver.folder().file("pics.csb"));
    ASSERT_NE(root, nullptr);
    auto* pai = static_cast<Image*>(root->childByName("pai"));
    // The name stays empty and does not repeat the picture that was asked for.
    EXPECT_EQ(pai->pictureName(), "");
    EXPECT_EQ(pai->contentSize(), Size(0, 0));
    EXPECT_EQ(root->childByName("s")->contentSize(), Size(5, 6));
    EXPECT_TRUE(logHas("nowhere.png"));
}

TEST_F(Loader, SampleButtonTappedThroughTheFrameDriver) {
    Node* root = LayoutLoader::load(kSample);
    ASSERT_NE(root, nullptr);
    // The tree joins the running scene and gets one frame before the tap is sent.
    scene->add(root);
    driver.step();
    auto* button = dynamic_cast<Button*>(root->findByName("Button_2"));
    ASSERT_NE(button, nullptr);
    std::vector<std::string> seen;
    // Only the Ended phase is recorded, so the list below shows its order against the click: the
    // touch handler hears the end first.
    button->setTouchHandler([&](Ref* sender, TouchPhase p) {
        if (p == TouchPhase::Ended)
            seen.push_back("ended by " + static_cast<Node*>(sender)->name());
    });
    button->setClickHandler([&](Ref*) { seen.push_back("click"); });
    EXPECT_TRUE(driver.tapNode("Button_2"));
    EXPECT_EQ(seen, (std::vector<std::string>{"ended by Button_2", "click"}));
    // The plain button beside it does not get the tap.
    button->setVisible(false);
    seen.clear();
    // tapNode answers true even for the hidden button, so its result does not tell whether a
    // handler ran. The empty list does.
    EXPECT_TRUE(driver.tapNode("Button_2"));
    EXPECT_TRUE(seen.empty());
}

TEST_F(Loader, TimelinePlaysOnTheRoot) {
    RefPtr<Node> root(LayoutLoader::load(kSample));
    // The tree and the timeline come from two separate calls on the same file and are joined only
    // when the root runs the timeline.
    RefPtr<Timeline> timeline(LayoutLoader::loadTimeline(kSample));
    ASSERT_TRUE(timeline);
    // Frames count from 0 to 40 inclusive, which makes 41.
    EXPECT_EQ(timeline->frameCount(), 41);
    scene->add(root.get());
    timeline->play(0, 40, false);
    root->run(timeline.get());
    // After 20 steps the timeline is still playing. Another 30 make 50, which carries it past its
    // end, and it must then rest on frame 40 and not wrap round.
    driver.step(20);
    EXPECT_TRUE(timeline->isPlaying());
    driver.step(30);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->currentFrame(), 40);

    driver.folder().write("plain.csb", R"({"root": {"kind": "node"}})");
    EXPECT_EQ(LayoutLoader::loadTimeline(driver.folder().file("plain.csb")), nullptr);
    EXPECT_TRUE(logHas("has no timeline"));
}

TEST_F(Loader, SpriteSheetFramesComeAndGoPerSheet) {
    const char* sheet = "test/ui_cards.plist";
    EXPECT_EQ(Sprite::fromFrameName("test_card_1.png"), nullptr);
    ASSERT_TRUE(loadSpriteSheet(sheet));
    RefPtr<SpriteFrame> other(create<SpriteFrame>("x.png", Rect(0, 0, 1, 1)));
    // This frame belongs to another sheet name, so removing the loaded sheet must leave it in the
    // cache.
    SpriteFrameCache::get().add("other.png", other.get(), "other");
    Sprite* card = Sprite::fromFrameName("test_card_2.png");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->contentSize(), Size(80, 110));
    // PictureSource::Frame makes the name a lookup among the loaded frames, so the same call
    // answers null once the sheet has been removed.
    Image* slot = create<Image>("test_card_1.png", PictureSource::Frame);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->pictureName(), "test_card_1.png");

    removeSpriteSheet(sheet);
    EXPECT_EQ(SpriteFrameCache::get().find("test_card_1.png"), nullptr);
    EXPECT_NE(SpriteFrameCache::get().find("other.png"), nullptr);
    EXPECT_EQ(Sprite::fromFrameName("test_card_1.png"), nullptr);
    EXPECT_EQ(create<Image>("test_card_1.png", PictureSource::Frame), nullptr);

    EXPECT_FALSE(loadSpriteSheet("GPoker/plist/none.plist"));
    driver.folder().write("dup.plist", R"({"frames": [{"name": "a.png", "size": [1, 1]},
                                                      {"name": "a.png", "size": [1, 1]}]})");
    EXPECT_FALSE(loadSpriteSheet(driver.folder().file("dup.plist")));
    // The first "a.png" was valid by itself, but a refused sheet must leave none of its frames
    // behind.
    EXPECT_EQ(SpriteFrameCache::get().find("a.png"), nullptr);
    EXPECT_TRUE(logHas("the name appears twice"));
}

} // namespace
