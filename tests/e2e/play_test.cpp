// The launcher's hands and eyes through the frame driver: a command script run on the manual
// clock (taps by name and by index, typing, the back key, waits, the widget tree, bad lines),
// and the lines the screen reporter prints for scene switches, prompts, toasts and message
// boxes.

#include "Basic/LevelManage.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CommandReader.h"
#include "CommonUIFile/GamePromptLayer.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "Function/FileDonwCheck.h"
#include "GUI/XMessagebox.h"
#include "PackScene.h"
#include "PlayServers.h"
#include "ScreenReporter.h"
#include "ShotTaker.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Runs text commands against scenes and checks the lines that come back, then starts the local
// servers the launcher plays against. In PlayTest the reader, the reporter and the shot taker
// write to one list, lines_, which take() hands out and empties; queued commands run as the driver
// steps frames, while run() acts at once. The reporter passes what has opened on to the shot
// taker, which saves a picture once the opening has settled. PlayServersFixture compares the
// settings the game would read, before and after an update run against those servers.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(e2etest::startAtThePackLogin(driver_, scenes_, config_, db_));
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
    // Declared after lines_, so the reader, whose output callback writes there, is destroyed
    // first.
    play::CommandReader reader_{[this](const std::string& l) { lines_.push_back(l); }};
};

// The script has eleven commands and runs one a frame. The first four go in step(4); the 2.5 s
// wait then holds the other seven, for which step(10) has frames enough. A command that fails
// prints its reason and the script goes on, as the "back" after two bad taps shows.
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
    // The temporary stream is closed at the end of the statement, so the whole script is on disk
    // before addScript reads it.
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
    // The typed text is what follows the widget's name, with its inner spaces kept.
    EXPECT_EQ(field->text(), "hello   there");
    EXPECT_EQ(reader_.commandsRun(), 4u);
    driver_.advance(2.4); // still waiting
    EXPECT_EQ(taps.size(), 2u);
    EXPECT_EQ(reader_.commandsRun(), 4u);
    // 2.4 s and 0.2 s make 2.6 s, past the 2.5 s of the wait.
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

// The commands go through run(), which acts without a frame. A hidden widget is reported as not
// found, while a disabled one is still visible, so it is found, touched and named as not taking
// the touch.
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
    // The two trailing spaces match a line of the tree, where they stand between name and kind,
    // and not the tap's own message about Button_2.
    EXPECT_EQ(count(out, "Button_2  "), 0u);
    EXPECT_EQ(count(out, "wenzi"), 0u);
    EXPECT_THAT(out, Contains(HasSubstr("tap: no visible widget Button_2")));
}

// wait-for holds the commands after it until its widget shows and can be tapped (visible and
// enabled), or its time runs out, which it says; a bad number waits for nothing.
TEST_F(PlayTest, WaitForHoldsTheScriptUntilTheWidgetShowsEnabledOrTheTimeRunsOut) {
    hostkit::Node* layout = hostkit::LayoutLoader::load("test/ui_sample.json");
    ASSERT_NE(layout, nullptr);
    driver_.scene()->add(layout);
    auto* button = dynamic_cast<hostkit::Button*>(layout->findByName("Button_2"));
    ASSERT_NE(button, nullptr);
    button->setVisible(false);
    // The wait-for counts as run when it begins, so commandsRun() is 1 while the tree behind it is
    // held. The frames and the 2 s below stay within its 5 s.
    reader_.addLine("wait-for Button_2 5");
    reader_.addLine("tree");
    driver_.step(3);
    EXPECT_EQ(reader_.commandsRun(), 1u) << "held while hidden";
    button->setVisible(true);
    button->setEnabled(false);
    driver_.advance(2);
    EXPECT_EQ(reader_.commandsRun(), 1u) << "held while disabled";
    button->setEnabled(true);
    driver_.step(2);
    EXPECT_EQ(reader_.commandsRun(), 2u) << "the tree follows at once";
    EXPECT_TRUE(reader_.idle());

    // Never shown: the script goes on after the time, saying so.
    reader_.addLine("wait-for NoSuchWidget 1.5");
    reader_.addLine("back");
    // 1.4 s is short of the 1.5 s, so the wait-for is the third command run and "back" is still
    // held; 0.2 s more makes 1.6 s and lets it go as the fourth.
    driver_.advance(1.4);
    EXPECT_EQ(reader_.commandsRun(), 3u);
    driver_.advance(0.2);
    driver_.step();
    EXPECT_EQ(reader_.commandsRun(), 4u);
    // A missing number, a word and a negative number are refused with the same message.
    for (const char* bad : {"wait-for Button_2", "wait-for Button_2 soon", "wait-for Button_2 -1"})
        reader_.run(bad);
    EXPECT_TRUE(reader_.idle()) << "a bad wait-for holds nothing";
    const std::vector<std::string> out = take();
    EXPECT_THAT(out, Contains("wait-for: NoSuchWidget not shown or not enabled after 1.5 s"));
    EXPECT_EQ(count(out, "wait-for: not a number of seconds"), 3u);
    // The first wait-for ended because the button could be tapped, so it has no time-out line.
    EXPECT_EQ(count(out, "Button_2 not shown"), 0u);
}

