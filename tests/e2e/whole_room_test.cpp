// The shipped launcher script resources/play/whole-room.txt played through the frame driver on
// the manual clock, against the launcher's own stand-in servers (bots at human speed, seed 1):
// the login, a four-seat room with three bots, every round arranged with the hint buttons
// through the showdown and the round result, the final result and its picture, the hall. Each
// screen is read as it appears.

#include "CConfig/CCConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommandReader.h"
#include "CommonUIFile/GameLayer.h"
#include "CommonUIFile/ReconnectLoading.h"
#include "DBConfig/DBConfig.h"
#include "GameApplication.h"
#include "GameTable/GPoker/CardListBoard.h"
#include "GameTable/GPoker/CardUI.h"
#include "GameTable/GPoker/CompareUI.h"
#include "GameTable/GPoker/GPokerResultUI.h"
#include "GameTable/GPoker/GameResult.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "Interface/RoomLogic.h"
#include "PlayServers.h"
#include "Scene/GameScene.h"
#include "Scene/HallLayer.h"
#include "SceneWalk.h"
#include "ScreenReporter.h"
#include "ServerFixture.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Application.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Texts.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"
#include "table/TableScreenView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

const char* const kScript = HK_SOURCE_DIR "/resources/play/whole-room.txt";
constexpr int kRounds = 10;

// The first visible node of that class below node, depth-first.
template <class T>
T* visible(hostkit::Node* node) {
    for (hostkit::Node* child : node ? node->children() : std::vector<hostkit::Node*>()) {
        if (!child->isVisible())
            continue;
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = visible<T>(child))
            return found;
    }
    return nullptr;
}

class WholeRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "shot build/whole-room.png" lands below the working folder, as from the repository.
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        cwd_ = here;
        fs::create_directories(driver_.folder().file("build"));
        ASSERT_EQ(chdir(driver_.folder().path().c_str()), 0);
        // The room logic goes with this test's configuration, and with it the table factory
        // the registrar bound when the program was loaded.
        RoomLogic::getSingletonPtr()->BindGame("GPoker", &ObjGPoker::createTable);
        pack_ = hostkit::Files::get().searchPaths();
        std::string error;
        ASSERT_TRUE(servers_.start({}, driver_.folder().file("play-res"), &error)) << error;
        Lines paths = pack_;
        paths.insert(paths.begin(), driver_.folder().file("play-res"));
        hostkit::Files::get().setSearchPaths(paths);
    }
    void TearDown() override {
        hostkit::Application::destroyInstance();
        hostkit::Files::get().setSearchPaths(pack_);
        servers_.stop();
        RoomLogic::getSingletonPtr()->clearMode();
        EXPECT_EQ(chdir(cwd_.c_str()), 0);
    }

    void launch() { e2etest::launchGame(driver_); }
    // Frames of the frame length, each after waiting briefly for what the network posts, so
    // both the manual clock (the script's waits, the bots' delays) and the servers' answers move
    // on; the screen is read after each. A real-time bound only a fault reaches.
    bool framesUntil(const std::function<bool()>& done, int seconds = 120) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            hostkit::waitForPosted(std::chrono::milliseconds(2));
            driver_.step();
            look();
        }
        return true;
    }

    GameScene* game() const { return dynamic_cast<GameScene*>(driver_.scene()); }
    GPoker::GameTableUI* table() const { return e2etest::tableOn(driver_.scene()); }
    bool inHall() const {
        return game() != nullptr && game()->getHallLayer() != nullptr && table() == nullptr;
    }
    static std::string textOf(hostkit::Node* under, const std::string& name) {
        auto* text = dynamic_cast<hostkit::Widget*>(under ? under->findByName(name) : nullptr);
        return text ? play::textOf(text) : "<none>";
    }

    // What the player sees now, the topmost screen first; a new one is written to screens_,
    // with what it shows.
    void look() {
        hostkit::Scene* scene = driver_.scene();
        std::string now;
        if (scene == nullptr) {
            now = "none";
        } else if (scene->childByName(ReconnectLoading::kName) != nullptr) {
            now = "reconnecting";
        } else if (auto* final = dynamic_cast<GPoker::GPokerResultUI*>(
                       scene->childByName(GPoker::GPokerResultUI::kName))) {
            now = "final";
            hostkit::Node* rows = final->findByName("ImagePanel");
            for (const char* row : {"wanjia1", "wanjia2", "wanjia3", "wanjia4"})
                now += " " + textOf(rows ? rows->findByName(row) : nullptr, "name");
        } else if (auto* result = visible<GPoker::GameResult>(scene)) {
            now = "round result " + textOf(result, "shuzi");
        } else if (visible<GPoker::CompareUI>(scene) != nullptr) {
            now = "showdown";
        } else if (auto* cards = visible<GPoker::CardUI>(scene)) {
            // Counted once the whole hand is in the fan.
            now = cards->getCardList() != nullptr && !cards->getCardList()->isDealing() &&
                          cards->getHand().size() == 13
                      ? "arrangement"
                      : "dealing";
            if (now == "arrangement" && last_ != "arrangement")
                seatsAtDeal_.push_back(tabletest::seatLines(*table()));
        } else if (table() != nullptr) {
            now = "table";
            const std::string room = textOf(game()->getGameLayer(), "hao");
            if (room_.empty() && room != "<none>")
                room_ = room;
        } else if (inHall()) {
            now = "hall";
        } else {
            now = play::kindOf(scene);
        }
        // Between the final result's leave and the server's answer the table still shows under
        // it for as many frames as the answer takes: only the hall counts after the final.
        const bool leaving =
            !screens_.empty() && screens_.back().rfind("final", 0) == 0 && now != "hall";
        if (now != last_ && now != "dealing" && !leaving) {
            screens_.push_back(now);
            if (onScreen_)
                onScreen_(now);
        }
        last_ = now;
    }
    // The shipped script from the launch until it is done.
    void playScript() {
        ASSERT_TRUE(hands_.addScript(kScript)) << kScript;
        launch();
        ASSERT_TRUE(framesUntil([&] { return hands_.idle(); }, 600))
            << ::testing::PrintToString(lines_) << ::testing::PrintToString(screens_);
        driver_.step();
    }
    // Every command found its widget and took the touch; no wait ran out.
    void expectEveryCommandTaken() const {
        for (const std::string& line : lines_) {
            EXPECT_THAT(line, ::testing::Not(::testing::StartsWith("tap:"))) << line;
            EXPECT_THAT(line, ::testing::Not(::testing::StartsWith("wait-for:"))) << line;
            EXPECT_THAT(line, ::testing::Not(::testing::StartsWith("not understood"))) << line;
        }
    }
    size_t gameServersReceived(int messageId) const {
        localserver::LocalServers& local = *servers_.servers();
        size_t count = 0;
        for (int i = 0; i < local.gameServerCount(); ++i)
            count += local.receivedCount(i, messageId);
        return count;
    }
    // The final result's picture: a PNG of the design size that shows something.
    void expectPicture() const {
        const hostkit::Data bytes =
            hostkit::Files::get().readAll(driver_.folder().file("build/whole-room.png"));
        ASSERT_FALSE(bytes.isNull());
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba;
        std::string error;
        ASSERT_TRUE(hostkit::decodePng(bytes, &width, &height, &rgba, &error)) << error;
        EXPECT_EQ(width, 1136);
        EXPECT_EQ(height, 640);
        size_t lit = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0;
        EXPECT_GT(lit, rgba.size() / 40) << "more than a tenth of the picture drawn";
    }
    void dumpOnFailure() const {
        if (!HasFailure())
            return;
        for (const std::string& line : lines_)
            std::printf("%s\n", line.c_str());
        for (const std::string& screen : screens_)
            std::printf("screen: %s\n", screen.c_str());
    }

    hktest::ServiceScope services_;
    hktest::FrameDriver driver_;
    CCConfig config_;
    DBConfig db_;
    cPlayer player_;
    Lines pack_;
    std::string cwd_;
    play::PlayServers servers_;
    Lines lines_;
    Lines screens_;
    std::string last_;
    std::string room_; // the room number on the table panel
    std::vector<Lines> seatsAtDeal_;
    std::function<void(const std::string&)> onScreen_;
    play::ScreenReporter eyes_{[this](const std::string& l) { lines_.push_back(l); }};
    play::CommandReader hands_{[this](const std::string& l) { lines_.push_back(l); }};
};

const std::string kFinal = "final Local ... Bot4 Bot2 Bot3";

