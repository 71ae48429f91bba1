// One whole round, headless, on the manual clock, against the stand-in game server on loopback:
// from the ready request through the deal, the own arrangement, the showdown (rows, shots) to
// the round result panel, at a four-seat table with three bots. The server runs in a child
// process, so the two sides' CPU times are read apart:
//   client_ms  CPU of this process (main thread, link threads) per round;
//   server_ms  CPU of the server process (its reader, accept and timer threads) per round;
//   frames     manual-clock frames of 1/60 s the round took.
// Waiting for an answer sleeps in short slices, which costs no CPU on either side.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/Base/VXScene.h"
#include "GameTable/GPoker/CompareUI.h"
#include "GameTable/GPoker/GameResult.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/GameTableUICallback.h"
#include "Interface/RoomEventMessage.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "localserver/LocalServers.h"
#include "localserver/Rules.h"
#include "playerdb/cPlayer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
// The showdown is driven by steps of this length on the manual clock, so the pace of real time has
// no part in it.
constexpr hostkit::Micros kFrame = hostkit::kMicrosPerSecond / 60;

// Adds user and system time over all threads of this process; RUSAGE_SELF leaves the forked server
// out. The total runs from process start, so callers subtract two readings. For 1 s and 250,000 us
// the sum is 1000 + 250 = 1250 ms.
double ownCpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

// utime + stime of a process, all its threads.
double processCpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the program name in parentheses, which may itself hold spaces or a ')'.
    // Cutting after the last ')' makes the space-separated count below reliable. An unreadable
    // stat file leaves the text empty, and the result is then 0.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Skips the ')' and the space after it, so the stream starts at field 3.
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    // Fields 3 to 13, then utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        fields >> skip;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    // The kernel counts in clock ticks: at 100 ticks per second, 25 ticks become 250 ms and one
    // step is 10 ms. A single round's difference is therefore coarse, and only the average over
    // many rounds says much.
    return (user + system) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The server process: the stand-ins with bots that act at once, until the pipe closes.
[[noreturn]] void serve(int portOut, int stopIn) {
    localserver::ServerOptions options;
    options.gameServers = 1;
    options.autoBots = true;
    options.botDelay = 0;
    localserver::LocalServers servers(options);
    std::string error;
    if (!servers.start(&error)) {
        std::fprintf(stderr, "round_bench: the stand-in servers did not start: %s\n",
                     error.c_str());
        // _exit skips the static destructors and stdio buffers that this child inherited from the
        // parent through fork.
        _exit(1);
    }
    localserver::AccountInfo ann;
    ann.account = "ann";
    ann.password = "pw-ann";
    ann.nickname = "Nick-ann";
    ann.cards = 100;
    ann.gold = 5000;
    // The account has to exist before the port is written, because the parent goes on to connect
    // as soon as it has read the port.
    servers.addAccount(ann);
    const uint16_t port = servers.gamePort(0);
    // These bytes are also the ready signal: the parent blocks in its read until they arrive.
    if (write(portOut, &port, sizeof port) != sizeof port)
        _exit(1);
    char byte;
    // Blocks until the parent closes its end of the pipe or dies, when read returns 0. Bytes that
    // arrive are ignored. It relies on the child having closed its own copy of the write end,
    // otherwise end of file would never come.
    while (read(stopIn, &byte, 1) > 0) {
    }
    servers.stop();
    _exit(0);
}

class BenchScene : public VX::VXScene {
public:
    bool Start() override {
        // Runs before the base Start, so the dialog root is already this scene while the base
        // class sets up. The singleton pointer is used unchecked, so a DBConfig must exist before
        // a scene starts; World keeps one as a member.
        Singleton<DBConfig>::mSingleton->setDialogRoot(this);
        return VX::VXScene::Start();
    }
};

// The table screen's part in a round: the showdown on ShowGameResult, gone at the next ready.
class BenchTable : public GPoker::GameTableUICallback {
public:
    // Null until World has built the controller, which in turn holds a pointer to this table. It
    // must be set before a result can arrive, since the showdown is created from it.
    GPoker::GameTableLogic* logic = nullptr;
    // Set by the deal and cleared by playRound before each ready message; playRound polls it to
    // learn that the hand is there.
    bool dealt = false;
    // Also serves as the signal that the result has arrived: playRound waits until it is
    // non-empty.
    hostkit::RefPtr<GPoker::CompareUI> showdown;

