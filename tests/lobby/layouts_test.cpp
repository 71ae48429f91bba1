// The common dialogs' layouts in the sample pack hold every widget the dialogs look up, with the
// kind and parent they are looked up with.

#include "support/FrameDriver.h"

#include "hostkit/files/Files.h"
#include "hostkit/ui/LayoutDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostkit::LayoutKind;
using hostkit::LayoutNode;

// One step of a lookup: by name, or by tag when the name is empty; `deep` searches the subtree.
struct Step {
    std::string name;
    // Compared only when name is empty; steps by name leave it at -1, where it has no effect.
    int tag = -1;
    bool deep = false;
};

// Looks at direct children only, so a widget of that name deeper down does not count and the
// lookup fails.
Step child(const std::string& name) {
    return Step{name, -1, false};
}
// Finds the name at any depth, which lets a path leave out the panels between two widgets.
Step below(const std::string& name) {
    return Step{name, -1, true};
}
// The empty name is what makes matches compare tags instead.
Step tagged(int tag) {
    return Step{"", tag, false};
}

// A name that is set decides alone, whatever the tag says.
bool matches(const LayoutNode& node, const Step& step) {
    return step.name.empty() ? node.tag == step.tag : node.name == step.name;
}

// Searches depth first, with children in their stored order, and returns the first match. The node
// it starts from is not tested itself, so a deep step from a node can only find something
// underneath it.
const LayoutNode* findDeep(const LayoutNode& from, const Step& step) {
    for (const LayoutNode& c : from.children) {
        if (matches(c, step))
            return &c;
        // The whole subtree of c comes before its next sibling, so a match deep under the first
        // child beats a direct match in the second.
        if (const LayoutNode* found = findDeep(c, step))
            return found;
    }
    return nullptr;
}

