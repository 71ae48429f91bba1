// The developer test panel and the template scene, which nothing in the game creates: the column
// of buttons, dragging and the back key, each button opening its screen with sample data, and
// the screenshot of the result screen.

#include "LobbyScene.h"

#include "CommonUIFile/GameHelp.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/GameRecord.h"
#include "CommonUIFile/InviteCodeInput.h"
#include "CommonUIFile/JoinGameLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXAudioEngine.h"
#include "GUI/XMessagebox.h"
#include "GameTable/GPoker/CompareUI.h"
#include "GameTable/GPoker/GPokerPlayerInfoLayer.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "Test/HelloWorld.h"
#include "Test/TestLayer.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// In the order the panel keeps its buttons: entry i stands at y = 640 - 45 * (i + 1), from 595 for
// the first to -350 for the last. The twelve shootAnimation titles are the ordered pairs of the
// digits 1 to 4 without repeats, the first digit being the shooter.
const std::vector<std::string> kTitles = {
    "Test Button",           "Test PlayerInfo",       "Test Record",
    "Test Create Room",      "Test Game Result",      "Test PrintScreen",
    "Test GamePromote",      "Test ReconnectLoading", "Test help",
    "Test InviteCode",       "Test shootAnimation12", "Test shootAnimation13",
    "Test shootAnimation14", "Test shootAnimation21", "Test shootAnimation23",
    "Test shootAnimation24", "Test shootAnimation31", "Test shootAnimation32",
    "Test shootAnimation34", "Test shootAnimation41", "Test shootAnimation42",
    "Test shootAnimation43"};

class TestPanelTest : public ::testing::Test {
protected:
    // The sound setting and both config scripts are in place before the panel is created, and one
    // frame passes before a test uses it. A failed ASSERT here skips the test body, while TearDown
    // still runs.
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        ASSERT_TRUE(db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        db_.setDialogRoot(scene_);
        panel_ = hostkit::create<TestLayer>();
        ASSERT_NE(panel_, nullptr);
        scene_->add(panel_);
        driver_.step();
    }
    // db_ is a member and outlives this call, so its pointer to the scene is cleared here. The
    // message box and audio singletons go too, so that neither reaches the next test.
    void TearDown() override {
        XMessagebox::destroyInstance();
        db_.setDialogRoot(nullptr);
        VX::VXAudioEngine::destroyInstance();
    }

    hostkit::Button* button(const std::string& title) {
        for (hostkit::Button* b : panel_->getButtons()) {
            if (b->title() == title)
                return b;
        }
        return nullptr;
    }
    // Drags the column until the button sits mid-screen, as a player would, then taps it; the
    // children it added to the panel.
    std::vector<hostkit::Node*> press(const std::string& title) {
        hostkit::Button* b = button(title);
        EXPECT_NE(b, nullptr) << title;
        if (b == nullptr)
            return {};
        // The last button starts at y = -350, so it needs a drag of 320 + 350 = 670. The drag
        // starts at x = 40, well left of the column at 568, and moves the whole panel, so the
        // centre is worked out again before the tap.
        const float y = hktest::FrameDriver::centreOf(b).y;
        drag(40, 320 - y);
        // New children are found by comparing pointers with this snapshot, so a child removed by
        // the press goes unnoticed.
        const std::vector<hostkit::Node*> before = panel_->children();
        driver_.tap(hktest::FrameDriver::centreOf(b));
        driver_.step();
        std::vector<hostkit::Node*> added;
        for (hostkit::Node* c : panel_->children()) {
            if (std::find(before.begin(), before.end(), c) == before.end())
                added.push_back(c);
        }
        return added;
    }
    // dy is a distance, not a target. The events go straight to the dispatcher, and the drag
    // itself steps no frame.
    void drag(float x, float dy) {
        auto& events = hostkit::Director::get().events();
        events.touchBegan(hostkit::Point(x, 300));
        events.touchMoved(hostkit::Point(x, 300 + dy));
        events.touchEnded(hostkit::Point(x, 300 + dy));
    }
    // Demands exactly one new child, of type T, at the panel's screen z. EXPECT is used because a
    // fatal ASSERT cannot stand in a function that returns a value, so callers have to test the
    // result for null.
    template <class T>
    T* only(const std::vector<hostkit::Node*>& added) {
        EXPECT_EQ(added.size(), 1u);
        T* screen = added.empty() ? nullptr : dynamic_cast<T*>(added[0]);
        EXPECT_NE(screen, nullptr);
        if (screen != nullptr) {
            EXPECT_EQ(screen->localZ(), TestLayer::kScreenZ);
        }
        return screen;
    }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    DBConfig db_;
    cPlayer player_;
    hostkit::Scene* scene_ = nullptr;
    TestLayer* panel_ = nullptr;
};