// The command sets the reader's own flag and also ends the director, in the frame that runs it.
TEST_F(PlayTest, QuitEndsTheDirector) {
    reader_.addLine("quit");
    driver_.step();
    EXPECT_TRUE(reader_.quitRequested());
    EXPECT_TRUE(hostkit::Director::get().hasEnded());
}

// The reporter looks at the screen as frames are stepped and prints what is new. Where a second
// telling would be the error, the checks compare the whole output or its size.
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
    // A second gives the prompt time to close. The lookup below must find none, so that the next
    // prompt is a new one.
    driver_.advance(1);
    EXPECT_EQ(driver_.scene()->childByTag(GamePromptLayer::kPromptTag), nullptr);
    take();
    GamePromptLayer* next = GamePromptLayer::createWithOne();
    next->init(0, "Second", "Title");
    driver_.step();
    // With a title the line begins with it, as in "Title: Second"; the first prompt was given an
    // empty one.
    EXPECT_THAT(take(), Contains(HasSubstr("[prompt] Title: Second (Button_3")));

    ASSERT_TRUE(XMessagebox::getInstance()->OpenMessagebox(7, "Dissolved", [](int) {}));
    driver_.step(2);
    EXPECT_THAT(take(), Contains(HasSubstr("[message box] Dissolved")));

    scenes_.witchScene(CCSceneList::SceneId_Game, false);
    driver_.step(2);
    // The new scene has the same name as the one told before, so it is not a change of name that
    // brings the line.
    EXPECT_THAT(take(), Contains("[scene] PackScene"));
}

// The picture in a PNG file: its size and how many pixels are not black.
struct Drawn {
    int width = 0;
    int height = 0;
    size_t lit = 0;
};

// A picture that cannot be decoded returns before the count with lit 0, so a missing or broken
// file fails the checks on lit.
Drawn readDrawn(const std::string& path) {
    Drawn d;
    std::vector<unsigned char> rgba;
    std::string error;
    if (!hostkit::decodePng(hostkit::Files::get().readAll(path), &d.width, &d.height, &rgba,
                            &error))
        return d;
    // Four bytes make a pixel. The fourth, alpha, is left out: 0,0,0,255 is black and adds 0,
    // while 0,0,1,255 adds 1.
    for (size_t i = 0; i < rgba.size(); i += 4)
        d.lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
    return d;
}

// The picture has the size of the design resolution, 1136 by 640. One frame is enough for the
// command to run, save and print its line. A path that cannot be written and a missing file name
// are told in different ways.
TEST_F(PlayTest, ShotSavesTheRunningSceneAsDrawn) {
    hostkit::Director::get().setDesignResolution(1136, 640, hostkit::ResolutionPolicy::ShowAll);
    hostkit::Node* layout = hostkit::LayoutLoader::load("test/ui_sample.json");
    ASSERT_NE(layout, nullptr);
    driver_.scene()->add(layout);
    const std::string file = driver_.folder().file("screen.png");
    reader_.addLine("shot " + file);
    driver_.step();
    EXPECT_THAT(take(), Contains("shot: " + file));
    const Drawn drawn = readDrawn(file);
    EXPECT_EQ(drawn.width, 1136);
    EXPECT_EQ(drawn.height, 640);
    EXPECT_GT(drawn.lit, 1000u) << "the layout's pictures are drawn";

    // A folder that does not exist: told, and the game goes on.
    reader_.run("shot " + driver_.folder().file("no/such/folder/x.png"));
    EXPECT_THAT(take(), Contains(HasSubstr("x.png not saved")));
    reader_.run("shot");
    EXPECT_THAT(take(), Contains(HasSubstr("not understood: shot")));
}

