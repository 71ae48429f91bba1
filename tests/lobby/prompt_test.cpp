/*
 * Runs the prompt and the loading overlay on a lobby scene and checks what is shown, played and
 * called back. PromptTest::open gives each prompt callbacks that append to calls_, so a test
 * presses a button, compares the recorded strings in order, and then advances the driver through
 * the closing animation before it counts the scene's children. LoadingTest reuses that scene and
 * driver for the overlay, which is found by its tag on the parent. Both parts also check that
 * touches do not get through to a button underneath.
 */
#include "LobbyScene.h"

#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/LoadingLayer.h"
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Texts.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostkit::Button;
using hostkit::Node;

class PromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
    }

    // A prompt of the given mode, shown with type 5, recording its callbacks into calls_.
    GamePromptLayer* open(bool two, int type = 5) {
        GamePromptLayer* prompt =
            two ? GamePromptLayer::createWithTwo() : GamePromptLayer::createWithOne();
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the caller gets null to check.
        EXPECT_NE(prompt, nullptr);
        if (!prompt)
            return nullptr;
        prompt->setCallBack([this] { calls_.push_back("confirm"); });
        prompt->setCancelBack([this] { calls_.push_back("cancel"); });
        // The typed callbacks write the number they receive into the string, so type 5 shows up as
        // "yes 5" and a wrong type would fail the comparison.
        prompt->setYesCallBack([this](int t) { calls_.push_back("yes " + std::to_string(t)); });
        prompt->setNoCallBack([this](int t) { calls_.push_back("no " + std::to_string(t)); });
        prompt->init(type, "Leave the room?", "");
        driver_.advance(0.2); // the opening animation
        return prompt;
    }
    // The cast gives null for a node that is not a Button, and the tests use the result directly,
    // so the name must be that of a button in the prompt.
    Button* button(GamePromptLayer* prompt, const std::string& name) {
        return dynamic_cast<Button*>(prompt->findByName(name));
    }
    std::vector<std::string> effects() { return hktest::playedEffects(); }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    hostkit::Scene* scene_ = nullptr;
    std::vector<std::string> calls_;
};

struct PressCase {
    bool two;
    const char* press;
    // The order matters: the plain callback comes before the typed one.
    std::vector<std::string> calls;
    const char* click;
};

TEST_F(PromptTest, EachButtonRunsItsCallbacksWithThePromptType) {
    const std::vector<PressCase> cases = {
        {true, "Button_2", {"confirm", "yes 5"}, "sound/click_ture.wav"},
        {true, "Button_1", {"cancel", "no 5"}, "sound/click_cancel.mp3"},
        {false, "Button_3", {"confirm", "yes 5"}, "sound/click_ture.wav"},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.press);
        // All cases share one fixture, so the strings of the previous prompt must go before the
        // next one records.
        calls_.clear();
        GamePromptLayer* prompt = open(c.two);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(scene_->childByTag(GamePromptLayer::kPromptTag), prompt);
        EXPECT_EQ(prompt->localZ(), GamePromptLayer::kPromptTag);
        // All three buttons exist in both modes and only their visibility differs: Button_3 alone
        // for one button, Button_2 and Button_1 for two.
        EXPECT_EQ(button(prompt, "Button_3")->isVisible(), !c.two);
        EXPECT_EQ(button(prompt, "Button_2")->isVisible(), c.two);
        EXPECT_EQ(button(prompt, "Button_1")->isVisible(), c.two);
        // Opening has already played the window sound; without this the list would hold two
        // effects instead of the click alone.
        hostkit::AudioEngine::get().clearCalls();
        ASSERT_TRUE(driver_.tapNode(c.press));
        EXPECT_EQ(calls_, c.calls);
        EXPECT_EQ(effects(), std::vector<std::string>{c.click});
        // A second press during the closing animation does nothing.
        driver_.tap(driver_.centreOf(button(prompt, c.press)));
        EXPECT_EQ(calls_, c.calls);
        // Lets the closing animation end, so that the next case starts on an empty scene.
        driver_.advance(0.1);
        EXPECT_EQ(scene_->childCount(), 0u);
    }
}