TEST_F(TestPanelTest, TwentyTwoButtonsInAColumnThatMovesTogetherAndTheBackKeyEmptiesIt) {
    const std::vector<hostkit::Button*>& buttons = panel_->getButtons();
    ASSERT_EQ(buttons.size(), kTitles.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->title(), kTitles[i]);
        EXPECT_FLOAT_EQ(buttons[i]->titleFontSize(), 30);
        EXPECT_EQ(buttons[i]->localZ(), 1);
        EXPECT_EQ(buttons[i]->normalPicture(), "");
        EXPECT_FLOAT_EQ(buttons[i]->position().x, 568);
        EXPECT_FLOAT_EQ(buttons[i]->position().y, 640 - 45.0f * static_cast<float>(i + 1));
    }
    // The last ones start below the screen; a drag upwards brings them all up together.
    EXPECT_LT(hktest::FrameDriver::centreOf(buttons.back()).y, 0);
    drag(40, 400);
    // The panel moves, not the buttons: centreOf gives their own position plus 400, so the last
    // goes from -350 to 50.
    EXPECT_FLOAT_EQ(panel_->position().y, 400);
    EXPECT_FLOAT_EQ(hktest::FrameDriver::centreOf(buttons.back()).y, 640 - 45 * 22 + 400);
    EXPECT_FLOAT_EQ(hktest::FrameDriver::centreOf(buttons.front()).y, 640 - 45 + 400);

    driver_.pressBack();
    EXPECT_EQ(panel_->childCount(), 0u);
    EXPECT_EQ(panel_->parent(), scene_) << "the panel itself stays";
}

