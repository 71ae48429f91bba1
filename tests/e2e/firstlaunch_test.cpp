// The launch as the launcher plays it, through the real login scene: the stand-in servers on
// loopback, the game pointed at them, the update stand-in serving a newer version with files
// (digests checked, a bad digest refused with the old file kept, the version stored only once
// every file is in place), and a player's command script from the account panel to the hall.

#include "Basic/LevelManage.h"
#include "CConfig/CCConfig.h"
#include "CommandReader.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "DBConfig/DBConfig.h"
#include "GameApplication.h"
#include "PlayServers.h"
#include "Scene/LoginScene.h"
#include "Scene/UpdateLayer.h"
#include "SceneWalk.h"
#include "ScreenReporter.h"
#include "ServerFixture.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/CheckBox.h"
#include "localserver/UpdateServer.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using localserver::UpdateServer;
using ::testing::Contains;
using ::testing::HasSubstr;

class FirstLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        pack_ = hostkit::Files::get().searchPaths();
        std::string error;
        ASSERT_TRUE(servers_.start({}, driver_.folder().file("play-res"), &error)) << error;
        std::vector<std::string> paths = pack_;
        paths.insert(paths.begin(), driver_.folder().file("play-res"));
        hostkit::Files::get().setSearchPaths(paths);
    }
    void TearDown() override {
        hostkit::Application::destroyInstance();
        hostkit::Files::get().setSearchPaths(pack_);
    }

    // The version `ver` of the pack's manifest, its login address kept, with an android list.
    void serveUpdate(const std::string& ver, const std::string& list) {
        LevelManage manifest;
        ASSERT_TRUE(manifest.loadScript2("Server.ini", false)); // the pointed copy
        std::string text = manifest.scriptText();
        const std::string old = "Ver=" + manifest.getLevels("Ver")->getStrValue("Ver") + ";";
        text.replace(text.find(old), old.size(), "Ver=" + ver + ";");
        text.replace(text.find("[android]\r\n"), 11, "[android]\r\n" + list);
        ASSERT_TRUE(servers_.update().setManifestFromScript(text));
    }
    std::string entry(int n, const std::string& path, const std::string& file,
                      const std::string& digest) {
        const std::string k = std::to_string(n);
        return "Url" + k + "=" + servers_.update().url(path) + ";\r\nFile" + k + "=" + file +
               ";\r\nFileMD5" + k + "=" + digest + ";\r\n";
    }
    void launch() { e2etest::launchGame(driver_); }
    // Frames of the frame length, each after waiting briefly for what the network posts, so
    // both the manual clock (the script's waits) and the servers' answers move on; a real-time
    // bound only a fault reaches.
    bool framesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            hostkit::waitForPosted(std::chrono::milliseconds(2));
            driver_.step();
        }
        return true;
    }
    LoginScene* login() const { return dynamic_cast<LoginScene*>(driver_.scene()); }
    bool visible(const std::string& name) const {
        return play::findVisible(driver_.scene(), name) != nullptr;
    }
    // Whether a visible node of that class is below node.
    static bool shows(hostkit::Node* node, const std::string& kind) {
        for (hostkit::Node* child : node->children()) {
            if (child->isVisible() && (play::kindOf(child) == kind || shows(child, kind)))
                return true;
        }
        return false;
    }
    std::string storedVersion() const {
        LevelManage stored;
        if (!stored.loadScript2("Server.ini", true))
            return "<none>";
        return stored.getLevels("Ver")->getStrValue("Ver");
    }
    void writeOld(const std::string& name, const std::string& bytes) const {
        fs::create_directories(fs::path(driver_.folder().file(name)).parent_path());
        driver_.folder().write(name, bytes);
    }

    hktest::ServiceScope services_;
    hktest::FrameDriver driver_;
    // Fresh managers: a login sets flags (the login-attempted one skips the update check).
    CCConfig config_;
    DBConfig db_;
    cPlayer player_;
    std::vector<std::string> pack_;
    play::PlayServers servers_;
    std::vector<std::string> lines_;
};