    void addUser(int, std::string, std::string, std::string, int, bool, bool, std::string,
                 std::string, GPoker::eUserState) override {}
    void removeUser(int) override {}
    void setUserOutLine(int) override {}
    void setUserName(int, const std::string&) override {}
    void setUserMoney(int, int) override {}
    void clearUsersMoney() override {}
    void showUserReady(int, bool) override {}
    void UserChart(int, int, int) override {}
    void UserChat(int, std::string, std::string) override {}
    bool ShowInvitation(bool) override { return true; }
    void ShowHandCardList(MY_DEAL*, bool) override { dealt = true; }
    void ShowGameResult(int round, std::unordered_map<std::string, MY_DEAL>* hands, def* record,
                        bool) override {
        // Takes charge of the record at once, so the early return below frees it. The hands map is
        // only passed on.
        std::unique_ptr<def> scores(record);
        hostkit::Scene* scene = hostkit::Director::get().runningScene();
        GPoker::CompareUI* ui = GPoker::CompareUI::create(logic);
        // Leaving here keeps showdown empty, so the waiting playRound runs into its time limit and
        // reports a failed round.
        if (ui == nullptr || scene == nullptr)
            return;
        scene->add(ui, GPoker::CompareUI::kZOrder);
        showdown = ui;
        // One place per seat on the 1136 x 640 design area: two on the vertical middle line x =
        // 568, 100 from either edge (640 - 540 = 100), and two on the horizontal middle line y =
        // 320, 136 from either edge (1136 - 1000 = 136).
        hostkit::Point places[4] = {{568, 100}, {1000, 320}, {568, 540}, {136, 320}};
        // Both calls below get the same raw pointer, and from here on this method no longer frees
        // it.
        def* kept = scores.release();
        ui->SetCompLv(kept);
        ui->SetGameResult(round, hands, kept, places);
    }
    void OperatorCardSuccess(int) override {}
    void OperatorCardSuccess(int, int) override {}
    void OperatorCardFailed(int) override {}
    void exitRoom() override {}
    void voteToExitRoom() override {}
    void resetToReady(int) override {}
    void setRoomNum(int) override {}
    bool getSelfReady() override { return false; }
    void setSelfReady(bool) override {}
    void setIsInGame(bool) override {}
    bool getIsInGame() override { return false; }
    void showReadyButton(bool) override {}
    bool getIsOnCompare() override { return showdown && showdown->getOnCompare(); }
    void setIsContinue() override {}
    void closeReadyBtn() override {}
    void showUseCard(int, int) override {}
    void startScheduleAgreeClientClose() override {}
    void closeScheduleAgreeClientClose() override {}
};

// Catches the answer to the room request. World's constructor polls number, and a non-empty value
// means that the room exists, so the object has to stay alive for that whole wait.
class CreateDialog : public RoomEventMessage {
public:
    int InGameRoom(Levels* room) override {
        number = room->getStrValue("roomNumber");
        // Seats the player under the nickname that the server's account and World's setPid also
        // use; the three strings have to agree.
        Singleton<cPlayer>::mSingleton->insertMySeatNum(number, number, "Nick-ann",
                                                        room->getIntValue("SeatNum"), 0);
        return 1;
    }
    std::string number;
};