TEST_F(PromptTest, OpeningPlaysTheWindowSoundAndKeepsAnEmptyTitle) {
    hostkit::AudioEngine::get().clearCalls();
    GamePromptLayer* prompt = open(false);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(effects(), std::vector<std::string>{"sound/window.mp3"});
    // open passes an empty title, which leaves the default text in place; the titled prompt below
    // shows that a non-empty one replaces it.
    EXPECT_EQ(prompt->getTitleText()->text(), "提示");
    EXPECT_EQ(prompt->getContentText()->text(), "Leave the room?");
    Node* base = prompt->findByName("base");
    EXPECT_FLOAT_EQ(base->scale(), 1.0f);
    // The middle of the 1136 x 640 design area: 1136 / 2 = 568 and 640 / 2 = 320.
    EXPECT_EQ(base->position(), hostkit::Point(568, 320));
    // The content takes 90 % by 80 % of its panel (600 x 300).
    EXPECT_EQ(prompt->getContentText()->contentSize(), hostkit::Size(540, 240));

    GamePromptLayer* titled = GamePromptLayer::createWithOne();
    titled->init(0, "text", "Notice");
    EXPECT_EQ(titled->getTitleText()->text(), "Notice");
}

TEST_F(PromptTest, OnlyTouchEndedActs) {
    GamePromptLayer* prompt = open(true);
    Button* yes = button(prompt, "Button_2");
    // The handler is called directly, so each phase is tested by itself without a tap that would
    // send several.
    prompt->menuEventCallBack(yes, hostkit::TouchPhase::Began);
    prompt->menuEventCallBack(yes, hostkit::TouchPhase::Moved);
    prompt->menuEventCallBack(yes, hostkit::TouchPhase::Cancelled);
    EXPECT_TRUE(calls_.empty());
    prompt->menuEventCallBack(yes, hostkit::TouchPhase::Ended);
    EXPECT_EQ(calls_, (std::vector<std::string>{"confirm", "yes 5"}));
}

TEST_F(PromptTest, CallbackOpeningANewPromptLeavesItUnderTheTag) {
    GamePromptLayer* first = open(true);
    GamePromptLayer* second = nullptr;
    // Replaces the recorder set by open. Capturing the local by reference works because the
    // callback runs during the tap below, while second is still in scope.
    first->setYesCallBack([&](int) {
        second = GamePromptLayer::createWithOne();
        second->init(777777, "Again?", "");
    });
    ASSERT_TRUE(driver_.tapNode("Button_2"));
    ASSERT_NE(second, nullptr);
    // The back key's lookup finds the new prompt, not the closing one.
    EXPECT_EQ(scene_->childByTag(GamePromptLayer::kPromptTag), second);
    // The first prompt finishes closing here and must take only itself off the scene, leaving the
    // second one attached.
    driver_.advance(0.1);
    EXPECT_EQ(scene_->childCount(), 1u);
    EXPECT_EQ(scene_->childByTag(GamePromptLayer::kPromptTag), second);
    EXPECT_EQ(second->getPromptType(), 777777);
}

TEST_F(PromptTest, TouchesBelowThePromptAreSwallowed) {
    Button* below = hostkit::create<Button>("home/btn_ok.png");
    ASSERT_NE(below, nullptr);
    below->setPosition(100, 600);
    int pressed = 0;
    below->setClickHandler([&](hostkit::Ref*) { ++pressed; });
    scene_->add(below);
    // Shows that the button can be reached at this point, so an unchanged count later is due to
    // the prompt.
    driver_.tap(hostkit::Point(100, 600));
    EXPECT_EQ(pressed, 1);
    open(false);
    // The tap is reported as taken although the button's count stays at 1, so it stopped at the
    // prompt.
    EXPECT_TRUE(driver_.tap(hostkit::Point(100, 600)));
    EXPECT_EQ(pressed, 1);
}

TEST_F(PromptTest, ShowWithoutARunningSceneDoesNothing) {
    // Leaves the director without a running scene; scene_ is not used after this.
    hostkit::Director::get().reset();
    GamePromptLayer* prompt = GamePromptLayer::createWithOne();
    ASSERT_NE(prompt, nullptr);
    prompt->init(1, "text", "");
    EXPECT_EQ(prompt->parent(), nullptr);
    // The text was not set either, so init gives up before filling the prompt, not just before
    // attaching it.
    EXPECT_EQ(prompt->getContentText()->text(), "");
}