// Follows the path one step at a time, each step starting from the node the last one found; an
// empty path gives root itself. There is no backtracking: if two children share a name and the
// first lacks the next step, the result is null even when the second has it. The pointer leads
// into root's tree and is good only while that tree lives.
const LayoutNode* follow(const LayoutNode& root, const std::vector<Step>& path) {
    const LayoutNode* at = &root;
    for (const Step& step : path) {
        const LayoutNode* next = nullptr;
        if (step.deep) {
            next = findDeep(*at, step);
        } else {
            for (const LayoutNode& c : at->children) {
                if (matches(c, step)) {
                    next = &c;
                    break;
                }
            }
        }
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

// The path starts at the layout's root, and kind must equal that of the last node found; kinds of
// the nodes passed on the way are not checked by this entry.
struct Lookup {
    std::vector<Step> path;
    LayoutKind kind;
};

// The file name is kept as a plain pointer, which the string literals used here allow. With an
// empty list of lookups only the loading of the file is checked.
struct LayoutCase {
    const char* file;
    std::vector<Lookup> lookups;
};

// Each lookup of the root finds a widget of its kind.
void checkLookups(const LayoutNode& root, const std::vector<Lookup>& lookups) {
    for (size_t i = 0; i < lookups.size(); ++i) {
        const LayoutNode* node = follow(root, lookups[i].path);
        // Fatal because the next line reads node. It leaves only this helper and skips its
        // remaining lookups, while a wrong kind is merely recorded and the loop goes on.
        ASSERT_NE(node, nullptr) << "lookup " << i;
        EXPECT_EQ(node->kind, lookups[i].kind) << "lookup " << i;
    }
}
// The same, in the case's layout file.
void checkLookups(const LayoutCase& c) {
    // Lookup numbers start at 0 in each layout, so a failure needs the file name beside its number
    // to be found.
    SCOPED_TRACE(c.file);
    // Holds the tree that the found nodes point into, so it must stay in scope until the check is
    // over.
    auto description = hostkit::loadLayoutDescription(c.file);
    ASSERT_NE(description, nullptr);
    checkLookups(description->root, c.lookups);
}

TEST(CommonDialogLayouts, HoldEveryWidgetTheDialogsLookUp) {
    // Nothing is called on the driver here, but it is constructed first and lives while the
    // layouts load.
    hktest::FrameDriver driver;
    // In DialogLayer.csb the path 5, 1, 1 passes two nodes of equal tag on different levels, which
    // works because a tag step sees direct children only. Names must match letter for letter:
    // caozuo01 holds an image called cuozuo02. Login.csb has no lookups, so its row only checks
    // that the file loads.
    const std::vector<LayoutCase> cases = {
        {"DialogLayer.csb",
         {{{tagged(2)}, LayoutKind::Layout},
          {{tagged(5), tagged(1), tagged(1)}, LayoutKind::Button},
          {{tagged(5), tagged(1), tagged(3)}, LayoutKind::Button},
          {{tagged(5), tagged(1), tagged(2)}, LayoutKind::Button}}},
        {"Common/commontips.json",
         {{{child("Image_1")}, LayoutKind::Image},
          {{child("Image_1"), child("Label_2")}, LayoutKind::Text}}},
        {"Home05.csb",
         {{{child("base")}, LayoutKind::Layout},
          {{child("base"), child("tongyong")}, LayoutKind::Image},
          {{child("base"), child("tongyong"), tagged(1)}, LayoutKind::Text},
          {{child("base"), child("tongyong"), tagged(2)}, LayoutKind::Text},
          {{child("base"), below("Button_1")}, LayoutKind::Button},
          {{child("base"), below("Button_2")}, LayoutKind::Button},
          {{child("base"), below("Button_3")}, LayoutKind::Button}}},
        {"Home04.csb",
         {{{child("base")}, LayoutKind::Layout},
          {{child("base"), tagged(1), child("yinyue")}, LayoutKind::Button},
          {{child("base"), tagged(1), child("yinxiao")}, LayoutKind::Button},
          {{child("base"), tagged(1), child("zhendong")}, LayoutKind::Button},
          {{child("base"), below("guanbi")}, LayoutKind::Button}}},
        {"Home08.csb",
         {{{child("base"), child("zhifu")}, LayoutKind::Image},
          {{child("base"), child("zhifu"), child("guanbi")}, LayoutKind::Button},
          {{child("base"), child("zhifu"), child("wanfa01")}, LayoutKind::Button},
          {{child("base"), child("zhifu"), child("paixing01")}, LayoutKind::Button},
          {{child("base"), child("zhifu"), child("caozuo01")}, LayoutKind::Button},
          {{child("base"), child("zhifu"), child("wanfa01"), child("wanfa02")}, LayoutKind::Image},
          {{child("base"), child("zhifu"), child("paixing01"), child("paixing02")},
           LayoutKind::Image},
          {{child("base"), child("zhifu"), child("caozuo01"), child("cuozuo02")},
           LayoutKind::Image}}},
        {"Login04.csb",
         {{{child("base"), child("UI")}, LayoutKind::Sprite},
          {{child("base"), child("UI"), child("queding")}, LayoutKind::Button}}},
        // The login scene and its panels.
        {"Login.csb", {}},
        {"Login01.csb",
         {{{tagged(5)}, LayoutKind::Layout},
          {{tagged(5), tagged(4)}, LayoutKind::Button},
          {{tagged(5), child("denglu")}, LayoutKind::Button},
          {{tagged(5), child("kuaisudenglu")}, LayoutKind::Button},
          {{tagged(5), below("denglv")}, LayoutKind::Image},
          {{tagged(5), tagged(2)}, LayoutKind::CheckBox},
          {{tagged(5), tagged(2), tagged(1)}, LayoutKind::Button},
          {{tagged(5), below("Image_96"), child("TextField_1")}, LayoutKind::TextField},
          {{tagged(5), below("Image_97"), child("TextField_1")}, LayoutKind::TextField}}},
        {"Login02.csb",
         {{{tagged(5), tagged(1)}, LayoutKind::Image},
          {{tagged(5), tagged(1), tagged(1)}, LayoutKind::LoadingBar},
          {{tagged(5), tagged(1), tagged(2)}, LayoutKind::Text}}},
        {"Login03.csb",
         {{{tagged(5), tagged(1)}, LayoutKind::Sprite},
          {{tagged(5), tagged(1), tagged(1)}, LayoutKind::Button}}},
        {"Login05.csb",
         {{{child("base"), child("UI")}, LayoutKind::Sprite},
          {{child("base"), child("UI"), child("queding")}, LayoutKind::Button},
          {{child("base"), child("UI"), child("ScrollView_1")}, LayoutKind::ScrollView},
          {{child("base"), child("UI"), child("ScrollView_1"), below("gg1")}, LayoutKind::Text}}},
        {"Login06.csb",
         {{{tagged(5), child("input")}, LayoutKind::Image},
          {{tagged(5), child("input"), child("Image_96")}, LayoutKind::Image},
          {{tagged(5), child("input"), child("Image_96"), child("nameStr")}, LayoutKind::TextField},
          {{tagged(5), below("btnOK")}, LayoutKind::Button},
          {{tagged(5), below("btnRand")}, LayoutKind::Button}}},
    };
    // A fatal failure inside the helper returns from the helper alone. The wrapping macro passes
    // it on, so the test ends at the first layout that fails to load or lacks a widget.
    for (const LayoutCase& c : cases)
        ASSERT_NO_FATAL_FAILURE(checkLookups(c));
}

// The home panel looks its buttons up as direct children where it binds them so, and the two
// "chongzhi" buttons (recharge under "youxibi", and the menu's) apart.
TEST(HomePanelLayout, HoldsEveryWidgetThePanelLooksUp) {
    hktest::FrameDriver driver;
    auto description = hostkit::loadLayoutDescription("Home01.csb");
    ASSERT_NE(description, nullptr);
    const std::vector<Step> base = {child("base")};
    const std::vector<Step> head = {child("base"), below("touxiang")};
    const std::vector<Step> coins = {child("base"), below("touxiang"), child("youxibi")};
    // The name base occurs twice: once for the outer panel and once for a direct child of caidan.
    // The order of the steps keeps them apart.
    const std::vector<Step> menu = {child("base"), below("caidan"), child("base")};
    // Takes the path by value, so a shared prefix stays as it is and can be extended again: base
    // with child("jiaru") gives a path of two steps, and base still has one.
    auto at = [](std::vector<Step> path, const Step& last) {
        path.push_back(last);
        return path;
    };
    // The deep search for the menu's chongzhi starts at menu. Started from base, it would return
    // whichever chongzhi comes first in the tree, which could be the one under youxibi.
    const std::vector<Lookup> lookups = {
        {base, LayoutKind::Layout},
        {at(base, child("kaifang")), LayoutKind::Button},
        {at(base, child("jiaru")), LayoutKind::Button},
        {at(base, below("caidan")), LayoutKind::Button},
        {at(base, child("gonggao")), LayoutKind::Image},
        {head, LayoutKind::Image},
        {at(head, child("Sprite")), LayoutKind::Sprite},
        {at(base, below("mingcheng")), LayoutKind::Text},
        {at(base, below("playerUid")), LayoutKind::Text},
        {at(base, below("fangkashu")), LayoutKind::BitmapText},
        {at(base, below("youxibishu")), LayoutKind::BitmapText},
        {at(coins, child("chongzhi")), LayoutKind::Button},
        {at(coins, child("chongzhi1")), LayoutKind::Button},
        {at(coins, child("chongzhi2")), LayoutKind::Button},
        {at(menu, child("tuichu")), LayoutKind::Button},
        {at(menu, below("shezhi")), LayoutKind::Button},
        {at(menu, below("zhanji")), LayoutKind::Button},
        {at(menu, below("bangzhu")), LayoutKind::Button},
        {at(menu, below("chongzhi")), LayoutKind::Button},
    };
    ASSERT_NO_FATAL_FAILURE(checkLookups(description->root, lookups));
    // The panel replays frames 1 to 105.
    ASSERT_TRUE(description->timeline.has_value());
    // Frames count from 0, so replaying up to frame 105 needs at least 106 of them. The check
    // above must stay fatal, since reading an empty optional is undefined.
    EXPECT_GE(description->timeline->frameCount, 106);
    // An empty path means that the file was not found. The check is not fatal, so one run names
    // each picture that is absent.
    for (const char* picture : {"home/gonggao01.png", "loading.png", "small_black.png"})
        EXPECT_NE(hostkit::Files::get().fullPath(picture), "") << picture;
}

TEST(CommonDialogLayouts, PicturesAndSoundsTheDialogsNameAreInThePack) {
    hktest::FrameDriver driver;
    // Files are looked up exactly as spelled, click_ture.wav included. The second small_black.png
    // just repeats its check.
    const std::vector<std::string> files = {
        "small_black.png",      "home/On.png",
        "home/Off.png",         "home/retry1.png",
        "home/retry2.png",      "home/retry3.png",
        "loading.png",          "small_black.png",
        "sound/bgm_login.mp3",  "sound/bgm_home.mp3",
        "sound/bgmusic.mp3",    "sound/click01.mp3",
        "sound/click02.wav",    "sound/click03.mp3",
        "sound/click_ture.wav", "sound/click_cancel.mp3",
        "sound/window.mp3",     "sound/right.mp3",
        "sound/wrong.mp3",
    };
    for (const std::string& f : files)
        EXPECT_NE(hostkit::Files::get().fullPath(f), "") << f;
}

// The shop, the pay-method dialog and the invitation-code keypad.
TEST(ShopLayouts, HoldEveryWidgetTheShopDialogsLookUp) {
    hktest::FrameDriver driver;
    // Not const, because the loops below append to rows 0 and 2 by position. A row inserted before
    // them, or a changed order, would send those lookups to the wrong layout.
    std::vector<LayoutCase> cases = {
        {"Home07.csb",
         {{{child("base")}, LayoutKind::Layout},
          {{child("base"), child("zhifu")}, LayoutKind::Image},
          {{child("base"), child("zhifu"), child("guanbi")}, LayoutKind::Button}}},
        {"Home06.csb",
         {{{child("base")}, LayoutKind::Layout},
          {{child("base"), child("zhifu")}, LayoutKind::Image},
          {{child("base"), child("zhifu"), child("zhifubao")}, LayoutKind::Button},
          {{child("base"), child("zhifu"), child("guanbi")}, LayoutKind::Button}}},
        {"Home10.csb",
         {{{tagged(5)}, LayoutKind::Layout},
          {{tagged(5), tagged(1)}, LayoutKind::Image},
          {{tagged(5), tagged(64)}, LayoutKind::Image}}},
    };
    // Products are nested, and each longer path is a copy of the one before plus a step: product 3
    // adds its button, the zeng badge on it and the text on that badge. After the three fixed rows
    // of Home07.csb these are lookups 9 to 11.
    for (int i = 1; i <= 6; ++i) {
        const std::vector<Step> product = {child("base"), child("zhifu"), child(std::to_string(i))};
        std::vector<Step> badge = product;
        badge.push_back(child("zeng"));
        std::vector<Step> bonus = badge;
        bonus.push_back(child("text"));
        cases[0].lookups.push_back({product, LayoutKind::Button});
        cases[0].lookups.push_back({badge, LayoutKind::Image});
        cases[0].lookups.push_back({bonus, LayoutKind::AtlasText});
        cases[2].lookups.push_back(
            {{tagged(5), tagged(64), child("fanghao" + std::to_string(i))}, LayoutKind::AtlasText});
    }
    // Found by tag, whereas the digit keys below are found by name under the same parent. Tag 3
    // and the name "3" are separate steps and need not lead to the same button.
    for (int tag : {3, 4, 51, 52})
        cases[2].lookups.push_back({{tagged(5), tagged(1), tagged(tag)}, LayoutKind::Button});
    // Home10.csb ends with 3 + 6 + 4 + 10 = 23 lookups, and the digits take numbers 13 to 22, so a
    // failure at lookup 15 concerns key 2.
    for (int d = 0; d <= 9; ++d)
        cases[2].lookups.push_back(
            {{tagged(5), tagged(1), child(std::to_string(d))}, LayoutKind::Button});
    for (const LayoutCase& c : cases)
        ASSERT_NO_FATAL_FAILURE(checkLookups(c));
}

} // namespace
