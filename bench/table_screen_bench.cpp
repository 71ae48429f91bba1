// The real table screen (GPoker::GameTableUI from "Game01.csb" of the built sample pack) with
// four seats filled and a whole deal of 13 cards in the arrangement screen's fan, as a player
// sees it while arranging; no server, the seat table set as the room answer leaves it.
//   BM_TableScreenFrame    one director frame of it: nothing asks for a picture;
//   BM_DrawTableScreen     one picture of the running scene into a 1280 x 720 buffer (the
//                          1136 x 640 design scaled up); TABLE_BENCH_PICTURE=FILE saves the last
//                          one as a PNG to look at.
// draw_bench measures the same on a scene built of plain hostkit nodes.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "DBConfig/DBConfig.h"
#include "GameTable/GPoker/CardListBoard.h"
#include "GameTable/GPoker/CardUI.h"
#include "GameTable/GPoker/GameTableUI.h"
#include "GameTable/GPoker/MY_DEAL.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/net/Transfers.h"
#include "hostkit/render/Renderer.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace hostkit;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kDesignWidth = 1136;
constexpr int kDesignHeight = 640;

// Four players of room 301234: the player at logical seat 0, owner, and three others.
const char* const kSeats =
    "[ann=SeatNum,0,NickName,Ann,head,0,Master,true,Online,1,TRPToNow,12,StartType,0,"
    "UserID,71,strIPAddr,10.0.0.1]"
    "[bob=SeatNum,1,NickName,Bob,head,0,Master,false,Online,1,TRPToNow,-4,StartType,0,"
    "UserID,72,strIPAddr,10.0.0.2]"
    "[cy=SeatNum,2,NickName,Cy,head,0,Master,false,Online,1,TRPToNow,-3,StartType,0,"
    "UserID,73,strIPAddr,10.0.0.3]"
    "[dee=SeatNum,3,NickName,Dee,head,0,Master,false,Online,1,TRPToNow,-5,StartType,0,"
    "UserID,74,strIPAddr,10.0.0.4]";

// Suit 1-4 (diamonds, clubs, hearts, spades), point 2-14: a hand of every suit, as dealt.
const int kHand[13][2] = {{4, 14}, {4, 13}, {4, 12}, {4, 11}, {4, 10}, {3, 9}, {1, 9},
                          {2, 5},  {3, 5},  {3, 4},  {2, 3},  {2, 2},  {1, 7}};

class TableScreen {
public:
    TableScreen() {
        markMainThread();
        Clock::get().useManual();
        char pattern[] = "/tmp/table_bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir_ = made != nullptr ? made : "/tmp";
        const std::filesystem::path res(HK_RES_DIR);
        Files::get().setResourceRoot(res.parent_path().string());
        Files::get().setSearchPaths({res.string()});
        Files::get().setWritablePath(dir_ + "/");
        Settings::get().reload();
        Director& director = Director::get();
        director.setView(View{"bench", Size(kWidth, kHeight), 1});
        director.setDesignResolution(kDesignWidth, kDesignHeight, ResolutionPolicy::ShowAll);
        director.runFirstScene(create<Scene>());
        director.frame();

        if (!db_.LoadAutoSpript("Script/DBConfigAuto.txt") ||
            !db_.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"))
            std::fprintf(stderr, "table_screen_bench: the pack's scripts did not load\n");
        player_.setAccount("ann");
        player_.setRoomNumber("301234");
        player_.setRoomText("301234");
        player_.setRoundALL(10);
        auto* server = new Levels();
        server->insert("GameRoom", "301234");
        server->insert("GameType", "G13_Corvell_2");
        config_.setCurrentGameSrv(server);
        RoomLogic::getSingletonPtr()->setGameMode(4);
        auto* table = new LevelManage();
        if (!table->setBuffer(kSeats, true, BUFFER_TEXT) ||
            !player_.makeSeats()->insertPlayer(table))
            std::fprintf(stderr, "table_screen_bench: the seat table did not load\n");

        screen_ = dynamic_cast<GPoker::GameTableUI*>(ObjGPoker::createTable());
        if (screen_ == nullptr) {
            std::fprintf(stderr, "table_screen_bench: no table screen\n");
            std::exit(1);
        }
        director.runningScene()->add(screen_);
        frame();
        MY_DEAL deal;
        deal.seat = 0;
        for (const auto& card : kHand)
            deal.cards.push_back(POKER(static_cast<int8_t>(card[0]), static_cast<int8_t>(card[1])));
        screen_->ShowHandCardList(&deal, false);
        // The cards come one every 0.1 s; then the fan is whole and still.
        for (int i = 0; i < 4 * 60; ++i)
            frame();
        GPoker::CardUI* cards = screen_->getArrangement();
        if (cards == nullptr || cards->getCardList() == nullptr ||
            cards->getCardList()->isDealing() || cards->getHand().size() != 13) {
            std::fprintf(stderr, "table_screen_bench: the deal is not in the fan\n");
            std::exit(1);
        }
    }
    ~TableScreen() { Transfers::get().shutdown(); }

    void frame() {
        Clock::get().advance(kMicrosPerSecond / 60);
        Director::get().frame();
    }

private:
    std::string dir_;
    CCConfig config_;
    DBConfig db_;
    cPlayer player_;
    GPoker::GameTableUI* screen_ = nullptr;
};

TableScreen& screen() {
    static TableScreen* s = new TableScreen;
    return *s;
}

void BM_TableScreenFrame(benchmark::State& state) {
    TableScreen& s = screen();
    for (auto _ : state)
        s.frame();
}
BENCHMARK(BM_TableScreenFrame);

void BM_DrawTableScreen(benchmark::State& state) {
    TableScreen& s = screen();
    s.frame();
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    Affine toPixels;
    toPixels.a = static_cast<float>(kWidth) / kDesignWidth;
    toPixels.d = static_cast<float>(kHeight) / kDesignHeight;
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), 0);
        Renderer::draw(Director::get().runningScene(), pixels.data(), kWidth, kHeight, toPixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    if (const char* keep = std::getenv("TABLE_BENCH_PICTURE")) {
        std::string error;
        std::vector<unsigned char> png = encodePng(kWidth, kHeight, pixels.data(), &error);
        Files::get().writeWhole(keep, png.data(), png.size());
    }
    state.counters["pixels"] = static_cast<double>(kWidth) * kHeight;
}
BENCHMARK(BM_DrawTableScreen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