std::string roundResult(int round) {
    return "round result \xE7\xAC\xAC" + std::to_string(round) + "\xE5\xB1\x80"; // 第N局
}

TEST_F(WholeRoomTest, TheShippedScriptPlaysAWholeRoomToTheFinalResultAndBackToTheHall) {
    playScript();
    expectEveryCommandTaken();
    EXPECT_THAT(lines_, ::testing::Contains("[scene] LoginScene"));
    EXPECT_THAT(lines_, ::testing::Contains("[scene] GameScene"));
    // What the launcher prints of the table's screens as they open.
    for (const char* kind : {"CardUI", "CompareUI", "GameResult", "GPokerResultUI"})
        EXPECT_THAT(lines_, ::testing::Contains(std::string("[screen] ") + kind));

    // The screens in order: the hall, the table, each round's arrangement (the table while the
    // bots arrange), showdown and result, the final result with the four players, the hall.
    Lines expected = {"LoginScene", "hall", "table"};
    for (int round = 1; round <= kRounds; ++round) {
        expected.push_back("arrangement");
        expected.push_back("table");
        expected.push_back("showdown");
        expected.push_back(roundResult(round));
        if (round < kRounds)
            expected.push_back("table");
    }
    expected.push_back(kFinal);
    expected.push_back("hall");
    auto joined = [](const Lines& lines) {
        std::string out;
        for (const std::string& line : lines)
            out += line + "\n";
        return out;
    };
    EXPECT_EQ(joined(screens_), joined(expected));

    // The table panel shows the four-seat room the stand-in opened; four seats filled at every
    // deal: the player and the three bots.
    EXPECT_EQ(room_.size(), 6u);
    EXPECT_EQ(room_.substr(0, 1), "3") << "a four-seat room: " << room_;
    ASSERT_EQ(seatsAtDeal_.size(), static_cast<size_t>(kRounds));
    for (const Lines& seats : seatsAtDeal_) {
        ASSERT_EQ(seats.size(), 4u);
        EXPECT_THAT(seats[0], HasSubstr("Local ..."));
        for (size_t view = 1; view < seats.size(); ++view)
            EXPECT_THAT(seats[view], HasSubstr("Bot"));
    }

    // Every round's arrangement went out once and was taken: no refusal answered it.
    EXPECT_EQ(gameServersReceived(MSG_ARRANGE), static_cast<size_t>(kRounds));
    expectPicture();
    EXPECT_TRUE(inHall());
    dumpOnFailure();
}

// The game server drops the player instead of sending the third round's deal: the client goes
// the road back (the hall under the reconnect overlay, the login again, the room rejoined, its
// own deal asked again) to the running round, and the same script plays on to the end.
TEST_F(WholeRoomTest, TheLinkDroppedInARoundLeadsBackToItAndTheScriptPlaysOn) {
    onScreen_ = [this](const std::string& screen) {
        if (screen != roundResult(2))
            return;
        localserver::Hook drop;
        drop.action = localserver::HookAction::Close;
        drop.uses = 1;
        for (int i = 0; i < servers_.servers()->gameServerCount(); ++i)
            servers_.servers()->setSendHook(i, MSG_DEAL, drop);
    };
    playScript();
    expectEveryCommandTaken();

    // In order: the second round's result, the way back, the third round's arrangement, its
    // result, the rest of the room.
    const Lines steps = {roundResult(2),       "reconnecting", "arrangement", roundResult(3),
                         roundResult(kRounds), kFinal,         "hall"};
    auto at = screens_.begin();
    for (const std::string& step : steps) {
        at = std::find(at, screens_.end(), step);
        EXPECT_NE(at, screens_.end()) << step << " after the step before";
    }
    EXPECT_EQ(std::count(screens_.begin(), screens_.end(), "arrangement"), kRounds)
        << "each round arranged once, the third one after the return";
    EXPECT_EQ(gameServersReceived(MSG_LOGIN), 2u) << "logged in again";
    EXPECT_EQ(gameServersReceived(MSG_RESEND_CARDS), 1u) << "the own deal asked again";
    EXPECT_EQ(gameServersReceived(MSG_ARRANGE), static_cast<size_t>(kRounds));
    expectPicture();
    EXPECT_TRUE(inHall());
    dumpOnFailure();
}

} // namespace
