/*
 * Drives the settings, rules and about dialogs with simulated taps and controlled time, then
 * checks the stored settings, the recorded audio calls and the scene tree. The fixture starts a
 * scene and turns the four sound and vibration keys on, so a test that needs one off changes it
 * before opening a dialog. Settings and AudioEngine are shared singletons, hence the clearing of
 * recorded calls before an action is checked. The settings dialog closes through an animation that
 * needs time, while the other two are gone right after the tap.
 */
#include "LobbyScene.h"

#include "CommonUIFile/AboutUSWidget.h"
#include "CommonUIFile/GameHelp.h"
#include "CommonUIFile/SetLayer.h"
#include "GUI/Base/VXAudioEngine.h"
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using hostkit::AudioEngine;
using hostkit::Button;
using hostkit::Settings;

class DialogTest : public ::testing::Test {
protected:
    // All four keys are forced to true, because a value left by an earlier test could otherwise
    // decide how a switch starts.
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        for (const char* key : {"_MUSIC_VOL", "_SOUND_VOL", "_SOUND_", "_SHAKE_"})
            Settings::get().setBool(key, true);
    }
    // This singleton holds the vibration flag, so it is destroyed to keep the flag from reaching
    // the next test.
    void TearDown() override { VX::VXAudioEngine::destroyInstance(); }

    // The name lets a test find the dialog among the scene's children. The 0.3 s outlasts the 0.25
    // s opening animation, so the base is at full scale before anything is tapped.
    SetLayer* openSettings(bool fromHome) {
        SetLayer* dialog = hostkit::create<SetLayer>();
        EXPECT_TRUE(dialog->openLayer(fromHome));
        dialog->setName("SetLayer");
        scene_->add(dialog);
        driver_.advance(0.3);
        return dialog;
    }
    Button* button(const std::string& name) {
        return dynamic_cast<Button*>(scene_->findByName(name));
    }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    hostkit::Scene* scene_ = nullptr;
};

TEST_F(DialogTest, MusicSwitchFromHomeStartsTheHomeMusic) {
    Settings::get().setBool("_MUSIC_VOL", false);
    openSettings(true);
    EXPECT_EQ(button("yinyue")->normalPicture(), "home/Off.png");
    EXPECT_EQ(button("yinxiao")->normalPicture(), "home/On.png");
    int flushes = Settings::get().flushCount();
    ASSERT_TRUE(driver_.tapNode("yinyue"));
    EXPECT_TRUE(Settings::get().getBool("_MUSIC_VOL"));
    EXPECT_EQ(Settings::get().flushCount(), flushes + 1);
    EXPECT_EQ(button("yinyue")->normalPicture(), "home/On.png");
    EXPECT_EQ(AudioEngine::get().musicPath(), "sound/bgm_home.mp3");
    // And off again: the home music stops.
    driver_.tapNode("yinyue");
    EXPECT_FALSE(Settings::get().getBool("_MUSIC_VOL"));
    EXPECT_EQ(button("yinyue")->normalPicture(), "home/Off.png");
    EXPECT_FALSE(AudioEngine::get().isMusicPlaying());
}

TEST_F(DialogTest, MusicSwitchFromTheTableLeavesTheMusicAlone) {
    // Table music plays first and the dialog opens with false. Opened with true, it would go to
    // sound/bgm_home.mp3 on the second tap; here only the stored key may change.
    AudioEngine::get().playMusic("sound/table.mp3", true);
    openSettings(false);
    driver_.tapNode("yinyue");
    EXPECT_FALSE(Settings::get().getBool("_MUSIC_VOL"));
    EXPECT_EQ(AudioEngine::get().musicPath(), "sound/table.mp3");
    driver_.tapNode("yinyue");
    EXPECT_TRUE(Settings::get().getBool("_MUSIC_VOL"));
    EXPECT_EQ(AudioEngine::get().musicPath(), "sound/table.mp3");
}

TEST_F(DialogTest, EffectSwitchWritesBothSoundKeysTogether) {
    // With _SOUND_VOL true and _SOUND_ false, flipping each key on its own would give false and
    // true. The checks expect both false, then both true, so one new value has to go to the two
    // keys.
    Settings::get().setBool("_SOUND_", false); // out of step before
    openSettings(true);
    AudioEngine::get().clearCalls();
    driver_.tapNode("yinxiao");
    EXPECT_FALSE(Settings::get().getBool("_SOUND_VOL"));
    EXPECT_FALSE(Settings::get().getBool("_SOUND_"));
    EXPECT_EQ(button("yinxiao")->normalPicture(), "home/Off.png");
    // The click sounded before the switch turned effects off.
    ASSERT_FALSE(AudioEngine::get().calls().empty());
    EXPECT_EQ(AudioEngine::get().calls()[0].rfind("playEffect sound/click01.mp3", 0), 0u);
    AudioEngine::get().clearCalls();
    driver_.tapNode("yinxiao");
    EXPECT_TRUE(Settings::get().getBool("_SOUND_VOL"));
    EXPECT_TRUE(Settings::get().getBool("_SOUND_"));
    // Switching on is silent, as effects were still off when the tap came.
    EXPECT_TRUE(AudioEngine::get().calls().empty());
}