TEST_F(TestPanelTest, EachButtonOpensItsScreenWithSampleData) {
    EXPECT_TRUE(press("Test Button").empty());

    auto* info = only<GPoker::GPokerPlayerInfoLayer>(press("Test PlayerInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getNameText()->text(), "Test");
    EXPECT_EQ(info->getIdText()->text(), "123455");
    EXPECT_EQ(info->getAddressText()->text(), "127.0.0.1");
    // Each screen is taken down before the next press, since one left open can cover the column
    // and catch the tap.
    info->removeFromParent();

    auto* records = only<GameRecord>(press("Test Record"));
    ASSERT_NE(records, nullptr);
    EXPECT_NE(records->getRoomList(), nullptr);
    records->removeFromParent();

    // "Create Room" opens the join dialog.
    auto* join = only<JoinGameLayer>(press("Test Create Room"));
    ASSERT_NE(join, nullptr);
    join->removeFromParent();

    auto* prompt = only<GamePromptLayer>(press("Test GamePromote"));
    ASSERT_NE(prompt, nullptr);
    prompt->removeFromParent();

    // The reconnect overlay at the default z order, fading out over 2 s.
    std::vector<hostkit::Node*> added = press("Test ReconnectLoading");
    ASSERT_EQ(added.size(), 1u);
    auto* overlay = dynamic_cast<ReconnectLoading*>(added[0]);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->localZ(), 0);
    // The overlay leaves the panel by itself, and this reference keeps it alive so that parent()
    // can still be read at 2.2 s.
    hostkit::RefPtr<ReconnectLoading> keep(overlay);
    driver_.advance(1.0);
    EXPECT_EQ(overlay->parent(), panel_);
    driver_.advance(1.2);
    EXPECT_EQ(overlay->parent(), nullptr);

    auto* help = only<GameHelp>(press("Test help"));
    ASSERT_NE(help, nullptr);
    help->removeFromParent();

    auto* code = only<InviteCodeInput>(press("Test InviteCode"));
    ASSERT_NE(code, nullptr);
    code->removeFromParent();

    for (const char* pair :
         {"12", "13", "14", "21", "23", "24", "31", "32", "34", "41", "42", "43"}) {
        // Each pair starts from reset services, not from what the previous shot left behind.
        hktest::resetServices();
        auto* showdown = only<GPoker::CompareUI>(press(std::string("Test shootAnimation") + pair));
        ASSERT_NE(showdown, nullptr) << pair;
        // For the pair 31 this is '3' - '0' = 3, so gun3 is looked up inside wanjia3, and a gun
        // shown by another player does not count. The second digit serves only to pick the button.
        const int shooter = pair[0] - '0';
        hostkit::Node* from = showdown->findByName("wanjia" + std::to_string(shooter));
        ASSERT_NE(from, nullptr) << pair;
        hostkit::Node* gun = from->findByName("gun" + std::to_string(shooter));
        ASSERT_NE(gun, nullptr) << pair;
        EXPECT_TRUE(gun->isVisible()) << pair;
        EXPECT_FALSE(hktest::playedEffects().empty()) << "the shot is heard: " << pair;
        showdown->removeFromParent();
    }
}

TEST_F(TestPanelTest, TheScreenshotNeedsTheResultScreenOpen) {
    const std::string file = hostkit::Files::get().writablePath() + TestLayer::kScreenshotFile;
    // Nothing to capture yet.
    EXPECT_TRUE(press("Test PrintScreen").empty());
    driver_.step(2);
    EXPECT_FALSE(hostkit::Files::get().exists(file));
    std::string reported;
    EXPECT_FALSE(panel_->saveScreenshot("other.png", [&](const std::string& p) { reported = p; }));

    auto* result = only<GPoker::GPokerResultUI>(press("Test Game Result"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->name(), TestLayer::kResultName);
    press("Test PrintScreen");
    EXPECT_TRUE(hostkit::Files::get().exists(file));
    // True means the capture was accepted; the path arrives through the callback one frame later.
    // reported is captured by reference, so it has to live until then.
    ASSERT_TRUE(panel_->saveScreenshot("other.png", [&](const std::string& p) { reported = p; }));
    EXPECT_EQ(reported, "") << "done comes on the next frame";
    driver_.step();
    EXPECT_EQ(reported, hostkit::Files::get().writablePath() + "other.png");
}

// Buttons pressed twice and the back key pressed while their screens still run: the capture
// of the second result screen, the overlay's fade and a shot end quietly; the panel stays.
TEST_F(TestPanelTest, ButtonsPressedTwiceAndTheBackKeyWhileTheirScreensRun) {
    std::string reported;
    // The records screen covers the column: the handlers are called for the second presses.
    EXPECT_EQ(press("Test Game Result").size(), 1u);
    EXPECT_EQ(press("Test Game Result").size(), 1u);
    EXPECT_EQ(press("Test Record").size(), 1u);
    panel_->record();
    panel_->ReconnectLoading();
    panel_->shootAnimation12();
    panel_->shootAnimation12();
    // The panel held 23 children before the first press, one more than its 22 buttons. The seven
    // are two result screens, two record screens, the overlay and two showdowns: a second press
    // adds another screen and does not replace the first.
    EXPECT_EQ(panel_->childCount(), 23u + 7u);
    ASSERT_TRUE(panel_->saveScreenshot("twice.png", [&](const std::string& p) { reported = p; }));
    // The back key removes the result screens before the frame on which the capture reports, and
    // the path must still arrive.
    driver_.pressBack();
    EXPECT_EQ(panel_->childCount(), 0u);
    driver_.step();
    EXPECT_EQ(reported, hostkit::Files::get().writablePath() + "twice.png");
    // Five seconds outlast the overlay's 2 s fade, so anything still scheduled for the removed
    // screens has time to run. The back key and the drag then act on an empty panel.
    driver_.advance(5.0);
    driver_.pressBack();
    drag(40, 100);
    EXPECT_EQ(panel_->parent(), scene_);
    // The list has to be emptied with the children, or it would still hold pointers to removed
    // buttons.
    EXPECT_TRUE(panel_->getButtons().empty());
}

TEST_F(TestPanelTest, TheTemplateSceneShowsItsLayout) {
    hostkit::Scene* scene = HelloWorld::createScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->childCount(), 1u);
    auto* layer = dynamic_cast<HelloWorld*>(scene->children()[0]);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->childCount(), 1u);
    EXPECT_EQ(layer->children()[0]->name(), "Scene");
    // The fixture's own scene is replaced here, so the test does not touch scene_ or panel_
    // afterwards.
    hostkit::Director::get().switchScene(scene);
    driver_.step();
    EXPECT_EQ(driver_.scene(), scene);
}

} // namespace