// The reporter's shown handler feeds the shot taker: it passes the names of what has opened to
// appeared(), and the picture follows after kSettleSeconds. The numbers in the file names run on,
// 0001 for the scene, 0002 for the prompt and 0003 for the next scene, with the kind of what
// opened behind them.
TEST_F(PlayTest, ShotsAreTakenAtSceneSwitchesAndOpenedDialogsOnceSettled) {
    hostkit::Director::get().setDesignResolution(1136, 640, hostkit::ResolutionPolicy::ShowAll);
    const std::string folder = driver_.folder().file("shots");
    play::ScreenReporter reporter([this](const std::string& l) { lines_.push_back(l); });
    play::ShotTaker shots(folder, [this](const std::string& l) { lines_.push_back(l); });
    // The handler refers to shots, so no frame may be stepped after shots is gone.
    reporter.setShownHandler([&shots](const std::vector<std::string>& w) { shots.appeared(w); });
    driver_.step();
    EXPECT_EQ(shots.taken(), 0u) << "the scene's picture waits for its opening to settle";
    // The extra 0.05 s puts the clock past the due moment instead of right on it.
    driver_.advance(play::ShotTaker::kSettleSeconds + 0.05);
    EXPECT_EQ(shots.taken(), 1u);
    EXPECT_THAT(take(), Contains("[shot] " + folder + "/0001-PackScene.png"));

    GamePromptLayer* prompt = GamePromptLayer::createWithTwo();
    ASSERT_NE(prompt, nullptr);
    prompt->init(1, db_.getText2("Question_3", "Text_China"), "");
    TipHelper::PopTipText("A toast", driver_.scene());
    driver_.advance(play::ShotTaker::kSettleSeconds + 0.05);
    EXPECT_EQ(shots.taken(), 2u) << "the prompt; the toast is no dialog";
    const std::string promptShot = folder + "/0002-GamePromptLayer.png";
    EXPECT_THAT(take(), Contains("[shot] " + promptShot));
    const Drawn drawn = readDrawn(promptShot);
    EXPECT_EQ(drawn.width, 1136);
    EXPECT_GT(drawn.lit, 10000u) << "the prompt's picture shows";
    driver_.advance(1);
    EXPECT_EQ(shots.taken(), 2u) << "nothing new, no picture";

    scenes_.witchScene(CCSceneList::SceneId_Game, false);
    driver_.advance(play::ShotTaker::kSettleSeconds + 0.05);
    EXPECT_EQ(shots.taken(), 3u);
    EXPECT_TRUE(hostkit::Files::get().exists(folder + "/0003-PackScene.png"));
}

// A new opening starts the settle time anew, and openings that overlap share one picture. With S
// for kSettleSeconds, the scene switches 0.2 s after the prompt opened. At S - 0.1 after the
// switch, S + 0.1 has passed since the prompt, so its picture would be out if it had a time of its
// own. Another 0.15 s makes S + 0.05 after the switch, and the one picture is there.
TEST_F(PlayTest, AShotWaitsForTheLastOpeningToSettle) {
    hostkit::Director::get().setDesignResolution(64, 48, hostkit::ResolutionPolicy::ShowAll);
    const std::string folder = driver_.folder().file("shots");
    play::ScreenReporter reporter([this](const std::string& l) { lines_.push_back(l); });
    play::ShotTaker shots(folder, [this](const std::string& l) { lines_.push_back(l); });
    reporter.setShownHandler([&shots](const std::vector<std::string>& w) { shots.appeared(w); });
    driver_.advance(play::ShotTaker::kSettleSeconds + 0.05);
    ASSERT_EQ(shots.taken(), 1u);

    // A prompt opens, and the scene switches before the prompt's picture is due.
    GamePromptLayer* prompt = GamePromptLayer::createWithTwo();
    ASSERT_NE(prompt, nullptr);
    prompt->init(1, db_.getText2("Question_3", "Text_China"), "");
    driver_.advance(0.2);
    scenes_.witchScene(CCSceneList::SceneId_Game, false);
    driver_.advance(play::ShotTaker::kSettleSeconds - 0.1);
    EXPECT_EQ(shots.taken(), 1u) << "the new scene is still opening";
    driver_.advance(0.15);
    EXPECT_EQ(shots.taken(), 2u) << "one picture, once the new scene settled";
    driver_.advance(1);
    EXPECT_EQ(shots.taken(), 2u);
}

