// The launch against the built sample pack, first and second runs, a missing configuration, and
// background handling outside the game scene.

#include "Basic/EncryptKeys.h"
#include "Basic/NKTToolsEncrypt.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "GUI/Base/VXAudioEngine.h"
#include "GUI/Base/VXScene.h"
#include "GUI/XMessagebox.h"
#include "GameApplication.h"
#include "Interface/Analytics.h"
#include "PackScene.h"
#include "ScriptFile.h"
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostkit::Settings;

// Runs the application's launch inside the test process and checks the scene, the settings, the
// log and the message boxes it leaves behind. launch() creates the application through the native
// entry point, calls the launch callback and runs one frame; teardown destroys the instance so the
// next test starts with its own. Tests of a broken pack switch the resource root before launching.
// Saved settings are reloaded before they are checked, so the values come from storage and not
// from memory.
const char* const kFirstRunKeys[] = {"_IS_EXISTED", "_SOUND_VOL", "_MUSIC_VOL", "_SHAKE_",
                                     "_SOUND_"};
// Compared in full with the box's text and searched for in the log, so it has to match the launch
// code's wording exactly.
const char* const kConfigError = "load System Config File error,Please check!";

bool logHas(const std::string& text) {
    auto lines = hostkit::logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

using e2etest::putScript;

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { e2etest::usePackScenes(scenes_); }
    void TearDown() override { hostkit::Application::destroyInstance(); }

    GameApplication* launch(bool expected) {
        // Creates the instance that the next line fetches and casts, so it has to come first.
        hk_application_init();
        auto* app = static_cast<GameApplication*>(hostkit::Application::instance());
        app->initGLContextAttrs();
        // An EXPECT, so a launch that is meant to fail still runs its frame and returns to the
        // checks of what it left.
        EXPECT_EQ(app->applicationDidFinishLaunching(), expected);
        driver_.step();
        return app;
    }
    // A resource folder of the test's own in place of the sample pack.
    std::string ownResources() {
        std::string root = driver_.folder().file("pack");
        fs::create_directories(root + "/res");
        hostkit::Files::get().setResourceRoot(root);
        // With the search paths emptied, a file missing from the test's folder stays missing and
        // is not found in the sample pack. The returned path ends in a slash, so callers append
        // file names to it.
        hostkit::Files::get().setSearchPaths({});
        return root + "/res/";
    }
    void expectConfigFailure() {
        auto boxes = hostkit::messageBoxes();
        ASSERT_FALSE(boxes.empty());
        // The last box is the launch's own. The configuration may have shown one before it, so the
        // number of boxes is left to the callers.
        EXPECT_EQ(boxes.back().text, kConfigError);
        EXPECT_EQ(boxes.back().title, "");
        EXPECT_TRUE(logHas(std::string("error = ") + kConfigError + "\r\nLine = LINE = "));
        EXPECT_EQ(driver_.scene(), nullptr);
        // A failed launch does not mark the first run as done, so the next start still counts as
        // the first.
        EXPECT_FALSE(Settings::get().getBool("_IS_EXISTED"));
    }

    hktest::ServiceScope services_;
    hktest::FrameDriver driver_;
    CCSceneList scenes_;
    CCConfig config_;
};

TEST_F(StartupTest, FirstRunLoadsThePackShowsTheLoginSceneAndMakesTheSettings) {
    // The test means something only if the settings start out unset, as the launch has to be what
    // turns them on.
    for (const char* key : kFirstRunKeys)
        ASSERT_FALSE(Settings::get().getBool(key)) << key;
    GameApplication* app = launch(true);
    EXPECT_NE(driver_.scene(), nullptr);
    EXPECT_NE(driver_.scene()->tag(), CCSceneList::kGameSceneTag);
    const hostkit::Director& director = hostkit::Director::get();
    EXPECT_TRUE(director.hasView());
    EXPECT_EQ(director.view().frameSize.width, 1136);
    EXPECT_EQ(director.designResolution().height, 640);
    // 60 frames a second, about 16,667 microseconds a frame.
    EXPECT_EQ(director.frameInterval(), hostkit::secondsToMicros(1.0 / 60));
    EXPECT_EQ(hostkit::Application::glContextAttrs().depth, 24);
    EXPECT_EQ(hostkit::Application::glContextAttrs().stencil, 8);
    EXPECT_FALSE(config_.getJavaClass().empty()) << "the pack's \"Config\" group was read";
    // The whole list is compared, so the channel has to be set before the service starts and no
    // further call may occur.
    EXPECT_EQ(hktest::analyticsCalls(),
              (std::vector<std::string>{"setInstallChannel KT-Android",
                                        std::string("startStatServiceWithAppKey ") +
                                            Analytics::kDefaultAppKey}));
    EXPECT_TRUE(logHas("D/main: application init"));
    EXPECT_TRUE(logHas("launch: done"));
    EXPECT_TRUE(hostkit::messageBoxes().empty());
    ASSERT_NE(XMessagebox::peekInstance(), nullptr);
    ASSERT_NE(XMessagebox::peekInstance()->getRoot(), nullptr) << "the login scene built the box";
    EXPECT_EQ(XMessagebox::peekInstance()->getRoot()->parent(), driver_.scene());

    Settings::get().reload(); // what the next process reads
    for (const char* key : kFirstRunKeys)
        EXPECT_TRUE(Settings::get().getBool(key)) << key;
    (void)app;
}