TEST_F(DialogTest, VibrationSwitchIsStoredAndHandedOn) {
    openSettings(true);
    EXPECT_TRUE(VX::VXAudioEngine::getInstance()->GetShake());
    driver_.tapNode("zhendong");
    EXPECT_FALSE(Settings::get().getBool("_SHAKE_"));
    EXPECT_FALSE(VX::VXAudioEngine::getInstance()->GetShake());
    EXPECT_EQ(button("zhendong")->normalPicture(), "home/Off.png");
}

TEST_F(DialogTest, SettingsCloseAfterAQuarterSecondOnce) {
    SetLayer* dialog = openSettings(true);
    EXPECT_EQ(dialog->childByName("BackGround")->opacity(), 150);
    // The point is taken before closing starts, because the shrinking base may move the button and
    // the second tap must land on the same place.
    hostkit::Point at = driver_.centreOf(button("guanbi"));
    driver_.tap(at);
    driver_.advance(0.05);
    driver_.tap(at); // the close acts once
    // Time since the first tap is now 0.05 + 0.19 = 0.24 s, just short of 0.25, and the next 0.02
    // s passes it. Had the second tap restarted the close, the dialog would stay until about 0.30
    // s and the null check would fail.
    driver_.advance(0.19);
    EXPECT_EQ(scene_->childByName("SetLayer"), dialog);
    driver_.advance(0.02);
    EXPECT_EQ(scene_->childByName("SetLayer"), nullptr);
    EXPECT_EQ(scene_->childCount(), 0u);
}

TEST_F(DialogTest, SettingsOpenWithTheWindowSoundAndSwitchesThatShrink) {
    AudioEngine::get().clearCalls();
    // Built by hand and not through openSettings, because the sound has to be counted right after
    // openLayer, before the dialog is in the scene.
    SetLayer* dialog = hostkit::create<SetLayer>();
    ASSERT_TRUE(dialog->openLayer(true));
    ASSERT_EQ(AudioEngine::get().calls().size(), 1u);
    EXPECT_EQ(AudioEngine::get().calls()[0].rfind("playEffect sound/window.mp3", 0), 0u);
    scene_->add(dialog);
    for (const char* name : {"yinyue", "yinxiao", "zhendong"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(button(name), nullptr);
        EXPECT_TRUE(button(name)->pressedZoom());
        EXPECT_LT(button(name)->pressedZoomFactor(), 1.0f);
    }
    AboutUSWidget* about = hostkit::create<AboutUSWidget>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(button("queding")->pressedZoom());
    EXPECT_LT(button("queding")->pressedZoomFactor(), 1.0f);
}

// Scale of a dialog's base at marks after a start, each mark the time since the one before.
struct ScaleMark {
    double after;
    float scale;
};

TEST_F(DialogTest, SettingsBaseGrowsInAndShrinksAway) {
    SetLayer* dialog = hostkit::create<SetLayer>();
    ASSERT_TRUE(dialog->openLayer(true));
    scene_->add(dialog);
    hostkit::Node* base = dialog->getBase();
    ASSERT_NE(base, nullptr);
    EXPECT_FLOAT_EQ(base->scale(), 0.5f);
    auto follow = [&](const std::vector<ScaleMark>& marks) {
        for (const ScaleMark& m : marks) {
            driver_.advance(m.after);
            EXPECT_NEAR(base->scale(), m.scale, 0.02f) << "after " << m.after;
            EXPECT_FLOAT_EQ(base->scaleY(), base->scale());
        }
    };
    // The times add up to 0.075, 0.15, 0.20 and 0.25 s. The base goes from 0.5 to 1.1 in the first
    // 0.15 s, with 0.8 halfway, then settles to 1.0 in 0.1 s, with 1.05 halfway. The last mark
    // shows that it stays there.
    follow({{0.075, 0.8f}, {0.075, 1.1f}, {0.05, 1.05f}, {0.05, 1.0f}, {0.5, 1.0f}});

    ASSERT_TRUE(driver_.tapNode("guanbi"));
    // Closing swells to 1.1 in 0.1 s and shrinks to 0.0001 in another 0.1 s, 0.55 being the
    // midpoint. The base then waits at that size: at 0.24 s the dialog is still in the scene, at
    // 0.26 s it is gone, and base is not read any more.
    follow({{0.1, 1.1f}, {0.05, 0.55f}, {0.05, 0.0001f}, {0.04, 0.0001f}});
    EXPECT_EQ(dialog->parent(), scene_);
    driver_.advance(0.02);
    EXPECT_EQ(scene_->childCount(), 0u);
}

// Expected state after tapping tab: three flags for the enabled tabs, then three for the visible
// pages, in the order state() returns them.
struct TabCase {
    const char* tab;
    bool playEnabled, cardEnabled, operateEnabled;
    bool playPage, cardPage, operatePage;
};

TEST_F(DialogTest, RulesTabsSelectTheirPage) {
    GameHelp* help = hostkit::create<GameHelp>();
    ASSERT_NE(help, nullptr);
    scene_->add(help);
    driver_.step();
    auto state = [&] {
        return std::vector<bool>{button("wanfa01")->isEnabled(),
                                 button("paixing01")->isEnabled(),
                                 button("caozuo01")->isEnabled(),
                                 help->findByName("wanfa02")->isVisible(),
                                 help->findByName("paixing02")->isVisible(),
                                 help->findByName("cuozuo02")->isVisible()};
    };
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true, false, true, false}));
    const std::vector<TabCase> cases = {
        {"wanfa01", false, true, true, true, false, false},
        {"paixing01", true, false, true, false, true, false},
        {"caozuo01", true, true, false, false, false, true},
    };
    // The cases run on one dialog, each starting where the last ended. A tab just selected is
    // disabled, so no case may repeat the one before it.
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(driver_.tapNode(c.tab));
        EXPECT_EQ(state(), (std::vector<bool>{c.playEnabled, c.cardEnabled, c.operateEnabled,
                                              c.playPage, c.cardPage, c.operatePage}));
    }
    driver_.tapNode("guanbi");
    EXPECT_EQ(scene_->childCount(), 0u);
}