TEST_F(PromptTest, RetryButtonTakesTheRetryPictures) {
    GamePromptLayer* prompt = open(true);
    // Passing false does two things at once: the confirm button gets the retry pictures and is
    // disabled.
    prompt->changeButton(false);
    Button* yes = button(prompt, "Button_2");
    EXPECT_EQ(yes->normalPicture(), "home/retry1.png");
    EXPECT_EQ(yes->pressedPicture(), "home/retry2.png");
    EXPECT_EQ(yes->disabledPicture(), "home/retry3.png");
    EXPECT_FALSE(yes->isEnabled());
    driver_.tapNode("Button_2");
    EXPECT_TRUE(calls_.empty());
}

TEST_F(PromptTest, TextSettersAndTheQuietClose) {
    GamePromptLayer* prompt = open(true);
    prompt->showPromptWithoutAdd("Only the text");
    EXPECT_EQ(prompt->getContentText()->text(), "Only the text");
    prompt->setPrompt("Other font", "fonts/x.ttf", 30);
    EXPECT_EQ(prompt->getContentText()->text(), "Other font");
    EXPECT_EQ(prompt->getContentText()->font(), "fonts/x.ttf");
    EXPECT_EQ(prompt->getContentText()->fontSize(), 30);
    prompt->setButtonTitle("Retry");
    // The title goes to the confirm button of both modes, so it fits whichever is visible; the
    // cancel button keeps its own.
    EXPECT_EQ(button(prompt, "Button_2")->title(), "Retry");
    EXPECT_EQ(button(prompt, "Button_3")->title(), "Retry");
    EXPECT_EQ(button(prompt, "Button_1")->title(), "");

    // The quiet close acts on touch ended only, once, and calls nothing back.
    prompt->ExitEventCallBack(prompt, hostkit::TouchPhase::Began);
    EXPECT_EQ(prompt->tag(), GamePromptLayer::kPromptTag);
    prompt->ExitEventCallBack(prompt, hostkit::TouchPhase::Ended);
    // Giving up the tag is the visible sign that closing has begun, and it frees the tag for
    // another prompt.
    EXPECT_NE(prompt->tag(), GamePromptLayer::kPromptTag);
    // A direct call to the handler after the quiet close must be ignored too, or calls_ would not
    // be empty below.
    prompt->menuEventCallBack(button(prompt, "Button_2"), hostkit::TouchPhase::Ended);
    driver_.advance(0.1);
    EXPECT_EQ(scene_->childCount(), 0u);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(PromptTest, BaseGrowsToTheWindowOverDesignRatioAndShrinksBack) {
    hostkit::View view = hostkit::Director::get().view();
    view.frameSize = hostkit::Size(1704, 1280); // 1.5 wide, 2 high: the smaller wins
    // view is a local copy, so the new frame size counts only once it is set back, and that has to
    // happen before the prompt is opened.
    hostkit::Director::get().setView(view);
    GamePromptLayer* prompt = GamePromptLayer::createWithOne();
    ASSERT_NE(prompt, nullptr);
    prompt->init(0, "text", "");
    Node* base = prompt->findByName("base");
    // The opening starts at a fifth of the final scale: 1.5 x 0.2 = 0.3. Half way through its 0.1
    // s it is at 0.3 + (1.5 - 0.3) / 2 = 0.9.
    EXPECT_FLOAT_EQ(base->scale(), 0.3f);
    driver_.advance(0.05);
    EXPECT_NEAR(base->scale(), 0.9f, 0.02f);
    driver_.advance(0.05);
    EXPECT_NEAR(base->scale(), 1.5f, 0.001f);
    ASSERT_TRUE(driver_.tapNode("Button_3"));
    driver_.advance(0.05);
    // Closing runs the same way back, so half way it passes 0.9 again, and the prompt stays
    // attached until the end.
    EXPECT_NEAR(base->scale(), 0.9f, 0.02f);
    EXPECT_EQ(prompt->parent(), scene_);
    driver_.advance(0.05);
    EXPECT_EQ(scene_->childCount(), 0u);
}

class LoadingTest : public PromptTest {};

TEST_F(LoadingTest, SecondCallOnAParentOnlyChangesTheText) {
    LoadingLayer* first = LoadingLayer::createLoading(scene_, "Connecting", "loading.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag(), LoadingLayer::kLoadingTag);
    EXPECT_EQ(first->localZ(), LoadingLayer::kLoadingTag);
    ASSERT_NE(first->getShade(), nullptr);
    EXPECT_EQ(first->getShade()->opacity(), 200);
    // The overlay already under the tag is returned with the new text, so a parent does not
    // collect several of them.
    LoadingLayer* second = LoadingLayer::createLoading(scene_, "Joining", "loading.png");
    EXPECT_EQ(second, first);
    EXPECT_EQ(scene_->childCount(), 1u);
    EXPECT_EQ(first->getTextWidget()->text(), "Joining");
    EXPECT_EQ(first->getTextWidget()->color(), (hostkit::Color3{255, 215, 72}));

    LoadingLayer::removeLoading(scene_);
    EXPECT_EQ(scene_->childCount(), 0u);
    // Removing when nothing is there and removing from null are both harmless, so callers need not
    // check first.
    LoadingLayer::removeLoading(scene_);
    LoadingLayer::removeLoading(nullptr);
    EXPECT_EQ(LoadingLayer::createLoading(nullptr, "x", "loading.png"), nullptr);
}

TEST_F(LoadingTest, SpinnerTurnsAndTheTextSitsBelowIt) {
    LoadingLayer* loading = LoadingLayer::createLoading(scene_, "Wait", "loading.png");
    Node* spinner = nullptr;
    for (Node* child : loading->children()) {
        // The spinner is picked out by its z order of 2, with the text widget ruled out.
        if (child->localZ() == 2 && child != loading->getTextWidget())
            spinner = child;
    }
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->position(), hostkit::Point(568, 320));
    // 64 x 64 picture: half its height and 30 more below its centre.
    EXPECT_FLOAT_EQ(loading->getTextWidget()->position().y, 320 - 32 - 30);
    // Half a turn takes 0.8 s.
    driver_.advance(0.8);
    EXPECT_NEAR(spinner->rotation(), 180, 0.01);

    // Without its picture there is no shade.
    LoadingLayer::removeLoading(scene_);
    // A missing picture still gives a usable layer; only the shade is absent, so getShade can
    // return null.
    LoadingLayer* bare = LoadingLayer::createLoading(scene_, "Wait", "no/such.png");
    EXPECT_EQ(bare->getShade(), nullptr);
}

TEST_F(LoadingTest, AnotherNodeUnderTheTagIsLeftAlone) {
    Node* other = hostkit::create<Node>();
    scene_->add(other, 0, LoadingLayer::kLoadingTag);
    // The tag is taken by a node that is not a LoadingLayer, so nothing is added and the caller
    // gets null.
    EXPECT_EQ(LoadingLayer::createLoading(scene_, "Wait", "loading.png"), nullptr);
    EXPECT_EQ(scene_->childCount(), 1u);
}

TEST_F(LoadingTest, NoTouchReachesTheWidgetsBelow) {
    Button* below = hostkit::create<Button>("home/btn_ok.png");
    below->setPosition(568, 320);
    int pressed = 0;
    below->setClickHandler([&](hostkit::Ref*) { ++pressed; });
    scene_->add(below);
    LoadingLayer::createLoading(scene_, "Wait", "loading.png");
    // The centre lies right over the button, and the other points sit at or near the edges, so the
    // whole design area is covered.
    for (const hostkit::Point& p : {hostkit::Point(568, 320), hostkit::Point(0, 0),
                                    hostkit::Point(1136, 640), hostkit::Point(10, 630)})
        EXPECT_TRUE(driver_.tap(p));
    EXPECT_EQ(pressed, 0);
    LoadingLayer::removeLoading(scene_);
    // The same tap gets through once the overlay is gone, which shows that the overlay was what
    // held it back.
    driver_.tap(hostkit::Point(568, 320));
    EXPECT_EQ(pressed, 1);
}

TEST_F(LoadingTest, BackgroundVariantFadesItsColourLayerTo201) {
    // This overload takes no parent, so the caller attaches the layer itself.
    LoadingLayer* loading = LoadingLayer::createLoading("Wait", "loading.png", "small_black.png");
    ASSERT_NE(loading, nullptr);
    scene_->add(loading);
    Node* fade = loading->childByTag(10);
    ASSERT_NE(fade, nullptr);
    driver_.advance(2.0);
    EXPECT_EQ(fade->opacity(), 201);
    // The fade must unschedule itself on reaching 201, or it would go on running every frame.
    EXPECT_FALSE(loading->isScheduled("fade"));
}

} // namespace
