// The launcher's hands and eyes through the frame driver: a command script run on the manual
// clock (taps by name and by index, typing, the back key, waits, the widget tree, bad lines),
// and the lines the screen reporter prints for scene switches, prompts, toasts and message
// boxes.

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CommandReader.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/XMessagebox.h"
#include "PackScene.h"
#include "ScreenReporter.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt", false));
        ASSERT_EQ(config_.setConfig(db_.getAutoSpript("Config")), 1);
        e2etest::usePackScenes(scenes_);
        scenes_.witchScene(CCSceneList::SceneId_Login, false);
        driver_.step();
        ASSERT_NE(driver_.scene(), nullptr);
    }
    // What was printed since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }
    // Lines of the output that contain text.
    size_t count(const std::vector<std::string>& lines, const std::string& text) const {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(text) != std::string::npos;
        }));
    }

    hktest::ServiceScope services_;
    hktest::FrameDriver driver_;
    DBConfig db_;
    CCConfig config_;
    CCSceneList scenes_;
    std::vector<std::string> lines_;
    play::CommandReader reader_{[this](const std::string& l) { lines_.push_back(l); }};
};

TEST_F(PlayTest, AScriptTapsTypesWaitsAndGoesBackOnTheManualClock) {
    hostkit::Node* layout = hostkit::LayoutLoader::load("test/ui_sample.json");
    ASSERT_NE(layout, nullptr);
    driver_.scene()->add(layout);
    auto* button = dynamic_cast<hostkit::Button*>(layout->findByName("Button_1"));
    auto* field = dynamic_cast<hostkit::TextField*>(layout->findByName("TextField_1"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(field, nullptr);
    // A second "Button_1", in a free corner: "#2" names it.
    auto* second = dynamic_cast<hostkit::Button*>(button->clone());
    second->setPosition(740, 360);
    button->parent()->add(second);
    std::vector<std::string> taps;
    button->setTouchEnabled(true);
    second->setTouchEnabled(true);
    button->setClickHandler([&](hostkit::Ref*) { taps.push_back("first"); });
    second->setClickHandler([&](hostkit::Ref*) { taps.push_back("second"); });
    int backs = 0;
    hostkit::KeyListener keys;
    keys.onReleased = [&](int code) { backs += code == hostkit::kKeyBack; };
    hostkit::Director::get().events().addKeyListener(layout, keys);

    const std::string path = driver_.folder().file("script.txt");
    std::ofstream(path) << "# a comment, then a blank line\n\n"
                           "tap Button_1\n"
                           "tap Button_1#2\n"
                           "type TextField_1 hello   there\n"
                           "wait 2.5\n"
                           "tap Button_1#2\n"
                           "tap NoSuchWidget\n"
                           "tap Button_1#3\n"
                           "back\n"
                           "wait minus\n"
                           "tree\n"
                           "jump high\n";
    ASSERT_TRUE(reader_.addScript(path));
    EXPECT_FALSE(reader_.addScript(driver_.folder().file("missing.txt")));
    EXPECT_FALSE(reader_.idle());

    driver_.step(4); // one command a frame: both taps, the typing, and the wait begins
    EXPECT_EQ(taps, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(field->text(), "hello   there");
    EXPECT_EQ(reader_.commandsRun(), 4u);
    driver_.advance(2.4); // still waiting
    EXPECT_EQ(taps.size(), 2u);
    EXPECT_EQ(reader_.commandsRun(), 4u);
    driver_.advance(0.2);
    driver_.step(10);
    EXPECT_TRUE(reader_.idle());
    EXPECT_EQ(taps, (std::vector<std::string>{"first", "second", "second"}));
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(reader_.quitRequested());

    const std::vector<std::string> out = take();
    EXPECT_THAT(out, Contains("> tap Button_1#2"));
    EXPECT_THAT(out, Contains("> wait 2.5"));
    EXPECT_THAT(out, Contains("tap: no visible widget NoSuchWidget (\"tree\" lists them)"));
    EXPECT_THAT(out, Contains("tap: no visible widget Button_1#3 (\"tree\" lists them)"));
    EXPECT_THAT(out, Contains(HasSubstr("wait: not a number of seconds")));
    EXPECT_THAT(out, Contains(HasSubstr("not understood: jump high")));
    EXPECT_EQ(count(out, "# a comment"), 0u);
    // The tree: one line per visible widget, with name (and index), kind and text.
    EXPECT_THAT(out, Contains("scene PackScene"));
    EXPECT_THAT(out, Contains(HasSubstr("Button_2  Button  \"OK\"")));
    EXPECT_THAT(out, Contains(HasSubstr("Button_1#2  Button")));
    EXPECT_THAT(out, Contains(HasSubstr("TextField_1  TextField  \"hello   there\"")));
    EXPECT_THAT(out, Contains(HasSubstr("shuzi  AtlasText  \"12\"")));
    EXPECT_EQ(count(out, "-#2"), 0u) << "unnamed widgets have no index to tap by";
}

TEST_F(PlayTest, HiddenWidgetsAreNeitherTappedNorListedAndADisabledOneIsNamed) {
    hostkit::Node* layout = hostkit::LayoutLoader::load("test/ui_sample.json");
    ASSERT_NE(layout, nullptr);
    driver_.scene()->add(layout);
    layout->findByName("caidan")->setVisible(false); // the list holding "Text"
    auto* button = dynamic_cast<hostkit::Button*>(layout->findByName("Button_2"));
    button->setVisible(false);
    dynamic_cast<hostkit::Widget*>(layout->findByName("CheckBox_1"))->setEnabled(false);
    reader_.run("tree");
    reader_.run("tap Button_2");
    reader_.run("tap CheckBox_1");
    const std::vector<std::string> out = take();
    EXPECT_THAT(out, Contains(HasSubstr("tap: CheckBox_1 did not take the touch")));
    EXPECT_EQ(count(out, "Button_2  "), 0u);
    EXPECT_EQ(count(out, "wenzi"), 0u);
    EXPECT_THAT(out, Contains(HasSubstr("tap: no visible widget Button_2")));
}

TEST_F(PlayTest, QuitEndsTheDirector) {
    reader_.addLine("quit");
    driver_.step();
    EXPECT_TRUE(reader_.quitRequested());
    EXPECT_TRUE(hostkit::Director::get().hasEnded());
}

TEST_F(PlayTest, TheReporterTellsSceneSwitchesPromptsToastsAndMessageBoxesOnce) {
    play::ScreenReporter reporter([this](const std::string& l) { lines_.push_back(l); });
    driver_.step();
    EXPECT_EQ(take(), std::vector<std::string>{"[scene] PackScene"});

    GamePromptLayer* prompt = GamePromptLayer::createWithTwo();
    ASSERT_NE(prompt, nullptr);
    prompt->init(1, db_.getText2("Question_3", "Text_China"), "");
    TipHelper::PopTipText("A toast", driver_.scene());
    driver_.step(3);
    std::vector<std::string> out = take();
    EXPECT_THAT(out, Contains(HasSubstr("Quit the game? (Button_1, Button_2)")));
    EXPECT_THAT(out, Contains("[toast] A toast"));
    EXPECT_EQ(out.size(), 2u) << "each told once";

    // The prompt's "no" closes it; a second prompt is told again.
    reader_.run("tap Button_1");
    driver_.advance(1);
    EXPECT_EQ(driver_.scene()->childByTag(GamePromptLayer::kPromptTag), nullptr);
    take();
    GamePromptLayer* next = GamePromptLayer::createWithOne();
    next->init(0, "Second", "Title");
    driver_.step();
    EXPECT_THAT(take(), Contains(HasSubstr("[prompt] Title: Second (Button_3")));

    ASSERT_TRUE(XMessagebox::getInstance()->OpenMessagebox(7, "Dissolved", [](int) {}));
    driver_.step(2);
    EXPECT_THAT(take(), Contains(HasSubstr("[message box] Dissolved")));

    scenes_.witchScene(CCSceneList::SceneId_Game, false);
    driver_.step(2);
    EXPECT_THAT(take(), Contains("[scene] PackScene"));
}

} // namespace