TEST_F(StartupTest, SecondLaunchKeepsThePlayersSettings) {
    launch(true);
    // Ends the first process, so to speak. Two settings are then switched away from their
    // first-run value of true and written out, so the second launch has something to overwrite if
    // it wrongly repeats the first-run setup.
    hostkit::Application::destroyInstance();
    Settings::get().setBool("_SOUND_VOL", false);
    Settings::get().setBool("_SHAKE_", false);
    Settings::get().flush();
    Settings::get().reload();
    // The first launch logged its own lines, and the check for "first run" below must see the
    // second launch alone.
    hostkit::clearLog();

    launch(true);
    Settings::get().reload();
    EXPECT_TRUE(Settings::get().getBool("_IS_EXISTED"));
    EXPECT_FALSE(Settings::get().getBool("_SOUND_VOL"));
    EXPECT_FALSE(Settings::get().getBool("_SHAKE_"));
    EXPECT_TRUE(Settings::get().getBool("_MUSIC_VOL"));
    EXPECT_FALSE(logHas("first run"));
}

TEST_F(StartupTest, MissingScriptListEndsTheLaunch) {
    ownResources();
    launch(false);
    expectConfigFailure();
}

TEST_F(StartupTest, MissingConfigGroupEndsTheLaunch) {
    std::string res = ownResources();
    // The list can be read but names just the message script, so the launch gets past the list and
    // fails for want of the "Config" group.
    putScript(res + "Script/DBConfigAuto.txt",
              "[Message]\nfileName=Script/Message.txt;\nSD=false;\nOn=true;\n[end]\n");
    fs::copy_file(std::string(HK_RES_DIR) + "/Script/Message.txt", res + "Script/Message.txt");
    launch(false);
    auto boxes = hostkit::messageBoxes();
    // First the configuration's box, then the launch's. expectConfigFailure checks the second,
    // being the last.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind("LINE = ", 0), 0u) << "the configuration's own box first";
    expectConfigFailure();
}

// The pack without its message-box layout: the launch completes, the login scene shows, and its
// start reports the box it could not build.
TEST_F(StartupTest, PackWithoutTheDialogLayoutShowsTheSceneWithTheFaultBox) {
    std::string res = ownResources();
    fs::copy(HK_RES_DIR, res, fs::copy_options::recursive);
    // Everything else is copied unchanged, so the faults can be put down to this one layout.
    ASSERT_TRUE(fs::remove(res + "DialogLayer.csb"));
    launch(true);
    ASSERT_NE(driver_.scene(), nullptr);
    std::vector<std::string> sceneFaults;
    for (const hostkit::MessageBoxRecord& box : hostkit::messageBoxes()) {
        EXPECT_EQ(box.title, "");
        EXPECT_EQ(box.text.rfind("LINE = ", 0), 0u) << box.text;
        // Other code may report the same missing layout too. Those boxes are checked for their
        // form, but just the one from the scene's start is counted.
        if (box.text.find("VXScene.cpp") != std::string::npos)
            sceneFaults.push_back(box.text);
    }
    EXPECT_EQ(sceneFaults.size(), 1u);
    ASSERT_NE(XMessagebox::peekInstance(), nullptr);
    // The message box object exists without a root node, so code using it has to check the root as
    // well as the instance.
    EXPECT_EQ(XMessagebox::peekInstance()->getRoot(), nullptr);
    Settings::get().reload();
    EXPECT_TRUE(Settings::get().getBool("_IS_EXISTED")) << "the launch itself went on";
}

TEST_F(StartupTest, BackgroundOutsideTheGameScenePausesMusicWithoutKeepAlive) {
    GameApplication* app = launch(true);
    std::vector<std::string> events;
    auto& dispatcher = hostkit::Director::get().events();
    // "HEART" is listened for to show that it does not fire: the list at the end holds just the
    // two background events.
    for (const char* name :
         {"HEART", "applicationDidEnterBackground", "applicationWillEnterForeground"})
        dispatcher.addCustomListener(
            name, [&events](hostkit::CustomEvent& e) { events.push_back(e.name); });
    // Music has to be playing first, or there would be nothing to pause and resume.
    VX::VXAudioEngine::getInstance()->playBackgroundMusic("music/hall.mp3", true);

    app->applicationDidEnterBackground();
    EXPECT_FALSE(hostkit::Director::get().framesRunning());
    EXPECT_EQ(hostkit::AudioEngine::get().musicState(), hostkit::MusicState::Paused);
    EXPECT_FALSE(app->keepAliveRunning());
    app->applicationWillEnterForeground();
    EXPECT_TRUE(hostkit::Director::get().framesRunning());
    EXPECT_EQ(hostkit::AudioEngine::get().musicState(), hostkit::MusicState::Playing);
    EXPECT_EQ(events, (std::vector<std::string>{"applicationDidEnterBackground",
                                                "applicationWillEnterForeground"}));
    // The audio engine is shared, so the music is stopped here rather than left playing for the
    // next test.
    VX::VXAudioEngine::getInstance()->stopBackgroundMusic(true);
}

} // namespace