// What each step of the rules and about dialogs plays: the window sound on opening, the first
// click on the rules dialog's tabs and close, the confirm click on the about dialog's button.
TEST_F(DialogTest, RulesAndAboutDialogsPlayTheWindowSoundAndTheirClicks) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> effects;
    };
    const std::vector<Step> steps = {
        {"open rules",
         [&] {
             GameHelp* help = hostkit::create<GameHelp>();
             ASSERT_NE(help, nullptr);
             scene_->add(help);
         },
         {"sound/window.mp3"}},
        {"rules tab", [&] { ASSERT_TRUE(driver_.tapNode("wanfa01")); }, {"sound/click01.mp3"}},
        {"hand tab", [&] { ASSERT_TRUE(driver_.tapNode("paixing01")); }, {"sound/click01.mp3"}},
        {"operation tab", [&] { ASSERT_TRUE(driver_.tapNode("caozuo01")); }, {"sound/click01.mp3"}},
        // The selected tab is disabled: no touch, no sound.
        {"selected tab", [&] { driver_.tapNode("caozuo01"); }, {}},
        {"close rules", [&] { ASSERT_TRUE(driver_.tapNode("guanbi")); }, {"sound/click01.mp3"}},
        {"open about",
         [&] { ASSERT_NE(hostkit::create<AboutUSWidget>(), nullptr); },
         {"sound/window.mp3"}},
        {"close about", [&] { ASSERT_TRUE(driver_.tapNode("queding")); }, {"sound/click_ture.wav"}},
    };
    // Later steps use the dialog opened by earlier ones, so the order must stay. Calls are cleared
    // before each act, so the comparison covers just what that step played.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        AudioEngine::get().clearCalls();
        step.act();
        driver_.step();
        EXPECT_EQ(hktest::playedEffects(), step.effects);
    }
    EXPECT_EQ(scene_->childCount(), 0u);

    // With effects off the dialogs open and close in silence.
    Settings::get().setBool("_SOUND_VOL", false);
    // _SOUND_ is still true here, so _SOUND_VOL alone silences the dialog.
    AudioEngine::get().clearCalls();
    scene_->add(hostkit::create<GameHelp>());
    driver_.tapNode("wanfa01");
    driver_.tapNode("guanbi");
    EXPECT_TRUE(hktest::playedEffects().empty());
}

TEST_F(DialogTest, AboutDialogPutsItselfOnTopOnceAndCloses) {
    AboutUSWidget* about = hostkit::create<AboutUSWidget>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->parent(), scene_);
    EXPECT_EQ(about->localZ(), AboutUSWidget::kTopZ);
    driver_.step();
    AudioEngine::get().clearCalls();
    ASSERT_TRUE(driver_.tapNode("queding"));
    EXPECT_EQ(scene_->childCount(), 0u);
    ASSERT_EQ(AudioEngine::get().calls().size(), 1u);
    EXPECT_EQ(AudioEngine::get().calls()[0].rfind("playEffect sound/click_ture.wav", 0), 0u);

    // Without a running scene it stays unparented for its opener to add.
    hostkit::Director::get().reset();
    AboutUSWidget* loose = hostkit::create<AboutUSWidget>();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->parent(), nullptr);
}

} // namespace
