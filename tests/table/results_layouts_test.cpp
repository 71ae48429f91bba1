// The showdown, round result and final result layouts hold every widget those screens look
// up, as the class they are looked up as; and the pictures they load are in the pack.

#include "support/FrameDriver.h"
#include "support/LayoutLookups.h"

#include "hostkit/files/Files.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using hostkit::Node;

using hktest::kind;
using hktest::Lookup;

// Each step a direct child; a leading "*" searches the whole subtree for that step.
Node* follow(Node* root, const std::vector<std::string>& path) {
    Node* at = root;
    for (const std::string& step : path) {
        // Tested before each step, so a break anywhere in the path ends in null instead of a call
        // through a null node.
        if (at == nullptr)
            return nullptr;
        // The star is cut off before the search, so "*shuoming" looks for "shuoming" at any depth.
        // A step must not be empty, because its first character is read.
        at = step.front() == '*' ? at->findByName(step.substr(1)) : at->childByName(step);
    }
    return at;
}

// The player rows of the result panels under "ImagePanel".
void addRows(std::vector<Lookup>& out, const std::vector<std::string>& panel) {
    // Adds six lookups for each of four players, 24 in all. For player 2 the score path is the
    // panel's, then ImagePanel, wanjia2, jifen, jifenshu.
    for (int k = 1; k <= 4; ++k) {
        std::vector<std::string> row = panel;
        row.push_back("ImagePanel");
        row.push_back("wanjia" + std::to_string(k));
        // Works on a copy of the row's path, so the tail of one lookup does not end up in the
        // next.
        auto at = [&](std::vector<std::string> tail) {
            std::vector<std::string> p = row;
            p.insert(p.end(), tail.begin(), tail.end());
            return p;
        };
        out.push_back({at({"jifen"}), kind<hostkit::Image>()});
        out.push_back({at({"jifen", "jifenshu"}), kind<hostkit::BitmapText>()});
        out.push_back({at({"name"}), kind<hostkit::Text>()});
        out.push_back({at({"touxiang"}), kind<hostkit::Image>()});
        out.push_back({at({"biankuang"}), kind<hostkit::Image>()});
        // Looked up as a plain node, so no particular widget class is asked for.
        out.push_back({at({"wo"}), kind<Node>()});
    }
}

