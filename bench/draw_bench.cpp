// Drawing a table-like scene at 1280 x 720, built from hostkit nodes: a background picture, four
// seats (panel, avatar, name, score, ready mark), 13 cards from a sprite sheet in a fan, a timer
// bar and two buttons.
//   BM_FrameNoPicture  one director frame with the scene running and cards moving: nothing asks
//                      for a picture, so this is the frame loop's own cost;
//   BM_DrawTable       one picture of the running scene (the same tree) into a 1280 x 720 buffer;
//                      DRAW_BENCH_PICTURE=FILE saves the last one as a PNG to look at.

#include "hostkit/base/Clock.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/files/Files.h"
#include "hostkit/render/Renderer.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace hostkit;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kCardW = 80;
constexpr int kCardH = 110;

// Writes an opaque RGBA picture with a black border two pixels wide. Inside it, red varies by
// column and green by row, so the picture is not one flat colour. Sums are capped at 255: with r =
// 230, column 3 adds 111 % 40 = 31, and 261 becomes 255.
void writePicture(const std::string& path, int w, int h, unsigned char r, unsigned char g,
                  unsigned char b) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            p[0] = edge ? 0 : static_cast<unsigned char>(std::min(255, r + (x * 37) % 40));
            p[1] = edge ? 0 : static_cast<unsigned char>(std::min(255, g + (y * 17) % 40));
            p[2] = b;
            p[3] = 255;
        }
    }
    std::string error;
    std::vector<unsigned char> png = encodePng(w, h, px.data(), &error);
    Files::get().writeWhole(path, png.data(), png.size());
}

// The card sheet: one picture holding 13 card faces in a row, and its description naming a
// frame per card, loaded as the game loads its sheets.
void makeCardSheet(const std::string& dir) {
    // The sheet is 13 * 80 = 1040 pixels wide. The black border runs round the whole sheet, not
    // round each card.
    writePicture(dir + "/cards.png", kCardW * 13, kCardH, 230, 220, 200);
    std::string json = "{\"picture\": \"cards.png\", \"frames\": [";
    for (int i = 0; i < 13; ++i) {
        // Frames sit side by side, so card_12.png starts at x = 12 * 80 = 960. The names must
        // match those the Table constructor asks for.
        json += std::string(i ? ", " : "") + "{\"name\": \"card_" + std::to_string(i) +
                ".png\", \"size\": [" + std::to_string(kCardW) + ", " + std::to_string(kCardH) +
                "], \"origin\": [" + std::to_string(i * kCardW) + ", 0]}";
    }
    json += "]}";
    Files::get().writeWhole(dir + "/cards.plist", json.data(), json.size());
    // The sheet is named without its directory, so the search path must already be set and both
    // files written by now.
    if (!loadSpriteSheet("cards.plist"))
        std::fprintf(stderr, "draw_bench: the card sheet did not load\n");
}

// Builds the scene once and then steps it with a manual clock. The constructor's order matters:
// the search path comes before any picture is loaded by its bare name, and the pictures are
// written before the nodes that use them are made.
class Table {
public:
    Table() {
        markMainThread();
        Clock::get().useManual();
        // mkdtemp writes the final name into this array, so it has to be a writable local and not
        // a string literal. The name is then copied into dir_; if no directory can be made, /tmp
        // itself is used.
        char pattern[] = "/tmp/draw_bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir_ = made != nullptr ? made : "/tmp";
        Files::get().setSearchPaths({dir_});
        Files::get().setWritablePath(dir_ + "/data");
        // The view and the design resolution have the same size, so a node position corresponds to
        // a pixel position in the 1280 x 720 picture.
        Director::get().setView(View{"bench", Size(kWidth, kHeight), 1});
        Director::get().setDesignResolution(kWidth, kHeight, ResolutionPolicy::ShowAll);
        writePicture(dir_ + "/table.png", kWidth, kHeight, 20, 90, 40);
        writePicture(dir_ + "/avatar.png", 96, 96, 120, 120, 160);
        writePicture(dir_ + "/seat.png", 220, 130, 60, 40, 30);
        writePicture(dir_ + "/ready.png", 60, 40, 200, 180, 40);
        writePicture(dir_ + "/button.png", 180, 70, 60, 140, 60);
        writePicture(dir_ + "/bar.png", 400, 20, 200, 160, 40);
        makeCardSheet(dir_);
        Scene* scene = create<Scene>();
        scene->add(Sprite::fromPicture("table.png"));
        // The background was just added, so it is the last child; this line has to stay directly
        // after that add.
        scene->children().back()->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        const Point seats[4] = {{640, 110}, {1150, 380}, {640, 620}, {130, 380}};
        for (int s = 0; s < 4; ++s)
            scene->add(makeSeat(s, seats[s]), 1);
        // The fan runs from x = 340 to 340 + 46 * 12 = 892 and turns from -18 to +18 degrees.
        // Cards are 80 wide but 46 apart, so neighbours overlap, and the rising order value puts
        // each later card over the one before.
        for (int i = 0; i < 13; ++i) {
            Sprite* card = Sprite::fromFrameName("card_" + std::to_string(i) + ".png");
            card->setPosition(340.0f + 46.0f * static_cast<float>(i), 250);
            card->setRotation(-18.0f + 3.0f * static_cast<float>(i));
            scene->add(card, 10 + i);
            cards_.push_back(card);
        }
        Sprite* barPicture = Sprite::fromPicture("bar.png");
        ProgressNode* bar = create<ProgressNode>(barPicture);
        bar->setKind(ProgressNode::Kind::Bar);
        bar->setMidpoint({0, 1});
        bar->setBarChangeRate({1, 0});
        bar->setPercentage(60);
        bar->setPosition(640, 420);
        scene->add(bar, 5);
        for (int b = 0; b < 2; ++b) {
            Button* button = create<Button>("button.png");
            button->setTitle(b == 0 ? "Hint" : "Play");
            button->setTitleFontSize(28);
            button->setPosition(520.0f + 240.0f * static_cast<float>(b), 480);
            scene->add(button, 20);
        }
        Director::get().runFirstScene(scene);
        // One frame is run straight away, so the scene has been through the director before a
        // benchmark uses it.
        Director::get().frame();
    }