TEST_F(PlayTest, ShotsIntoARelativeFolderLandBelowTheWorkingFolder) {
    hostkit::Director::get().setDesignResolution(64, 48, hostkit::ResolutionPolicy::ShowAll);
    // The player's folder, like "shot FILE": against the working folder, not the writable one.
    char work[] = "/tmp/thirteen-shots-XXXXXX";
    // mkdtemp writes the folder's name over the X's, so work must be an array that can be changed.
    ASSERT_NE(::mkdtemp(work), nullptr);
    // The working folder belongs to the whole process, so it is put back before the test ends;
    // later tests would otherwise run in a folder that has been deleted.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(work);
    {
        // Built after the change of folder, and gone before it is changed back. appeared() is
        // called by hand here, so no reporter is needed.
        play::ShotTaker shots("pictures", [this](const std::string& l) { lines_.push_back(l); });
        shots.appeared({"PackScene"});
        driver_.advance(play::ShotTaker::kSettleSeconds + 0.05);
        EXPECT_EQ(shots.taken(), 1u);
    }
    std::filesystem::current_path(previous);
    const std::string expected = std::string(work) + "/pictures/0001-PackScene.png";
    EXPECT_THAT(take(), Contains("[shot] " + expected));
    EXPECT_TRUE(std::filesystem::exists(expected));

    // A folder that cannot be made is told at once.
    const std::string blocked = std::string(work) + "/pictures/0001-PackScene.png/below";
    // The path goes through the PNG file just saved, and no folder can be made below a file. The
    // constructor prints the message; no frame is stepped.
    play::ShotTaker none(blocked, [this](const std::string& l) { lines_.push_back(l); });
    EXPECT_THAT(take(), Contains(HasSubstr("[shot] cannot make the folder " + blocked)));
    std::filesystem::remove_all(work);
}

} // namespace