// Owns the server process and the whole client side of one game. The constructor goes as far as a
// created room with its controller loaded; playRound can then be called again and again in that
// room, and the destructor takes both sides down.
class World {
public:
    World() {
        // The first pipe carries the port from child to parent. The second never carries data: its
        // closing tells the child to stop.
        int ports[2], stop[2];
        if (pipe(ports) != 0 || pipe(stop) != 0)
            std::exit(1);
        // Before any thread of this process exists.
        server_ = fork();
        // The child never leaves this branch, because serve does not return. Closing stop[1] here
        // is essential: with a write end of its own still open, the child would wait for ever for
        // the end of file.
        if (server_ == 0) {
            close(ports[0]);
            close(stop[1]);
            serve(ports[1], stop[0]);
        }
        // With the parent's copy of the write end closed, a child that exits before sending its
        // port makes the read below return 0 instead of hanging.
        close(ports[1]);
        close(stop[0]);
        stopOut_ = stop[1];
        if (read(ports[0], &port_, sizeof port_) != sizeof port_) {
            std::fprintf(stderr, "round_bench: no server port\n");
            std::exit(1);
        }
        close(ports[0]);

        hostkit::markMainThread();
        hostkit::Clock::get().useManual();
        char pattern[] = "/tmp/round_bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        root_ = made != nullptr ? made : "/tmp";
        const fs::path res(HK_RES_DIR);
        hostkit::Files& files = hostkit::Files::get();
        files.setResourceRoot(res.parent_path().string());
        files.setSearchPaths({res.string()});
        files.setWritablePath(root_);
        hostkit::Settings::get().reload();
        hostkit::Director& director = hostkit::Director::get();
        hostkit::View view;
        view.name = "bench";
        view.frameSize = hostkit::Size(1136, 640);
        director.setView(view);
        // The design size equals the frame size, so ShowAll has nothing to scale or to letterbox.
        director.setDesignResolution(1136, 640, hostkit::ResolutionPolicy::ShowAll);

        if (!db_.LoadAutoSpript("Script/DBConfigAuto.txt") ||
            !db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt")) {
            std::fprintf(stderr, "round_bench: the sample pack's scripts did not load\n");
            std::exit(1);
        }
        // Both scene ids lead to the bare scene, so neither the real game screen nor the login
        // screen adds to the measured CPU time.
        scenes_.setSceneMaker(CCSceneList::SceneId_Game,
                              [] { return hostkit::create<BenchScene>(); });
        scenes_.setSceneMaker(CCSceneList::SceneId_Login,
                              [] { return hostkit::create<BenchScene>(); });
        scenes_.witchScene(CCSceneList::SceneId_Game, false);
        // Gives the director a frame in which to carry out the scene change; ShowGameResult later
        // needs a running scene to add the showdown to.
        frame();
        RoomLogic& logic = *RoomLogic::getSingletonPtr();
        logic.initHallMessage();
        // Account and password must match those that serve registered.
        player_.setAccount("ann");
        player_.setPid("Nick-ann");
        player_.setPassword("pw-ann");
        player_.setHeadUrl("http://127.0.0.1/ann.png");
        config_.setPingSuspended(true);

        CreateDialog created;
        logic.setCurSelMode(4);
        logic.setGameMode(4);
        // The 25 iterations registered at the end of the file have to stay within this number,
        // since they all play in one room.
        logic.SetGameBoard(30);
        logic.setSelect(0);
        logic.setIsHorse(0);
        auto* server = new Levels();
        server->insert("IPv4", "127.0.0.1");
        server->insert("PORT", port_);
        config_.setRequestedClose(true);
        if (config_.CilentOL("127.0.0.1", port_) == nullptr) {
            std::fprintf(stderr, "round_bench: cannot reach the game server\n");
            std::exit(1);
        }
        config_.setCurrentGameSrv(server);
        logic.InGameSrv();
        // The answer comes in while waitFor runs frames; the lambda reads the local object by
        // reference.
        if (!waitFor([&] { return !created.number.empty(); })) {
            std::fprintf(stderr, "round_bench: no room was made\n");
            std::exit(1);
        }
        index_.SaveIndex("ann", "4", created.number, false, "NULL", 1, "NULL", "GameIndexData.db");
        controller_ = std::make_unique<GPoker::GameTableLogic>(&table_, 4);
        // Table and controller point at each other. This link is closed before loadUser, so a
        // callback made from there finds its controller.
        table_.logic = controller_.get();
        controller_->loadUser(false);
    }
    ~World() {
        // The showdown was created from the controller, so this reference goes first; the
        // controller goes next, while the table it points at still exists.
        table_.showdown.reset();
        controller_.reset();
        config_.clear();
        // Closing the pipe ends the child's read loop. It must come before waitpid, which would
        // otherwise wait for a child that is itself waiting. The waitpid then reaps the child.
        close(stopOut_);
        waitpid(server_, nullptr, 0);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    pid_t serverPid() const { return server_; }

    // Frames without time until pred holds; false after 20 s of real time.
    bool waitFor(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Calls the director directly instead of World::frame, so the manual clock stands
            // still and frames_ does not grow. However many passes an answer takes, the frames
            // counter is unaffected.
            hostkit::Director::get().frame();
            // Asks again so that no sleep follows the frame that brought the answer. The predicate
            // can run twice in one pass and should therefore have no side effects.
            if (!pred())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    void frame() {
        // Time moves first, so the frame already sees the new time.
        hostkit::Clock::get().advance(kFrame);
        hostkit::Director::get().frame();
        ++frames_;
    }

    // Ready to round result; false when the round did not come to its result.
    bool playRound() {
        // Removes the last round's showdown from the scene and drops the reference. Both matter: a
        // leftover reference would end the second wait below at once, and the old result panel
        // would pass for the new one.
        if (table_.showdown) {
            table_.showdown->removeFromParent();
            table_.showdown.reset();
        }
        // Cleared before the message goes out; a true left from the last round would end the wait
        // immediately.
        table_.dealt = false;
        if (config_.Sends(MSG_READY, "ann") == 0 || !waitFor([&] { return table_.dealt; }))
            return false;
        std::vector<localserver::Card> hand;
        for (const POKEREX& c : controller_->ownHand())
            hand.push_back(localserver::Card{c.point, c.suit});
        // The slices below read indexes 0 to 12, so only a full hand of 3 + 5 + 5 cards may go on.
        if (hand.size() != 13)
            return false;
        // Uses the arranging function of the server's bots. The result is one flat list: front row
        // at 0 to 2, middle at 3 to 7, back at 8 to 12.
        const std::vector<localserver::Card> rows = localserver::botArrangement(hand, 0);
        auto cards = [&](size_t first, size_t count) {
            std::vector<POKER> out;
            // Mind the order: POKER takes the suit first, while the Card above is filled with the
            // point first.
            for (size_t i = first; i < first + count; ++i)
                out.push_back(
                    POKER(static_cast<int8_t>(rows[i].suit), static_cast<int8_t>(rows[i].point)));
            return out;
        };
        controller_->SendOpenCards(cards(0, 3), cards(3, 5), cards(8, 5), 0);
        if (!waitFor([&] { return static_cast<bool>(table_.showdown); }))
            return false;
        // The showdown plays on the manual clock: at most 9 s of rows and 12 shots of 2 s.
        for (int i = 0; i < 60 * 40; ++i) {
            if (table_.showdown->childByName(GPoker::GameResult::kName) != nullptr)
                return true;
            frame();
        }
        return false;
    }
    long frames() const { return frames_; }

private:
    pid_t server_ = -1;
    // Write end of the stop pipe; the server runs for as long as it stays open.
    int stopOut_ = -1;
    uint16_t port_ = 0;
    std::string root_;
    // The members from here on are constructed before the constructor's body runs, and so before
    // the fork. None of their constructors may start a thread.
    CCSceneList scenes_;
    CCConfig config_;
    cPlayer player_;
    DBConfig db_;
    cIndexManger index_;
    BenchTable table_;
    // Declared after the table it points at, so it would be destroyed first even without the
    // explicit reset.
    std::unique_ptr<GPoker::GameTableLogic> controller_;
    long frames_ = 0;
};

void BM_RoundDealToResult(benchmark::State& state) {
    // One room serves all iterations, and its set-up lies outside the timed loop.
    World world;
    double client = 0, server = 0;
    long rounds = 0;
    // The set-up has already run a counted frame, so the average starts from this value instead of
    // zero.
    const long framesBefore = world.frames();
    for (auto _ : state) {
        const double c0 = ownCpuMs();
        const double s0 = processCpuMs(world.serverPid());
        // A failed round adds nothing to the sums, and no further round is tried.
        if (!world.playRound()) {
            state.SkipWithError("the round did not reach its result");
            break;
        }
        client += ownCpuMs() - c0;
        server += processCpuMs(world.serverPid()) - s0;
        ++rounds;
    }
    // Without a finished round there is nothing to average, and the divisions would be by zero.
    if (rounds > 0) {
        state.counters["client_ms"] = client / static_cast<double>(rounds);
        state.counters["server_ms"] = server / static_cast<double>(rounds);
        state.counters["frames"] =
            static_cast<double>(world.frames() - framesBefore) / static_cast<double>(rounds);
    }
}
// A room holds 30 rounds.
BENCHMARK(BM_RoundDealToResult)->Iterations(25)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