    // Cards drifting as a deal would move them: actions run every frame.
    void startMoving() {
        // The two moves cancel out after one second, so cards stay near their places however many
        // frames run. The actions never end by themselves; the benchmark that starts them must
        // clear them.
        for (Sprite* card : cards_)
            card->run(
                repeatForever(sequence({moveBy(0.5, Point(0, 10)), moveBy(0.5, Point(0, -10))})));
    }

    // Advances the clock by 1,000,000 / 60 = 16,666 microseconds whatever the real time, so the
    // movement per frame does not depend on the machine's speed.
    void frame() {
        Clock::get().advance(kMicrosPerSecond / 60);
        Director::get().frame();
    }

private:
    // The panel is anchored at its middle, so at is the seat's centre, and the frame picture at
    // (130, 75) is centred in the 260 x 150 panel. The avatar goes above the frame, and the texts
    // and ready mark above both. The caller adds the returned panel to the scene.
    Node* makeSeat(int seat, const Point& at) {
        Panel* panel = create<Panel>();
        panel->setContentSize(Size(260, 150));
        panel->setAnchor({0.5f, 0.5f});
        panel->setBackgroundType(BackgroundType::Solid);
        panel->setBackgroundColor(Color3{30, 30, 60});
        panel->setBackgroundOpacity(160);
        panel->setPosition(at);
        Image* frame = create<Image>("seat.png");
        frame->setPosition(130, 75);
        panel->add(frame);
        Sprite* avatar = Sprite::fromPicture("avatar.png");
        avatar->setPosition(60, 75);
        panel->add(avatar, 1);
        Text* name = create<Text>("Player " + std::to_string(seat + 1), "fnt/1000.TTF", 22);
        name->setPosition(170, 110);
        panel->add(name, 2);
        // Seats 0 to 3 show -150, -50, 50 and 150, so both negative and positive scores are drawn.
        Text* score = create<Text>("积分 " + std::to_string(100 * seat - 150), "fnt/1000.TTF", 20);
        score->setColor(Color3{255, 220, 80});
        score->setPosition(170, 70);
        panel->add(score, 2);
        Image* ready = create<Image>("ready.png");
        ready->setPosition(170, 30);
        panel->add(ready, 2);
        return panel;
    }

    std::string dir_;
    std::vector<Sprite*> cards_;
};

// Made on the first call and shared by both benchmarks, so the files and the scene are set up
// once, outside the timed loops. It is deliberately not destroyed, which avoids tearing down nodes
// during exit after other statics have gone.
Table& table() {
    static Table* t = new Table;
    return *t;
}

void BM_FrameNoPicture(benchmark::State& state) {
    Table& t = table();
    t.startMoving();
    for (auto _ : state)
        t.frame();
    // The benchmark library may call this function several times while choosing an iteration
    // count. Without the clear, each call would add another set of moves to the same cards.
    Director::get().actionManager().clear();
}
BENCHMARK(BM_FrameNoPicture);

void BM_DrawTable(benchmark::State& state) {
    Table& t = table();
    t.frame();
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (auto _ : state) {
        // Each picture starts from zeroed pixels instead of the last result. This fill of 1280 *
        // 720 * 4 = 3,686,400 bytes is part of the measured time.
        std::fill(pixels.begin(), pixels.end(), 0);
        Renderer::draw(Director::get().runningScene(), pixels.data(), kWidth, kHeight, Affine());
        benchmark::DoNotOptimize(pixels.data());
    }
    // Runs after the loop, so encoding and writing the file are not timed. The buffer still holds
    // the last picture drawn.
    if (const char* keep = std::getenv("DRAW_BENCH_PICTURE")) {
        std::string error;
        std::vector<unsigned char> png = encodePng(kWidth, kHeight, pixels.data(), &error);
        Files::get().writeWhole(keep, png.data(), png.size());
    }
    state.counters["pixels"] = static_cast<double>(kWidth) * kHeight;
}
BENCHMARK(BM_DrawTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