namespace {

// The last colon parts host and port, so "::1:65535" gives host "::1". The port must be digits
// alone, from 1 to 65535: 0, 65536, a sign or a trailing letter are refused, as is an empty host
// or port.
TEST(PlayServersTest, HostAndPortAreChecked) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {{"127.0.0.1:9000", true, "127.0.0.1", 9000},
                 {"game.example:1", true, "game.example", 1},
                 {"::1:65535", true, "::1", 65535},
                 {"host", false, "", 0},
                 {":9000", false, "", 0},
                 {"host:", false, "", 0},
                 {"host:0", false, "", 0},
                 {"host:65536", false, "", 0},
                 {"host:-1", false, "", 0},
                 {"host:+80", false, "", 0},
                 {"host:80x", false, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(play::PlayServers::parseHostPort(c.text, host, port), c.ok);
        // On a refusal the outputs are not looked at, so a caller may not count on them.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

class PlayServersFixture : public ::testing::Test {
protected:
    // The script as the game reads it: the overlay first, then the pack.
    static std::string value(const std::string& file, bool writable, const std::string& group,
                             const std::string& key) {
        // Loaded anew at each call, so that changes made by the servers or the update are seen.
        // The texts in angle brackets tell a missing file and a missing group apart in a failed
        // check.
        LevelManage script;
        if (!script.loadScript2(file, writable))
            return "<missing>";
        Levels* levels = script.getLevels(group);
        return levels ? levels->getStrValue(key) : "<no group>";
    }

    hktest::FrameDriver driver_;
};

// Three copies of Server.ini matter: the pack's, the overlay's, which comes first in the search
// paths, and the stored one in the writable folder. start() writes the login port to the last two
// and leaves the stored version at 0.5. The update then brings the stored version to the served
// 1.0.0, with the port unchanged.
TEST_F(PlayServersFixture, TheGameIsPointedAtTheStandIns) {
    // An earlier update left a Server.ini with a stale login address in the writable folder.
    LevelManage stale;
    ASSERT_TRUE(stale.loadScript2("Server.ini", false));
    // Port 1 and version 0.5 differ from what is expected later, so a copy left untouched would
    // show.
    stale.getLevels("Logging")->changeStrValue("port", "1");
    stale.getLevels("Ver")->changeStrValue("Ver", "0.5");
    ASSERT_TRUE(stale.SaveToFile("Server.ini", true));

    const std::string overlay = driver_.folder().file("overlay");
    // Kept both to build the new list, overlay first, and to put the old one back at the end.
    const std::vector<std::string> pack = hostkit::Files::get().searchPaths();
    play::PlayServers servers;
    play::PlayOptions options;
    options.appId = "wxtest";
    std::string error;
    ASSERT_TRUE(servers.start(options, overlay, &error)) << error;
    ASSERT_NE(servers.servers(), nullptr);
    EXPECT_EQ(servers.loginPort(), servers.servers()->loginPort());
    EXPECT_EQ(servers.appSecret().size(), 32u);

    std::vector<std::string> paths = pack;
    paths.insert(paths.begin(), overlay);
    hostkit::Files::get().setSearchPaths(paths);
    EXPECT_EQ(value("Script/Config.txt", false, "Config", "Server"), servers.manifestUrl());
    EXPECT_EQ(value("Script/Config.txt", false, "Config", "Ver"), "1.0.0") << "the rest as packed";
    const std::string port = std::to_string(servers.loginPort());
    EXPECT_EQ(value("Server.ini", false, "Logging", "port"), port);
    EXPECT_EQ(value("Server.ini", false, "Logging", "Ipv4"), "127.0.0.1");
    EXPECT_EQ(value("Server.ini", true, "Logging", "port"), port) << "the stored copy follows";
    EXPECT_EQ(value("Server.ini", true, "Ver", "Ver"), "0.5") << "and keeps its version";

    // The update stand-in serves the pack's own version with the same login address.
    FileDonwCheck* check = FileDonwCheck::create();
    hostkit::RefPtr<FileDonwCheck> keep(check); // no scene: held here
    ASSERT_EQ(check->Init(servers.manifestUrl(), nullptr, nullptr), 1);
    std::vector<FileDonwCheck::DonwRet> results;
    check->CheckHttpFile([&](FileDonwCheck::DonwRet code) { results.push_back(code); });
    // The result comes by callback while frames are stepped, so the test steps until there is one.
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return !results.empty(); }));
    EXPECT_EQ(results[0], FileDonwCheck::RET_DONE);
    EXPECT_EQ(value("Server.ini", true, "Ver", "Ver"), "1.0.0") << "the stored version caught up";
    EXPECT_EQ(value("Server.ini", true, "Logging", "port"), port);
    hostkit::Files::get().setSearchPaths(pack);
}

TEST_F(PlayServersFixture, AnotherLoginServerStartsNoStandInLoginServer) {
    play::PlayServers servers;
    play::PlayOptions options;
    options.loginServer = "login.example:7000";
    std::string error;
    ASSERT_TRUE(servers.start(options, driver_.folder().file("overlay"), &error)) << error;
    EXPECT_EQ(servers.servers(), nullptr);
    EXPECT_EQ(servers.loginHost(), "login.example");
    EXPECT_EQ(servers.loginPort(), 7000);
    EXPECT_NE(servers.openApi(), nullptr);
    options.loginServer = "nonsense";
    EXPECT_FALSE(servers.start(options, driver_.folder().file("overlay"), &error));
    EXPECT_THAT(error, HasSubstr("HOST:PORT"));
}

} // namespace