TEST(ResultLayouts, HoldEveryWidgetTheScreensLookUp) {
    // Built before any layout is loaded and kept alive to the end of the test, though it is not
    // named again.
    hktest::FrameDriver driver;
    std::vector<Lookup> final = {
        {{"base"}, kind<hostkit::Panel>()},
        {{"base", "fangjian UI"}, kind<hostkit::Image>()},
        {{"base", "fangjian UI", "ImagePanel"}, kind<hostkit::Panel>()},
        {{"base", "fangjian UI", "jixuyouxi"}, kind<hostkit::Button>()},
        {{"base", "fangjian UI", "weixinfengxiang"}, kind<hostkit::Button>()},
        {{"base", "fangjian UI", "likaifangjian"}, kind<hostkit::Button>()},
        {{"base", "fangjian UI", "fangjianxufei"}, kind<hostkit::Button>()},
        {{"base", "fangjian UI", "*shuoming"}, kind<hostkit::Text>()},
    };
    // The second star searches below the "shuoming" text found by the first, not from the root, so
    // these texts must lie inside it.
    for (const char* name : {"shuoming2", "shuoming4", "shuoming6"})
        final.push_back(
            {{"base", "fangjian UI", "*shuoming", std::string("*") + name}, kind<hostkit::Text>()});
    for (const char* name : {"shuoming9", "shuoming11"})
        final.push_back({{"base", "fangjian UI", "*shuoming", std::string("*") + name},
                         kind<hostkit::BitmapText>()});
    // The final and the round layout keep their player rows under the same path, so one helper
    // serves both.
    addRows(final, {"base", "fangjian UI"});

    std::vector<Lookup> round = {
        {{"base", "yingcang"}, kind<hostkit::Button>()},
        {{"base", "fangjian UI"}, kind<hostkit::Image>()},
        {{"base", "fangjian UI", "jushu", "shuzi"}, kind<hostkit::AtlasText>()},
        {{"base", "fangjian UI", "queding"}, kind<hostkit::Button>()},
        {{"base", "fangjian UI", "biaoti"}, kind<hostkit::Image>()},
    };
    addRows(round, {"base", "fangjian UI"});

    std::vector<Lookup> showdown;
    const char* rows[] = {"toudao", "zhongdao", "weidao"};
    // Runs parallel to the row names: three cards in the first row and five in each of the others,
    // 13 for a player.
    const int slots[] = {3, 5, 5};
    for (int k = 1; k <= 4; ++k) {
        const std::string panel = "wanjia" + std::to_string(k);
        showdown.push_back({{"base", panel}, kind<hostkit::Panel>()});
        showdown.push_back({{"base", panel, "teshupaixing"}, kind<hostkit::Sprite>()});
        // The number of the panel is repeated in this child's name, so wanjia2 must hold gun2,
        // while "shot" has the same name in each panel.
        showdown.push_back({{"base", panel, "gun" + std::to_string(k)}, kind<Node>()});
        showdown.push_back({{"base", panel, "shot"}, kind<Node>()});
        for (int r = 0; r < 3; ++r) {
            showdown.push_back({{"base", panel, rows[r], "paixing"}, kind<hostkit::Sprite>()});
            showdown.push_back({{"base", panel, rows[r], "*shuzi"}, kind<hostkit::BitmapText>()});
            for (int i = 1; i <= slots[r]; ++i)
                showdown.push_back(
                    {{"base", panel, rows[r], "pai" + std::to_string(i)}, kind<hostkit::Image>()});
        }
    }
    // Three further groups of 13 pictures each. With 23 lookups for each of the four players, the
    // showdown list comes to 92 + 39 = 131.
    for (int k = 1; k <= 3; ++k) {
        for (int i = 1; i <= 13; ++i)
            showdown.push_back({{"base", "yupai" + std::to_string(k), "pai" + std::to_string(i)},
                                kind<hostkit::Image>()});
    }

    // Each file is checked against its own list, with follow deciding how a path is walked. A
    // fatal failure inside the helper would just return from the helper, so the macro carries it
    // out and ends the test.
    for (const auto& [file, lookups] : std::vector<std::pair<const char*, std::vector<Lookup>>>{
             {"Game05.csb", final}, {"Game04.csb", round}, {"Game03.csb", showdown}})
        ASSERT_NO_FATAL_FAILURE(hktest::checkLookups(file, lookups, follow));
    // The shot plays frames 0 to 40 of the showdown's timeline.
    hostkit::Timeline* timeline = hostkit::LayoutLoader::loadTimeline("Game03.csb");
    ASSERT_NE(timeline, nullptr);
    // Frames 0 to 40 are 41 frames, counting both ends.
    EXPECT_GE(timeline->frameCount(), 41);
    // Raised and lowered once each, so the test leaves no reference of its own on the timeline.
    timeline->retain();
    timeline->release();
}

TEST(ResultLayouts, PicturesTheScreensLoadAreInThePack) {
    hktest::FrameDriver driver;
    std::vector<std::string> pictures = {
        "small_black.png",  "game/Avatarbox_1.png", "game/Victory.png",
        "game/Failure.png", "game/quanleida.png",   "game/X.png",
        "fnt/shuzi03.png",  "game/xs.png",          "game/yc.png"};
    // Adds 15 names, paixing00 to paixing14. The two-digit format matters: 7 must become 07 to
    // match the file.
    for (int n = 0; n <= 14; ++n) {
        // The longest name has 18 characters, 19 with the closing zero, so it fits with room to
        // spare.
        char name[32];
        std::snprintf(name, sizeof name, "game/paixing%02d.png", n);
        pictures.push_back(name);
    }
    // An empty full path means the picture was not found. EXPECT lets the loop go on, so one run
    // names each missing file.
    for (const std::string& file : pictures)
        EXPECT_NE(hostkit::Files::get().fullPath(file), "") << file;
}

} // namespace