TEST_F(FirstLaunchTest, AnUpdateIsAppliedBeforeTheAccountPanelAndTheScriptReachesTheHall) {
    const std::string config = "[Extra]\r\nkey=new;\r\n[end]\r\n[OVER]";
    writeOld("Script/Extra.txt", "the old bytes");
    servers_.update().setFile("/v2.0/Script/Extra.txt", config);
    servers_.update().setFile("/v2.0/notes.txt", std::string(3000, 'n'));
    serveUpdate("2.0", entry(1, "/v%s/Script/Extra.txt", "Script/Extra.txt",
                             UpdateServer::digestOf(config)) +
                           entry(2, "/v%s/notes.txt", "0", "0"));
    play::ScreenReporter eyes([this](const std::string& l) { lines_.push_back(l); });
    play::CommandReader hands([this](const std::string& l) { lines_.push_back(l); });

    launch();
    ASSERT_NE(login(), nullptr);
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return visible("denglu"); }));
    EXPECT_EQ(driver_.folder().read("Script/Extra.txt"), config);
    EXPECT_EQ(driver_.folder().read("notes.txt"), std::string(3000, 'n'));
    EXPECT_EQ(storedVersion(), "2.0");
    ASSERT_NE(login()->getUpdatePanel(), nullptr);
    EXPECT_FALSE(login()->getUpdatePanel()->isVisible());
    EXPECT_EQ(servers_.update().requestCount("/v2.0/Script/Extra.txt"), 1u);

    // The player's hands: the notices closed, the login button, then the hall.
    const std::string script = driver_.folder().file("login.txt");
    driver_.folder().write("login.txt", "tap queding\nwait 0.5\ntap denglu\n");
    ASSERT_TRUE(hands.addScript(script));
    ASSERT_TRUE(framesUntil([&] {
        return hands.idle() && driver_.scene() != nullptr &&
               play::kindOf(driver_.scene()) == "GameScene" && shows(driver_.scene(), "HallLayer");
    })) << ::testing::PrintToString(lines_);
    driver_.step();
    EXPECT_THAT(lines_, Contains("[scene] LoginScene"));
    EXPECT_THAT(lines_, Contains("> tap denglu"));
    EXPECT_THAT(lines_, Contains("[scene] GameScene"));
}

TEST_F(FirstLaunchTest, ABadDigestKeepsTheOldFileAndTheOldVersionAndSaysSo) {
    writeOld("Script/Extra.txt", "the old bytes");
    servers_.update().setFile("/v3/Script/Extra.txt", "damaged");
    serveUpdate("3", entry(1, "/v%s/Script/Extra.txt", "Script/Extra.txt",
                           UpdateServer::digestOf("genuine")));
    play::ScreenReporter eyes([this](const std::string& l) { lines_.push_back(l); });

    launch();
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] {
        return driver_.scene()->childByTag(GamePromptLayer::kPromptTag) != nullptr;
    }));
    EXPECT_EQ(servers_.update().requestCount("/v3/Script/Extra.txt"), 1u + FileDonwCheck::kRetries);
    EXPECT_EQ(driver_.folder().read("Script/Extra.txt"), "the old bytes");
    EXPECT_FALSE(driver_.folder().has(FileDonwCheck::stagingName("Script/Extra.txt")));
    EXPECT_EQ(storedVersion(), "<none>");
    EXPECT_FALSE(visible("denglu")) << "no account panel after a failed update";
    driver_.step();
    EXPECT_THAT(lines_, Contains(HasSubstr("[prompt] ")));
    EXPECT_THAT(lines_, Contains(HasSubstr("The update failed.")));
}

TEST_F(FirstLaunchTest, AnUnsafeListedNameIsRefusedBeforeAnyDownload) {
    servers_.update().setFile("/v4/x", "bytes");
    serveUpdate("4", entry(1, "/v4/x", "../../escape.txt", "0"));
    launch();
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] {
        return driver_.scene()->childByTag(GamePromptLayer::kPromptTag) != nullptr;
    }));
    EXPECT_EQ(servers_.update().requestCount("/v4/x"), 0u);
    EXPECT_FALSE(
        fs::exists(fs::path(driver_.folder().path()).parent_path().parent_path() / "escape.txt"));
    EXPECT_EQ(storedVersion(), "<none>");
}

} // namespace
