/*
 * Checks the parsers that turn JSON text into layout trees and sprite sheets. Good input is
 * compared field by field, including the defaults for keys left out. Bad input must give a null
 * result and exactly one log line that starts with the kind and name of the source, so the log is
 * cleared before each such parse. The last test goes through the loaders instead, which find files
 * along the search paths and report a missing file in the same style.
 */
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/ui/LayoutDescription.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using hostkit::LayoutKind;

// The test below reaches the children of "base" by position, from 0 (image) to 9 (sprite), and
// expects exactly ten. Inserting or moving an entry shifts those indexes; a new one at the end
// changes only the count.
const char kPrompt[] = R"({
  "root": { "kind": "node", "children": [
    { "kind": "layout", "name": "base", "position": [568, 320], "size": [800, 500],
      "children": [
        { "kind": "image", "name": "tongyong", "picture": "home/tongyong.png", "tag": 7,
          "z": 2, "scale": 0.5, "touchEnabled": true, "children": [
            { "kind": "text", "tag": 1, "text": "标题", "font": "fnt/1000.TTF", "fontSize": 26 },
            { "kind": "text", "tag": 2, "visible": false } ] },
        { "kind": "button", "name": "Button_2", "picture": "home/retry1.png",
          "pressedPicture": "home/retry2.png", "disabledPicture": "home/retry3.png",
          "text": "OK", "enabled": false, "anchor": [0, 1], "scale": [2, 3] },
        { "kind": "atlasText", "name": "shuzi", "text": "12", "charMap": "fnt/shuzi03.png",
          "itemWidth": 28, "itemHeight": 43, "startChar": "." },
        { "kind": "bitmapText", "name": "jifenshu", "font": "fnt/shuzi02.fnt", "text": "+5",
          "fontSize": 32 },
        { "kind": "checkBox", "tag": 270, "selected": true, "picture": "home/box.png" },
        { "kind": "listView", "name": "caidan", "innerSize": [300, 900] },
        { "kind": "scrollView", "name": "ScrollView_1" },
        { "kind": "textField", "name": "TextField_1" },
        { "kind": "loadingBar", "tag": 1, "percent": 37.5 },
        { "kind": "sprite", "name": "paixing" } ] } ] },
  "timeline": { "frameCount": 41 }
})";

TEST(LayoutDescription, ReadsEveryKindWithItsPropertiesAndDefaults) {
    // The text is passed in directly, so the second argument only names the source and no such
    // file has to exist.
    auto d = hostkit::parseLayoutDescription(kPrompt, "Home05.csb");
    ASSERT_NE(d, nullptr);
    const auto& root = d->root;
    EXPECT_EQ(root.kind, LayoutKind::Node);
    // The root has no "tag" key, and -1 stands for that.
    EXPECT_EQ(root.tag, -1);
    EXPECT_FLOAT_EQ(root.anchor.x, 0); // plain nodes anchor at their origin
    ASSERT_EQ(root.children.size(), 1u);

    const auto& base = root.children[0];
    EXPECT_EQ(base.name, "base");
    EXPECT_EQ(base.kind, LayoutKind::Layout);
    EXPECT_FLOAT_EQ(base.position.x, 568);
    // Size is optional, and the ASSERT stops the test before an empty one is read.
    ASSERT_TRUE(base.size.has_value());
    EXPECT_FLOAT_EQ(base.size->y, 500);
    ASSERT_EQ(base.children.size(), 10u);

    const auto& tongyong = base.children[0];
    EXPECT_EQ(tongyong.kind, LayoutKind::Image);
    EXPECT_EQ(tongyong.picture, "home/tongyong.png");
    EXPECT_EQ(tongyong.tag, 7);
    EXPECT_EQ(tongyong.z, 2);
    EXPECT_FLOAT_EQ(tongyong.scale.x, 0.5f);
    // A single number for "scale" sets both axes; the button below gives a list, [2, 3], to set
    // them apart.
    EXPECT_FLOAT_EQ(tongyong.scale.y, 0.5f);
    EXPECT_FLOAT_EQ(tongyong.anchor.x, 0.5f); // widgets anchor at their centre
    // Three states are kept: true, false and not given. The image sets the key; the button leaves
    // it out, and its field stays empty even though "enabled" is false there.
    EXPECT_EQ(tongyong.touchEnabled, std::optional<bool>(true));
    EXPECT_FALSE(tongyong.size.has_value()); // from the picture, later
    ASSERT_EQ(tongyong.children.size(), 2u);
    EXPECT_EQ(tongyong.children[0].text, "标题");
    EXPECT_FLOAT_EQ(tongyong.children[0].fontSize, 26);
    // The second text gives no "fontSize", so it gets the default of 20.
    EXPECT_FLOAT_EQ(tongyong.children[1].fontSize, 20);
    EXPECT_FALSE(tongyong.children[1].visible);

    const auto& button = base.children[1];
    EXPECT_EQ(button.kind, LayoutKind::Button);
    EXPECT_EQ(button.pressedPicture, "home/retry2.png");
    EXPECT_EQ(button.disabledPicture, "home/retry3.png");
    EXPECT_FALSE(button.enabled);
    EXPECT_FALSE(button.touchEnabled.has_value());
    EXPECT_FLOAT_EQ(button.anchor.y, 1);
    EXPECT_FLOAT_EQ(button.scale.y, 3);

    const auto& atlas = base.children[2];
    EXPECT_EQ(atlas.kind, LayoutKind::AtlasText);
    // The description holds a string, "."; the parsed field is the single character.
    EXPECT_EQ(atlas.startChar, '.');
    EXPECT_FLOAT_EQ(atlas.itemHeight, 43);
    EXPECT_EQ(base.children[3].font, "fnt/shuzi02.fnt");
    EXPECT_FLOAT_EQ(base.children[3].fontSize, 32);
    EXPECT_TRUE(base.children[4].selected);
    EXPECT_EQ(base.children[4].tag, 270);
    ASSERT_TRUE(base.children[5].innerSize.has_value());
    EXPECT_FLOAT_EQ(base.children[5].innerSize->y, 900);
    // A scroll view anchors at its origin when no anchor is given, unlike the image above with its
    // 0.5.
    EXPECT_FLOAT_EQ(base.children[6].anchor.x, 0);
    EXPECT_EQ(base.children[7].kind, LayoutKind::TextField);
    EXPECT_FLOAT_EQ(base.children[8].percent, 37.5f);
    EXPECT_STREQ(hostkit::layoutKindName(base.children[9].kind), "sprite");

    ASSERT_TRUE(d->timeline.has_value());
    EXPECT_EQ(d->timeline->frameCount, 41);
    // Only "frameCount" is given in the timeline; the rate falls back to 60.
    EXPECT_EQ(d->timeline->frameRate, 60);
}

// Wraps one leaf node in `depth` parents, so the tree is depth + 1 nodes deep. nested(1) gives
// {"root": {"kind": "node", "children": [{"kind": "node"}]}}. The limit of 64 thus lies just above
// nested(63), while nested(70) makes 71 levels.
std::string nested(int depth) {
    std::string s = R"({"root": )";
    for (int i = 0; i < depth; ++i) {
        s += R"({"kind": "node", "children": [)";
    }
    s += R"({"kind": "node"})";
    for (int i = 0; i < depth; ++i) {
        s += "]}";
    }
    return s + "}";
}

TEST(LayoutDescription, RefusesAMalformedFileWithOneClearLine) {
    // Each input breaks one rule. Two numbers are chosen for their size: 4294967296 is 2^32, which
    // would wrap to 0 in a 32-bit tag, and 1e39 is a valid double but beyond the largest float,
    // about 3.4e38. In the messages a node is located by its path from the root, with its name
    // where it has one and its index in brackets where it has none, as in root/base/[0].
    const struct {
        std::string json;
        // Only a part of the expected line, looked up anywhere in it, so the wording around it may
        // change without breaking the case.
        const char* message;
    } cases[] = {
        {"", "not JSON: The document is empty"},
        {R"({"root": {"kind": "node"}} trailing)", "not JSON"},
        {R"([1, 2])", "one JSON object"},
        {R"({"timeline": {"frameCount": 1}})", "no \"root\" node"},
        {R"({"root": {"kind": "node"}, "extra": 1})", "unknown key \"extra\""},
        {R"({"root": {"name": "x"}})", "root: a node needs a \"kind\""},
        {R"({"root": {"kind": "widget"}})", "unknown kind \"widget\""},
        {R"({"root": {"kind": "node", "children": [{"kind": "layout", "name": "base",
            "children": [{"kind": "text", "pressedPicture": "a.png"}]}]}})",
         "root/base/[0]: unknown key \"pressedPicture\" for a text"},
        {R"({"root": {"kind": "node", "children": [{"kind": "button", "name": "ok",
            "tag": "1"}]}})",
         "root/ok: \"tag\" must be a whole number"},
        {R"({"root": {"kind": "node", "z": 1.5}})", "\"z\" must be a whole number"},
        {R"({"root": {"kind": "node", "tag": 4294967296}})", "\"tag\" must be a whole number"},
        {R"({"root": {"kind": "node", "position": [1]}})", "\"position\" must be a list of two"},
        {R"({"root": {"kind": "node", "anchor": [0, "1"]}})", "\"anchor\" must be a number"},
        {R"({"root": {"kind": "node", "size": [-1, 5]}})", "\"size\" must not be negative"},
        {R"({"root": {"kind": "node", "scale": "2"}})", "\"scale\" must be a list of two"},
        {R"({"root": {"kind": "node", "position": [1e39, 0]}})", "\"position\" is out of range"},
        {R"({"root": {"kind": "node", "visible": 1}})", "\"visible\" must be true or false"},
        {R"({"root": {"kind": "node", "children": {}}})", "\"children\" must be a list"},
        {R"({"root": {"kind": "node", "children": [3]}})", "root/[0]: a node must be an object"},
        {R"({"root": {"kind": "text", "fontSize": 0}})", "\"fontSize\" must be above 0"},
        {R"({"root": {"kind": "atlasText", "text": "1"}})", "needs \"charMap\""},
        {R"({"root": {"kind": "atlasText", "charMap": "a.png", "itemWidth": 2,
            "itemHeight": 3, "startChar": "ab"}})",
         "\"startChar\" must be one printable"},
        {R"({"root": {"kind": "loadingBar", "percent": 101}})", "\"percent\" must lie within"},
        {R"({"root": {"kind": "node"}, "timeline": {"frameRate": 60}})", "needs \"frameCount\""},
        {R"({"root": {"kind": "node"}, "timeline": {"frameCount": 0}})", "must be above 0"},
        {R"({"root": {"kind": "node"}, "timeline": {"frameCount": 5, "speed": 2}})",
         "timeline: unknown key \"speed\""},
        {nested(70), "nested deeper than 64"},
        // A key written twice would let one of the two values pass unseen.
        {R"({"root": {"kind": "node", "tag": 1, "tag": 2}})", "root: \"tag\" appears twice"},
        {R"({"root": {"kind": "node", "kind": "layout"}})", "root: \"kind\" appears twice"},
        {R"({"root": {"kind": "node", "children": [{"kind": "image", "name": "pai",
            "name": "touxiang"}]}})",
         "root/pai: \"name\" appears twice"},
        {R"({"root": {"kind": "node"}, "root": {"kind": "layout"}})", "\"root\" appears twice"},
        {R"({"root": {"kind": "node"}, "timeline": {"frameCount": 5, "frameCount": 9}})",
         "timeline: \"frameCount\" appears twice"},
    };
    for (const auto& c : cases) {
        // Clearing for each case ties the count of one to this parse alone. A parser that went on
        // after its first error and logged again would fail here.
        hostkit::clearLog();
        EXPECT_EQ(hostkit::parseLayoutDescription(c.json, "Bad.csb"), nullptr) << c.json;
        auto lines = hostkit::logLines();
        // An ASSERT rather than an EXPECT, because the checks below read lines[0], which must
        // exist.
        ASSERT_EQ(lines.size(), 1u) << c.json;
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        EXPECT_EQ(lines[0].rfind("layout Bad.csb: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    }
    // Just inside the nesting limit is fine.
    EXPECT_NE(hostkit::parseLayoutDescription(nested(63), "Deep.csb"), nullptr);
}

TEST(SpriteSheetDescription, ReadsFramesAndRefusesMalformedSheets) {
    auto sheet = hostkit::parseSpriteSheetDescription(
        R"({"frames": [{"name": "card_1_1.png", "size": [80, 110]},
                       {"name": "card_1_2.png", "size": [81, 111]}]})",
        "GPoker/plist/card.plist");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->frames.size(), 2u);
    EXPECT_EQ(sheet->frames[1].name, "card_1_2.png");
    EXPECT_FLOAT_EQ(sheet->frames[1].size.x, 81);
    EXPECT_FLOAT_EQ(sheet->frames[1].size.y, 111);
    // "picture" may be left out, which gives an empty string rather than an error; a missing
    // "origin" likewise gives 0.
    EXPECT_EQ(sheet->picture, "") << "a sheet of stand-in frames";
    EXPECT_FLOAT_EQ(sheet->frames[1].origin.x, 0);
    auto empty = hostkit::parseSpriteSheetDescription(R"({"frames": []})", "e.plist");
    // A sheet with an empty frame list is valid and differs from one without "frames", which is
    // refused below.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->frames.empty());
    auto cut = hostkit::parseSpriteSheetDescription(
        R"({"picture": "GPoker/plist/card.png",
            "frames": [{"name": "S10.png", "size": [80, 110], "origin": [160, 110]}]})",
        "card.plist");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->picture, "GPoker/plist/card.png");
    // The origin is where the frame begins in the picture. With frames of 80 by 110, the point
    // (160, 110) is two widths across and one height down.
    EXPECT_FLOAT_EQ(cut->frames[0].origin.x, 160);
    EXPECT_FLOAT_EQ(cut->frames[0].origin.y, 110);

    // Messages name a frame by its own name once that is known, as in frames/a.png, and otherwise
    // by its index. A key written twice is reported by index even if the frame has a name, so that
    // case expects frames/[0]; the layout parser reports root/pai in the like case.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"{", "not JSON"},
        {R"({})", "\"frames\" must be a list"},
        {R"({"frames": [], "texture": "a.png"})", "unknown key \"texture\""},
        {R"({"frames": [], "picture": 3})", "\"picture\""},
        {R"({"frames": [{"name": "a.png", "size": [1, 1], "origin": [-1, 0]}]})",
         "frames/a.png: \"origin\" must not"},
        {R"({"frames": ["a.png"]})", "frames/[0]: a frame must be an object"},
        {R"({"frames": [{"name": "a.png"}]})", "needs \"name\" and \"size\""},
        {R"({"frames": [{"name": "", "size": [1, 1]}]})", "non-empty \"name\""},
        {R"({"frames": [{"name": "a.png", "size": [1, -1]}]})", "frames/a.png: \"size\" must not"},
        {R"({"frames": [{"name": "a.png", "size": [1, 1]}, {"name": "a.png", "size": [1, 1]}]})",
         "frames/a.png: the name appears twice"},
        {R"({"frames": [], "frames": []})", "\"frames\" appears twice"},
        {R"({"frames": [{"name": "a.png", "size": [1, 1], "size": [2, 2]}]})",
         "frames/[0]: \"size\" appears twice"},
    };
    for (const auto& c : cases) {
        hostkit::clearLog();
        // One bad frame refuses the whole sheet: the case with two frames called a.png gives null,
        // not a sheet with one of them.
        EXPECT_EQ(hostkit::parseSpriteSheetDescription(c.json, "card.plist"), nullptr) << c.json;
        auto lines = hostkit::logLines();
        ASSERT_EQ(lines.size(), 1u) << c.json;
        // The prefix says "sprite sheet" here and "layout" for the other parser, so a log line
        // tells which of them refused the source.
        EXPECT_EQ(lines[0].rfind("sprite sheet card.plist: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    }
}

TEST(LayoutDescription, LoadsFilesAlongTheSearchPaths) {
    hktest::TestFolder folder;
    hostkit::Files& files = hostkit::Files::get();
    // Files is shared by the whole process, so the paths are kept here and put back in the last
    // line of the test.
    const auto previous = files.searchPaths();
    // From here on the test folder is the only search path, and the names below are relative to
    // it.
    files.setSearchPaths({folder.path()});
    std::filesystem::create_directories(folder.file("Common"));
    folder.write("Common/commontips.json",
                 R"({"root": {"kind": "layout", "children": [{"kind": "image", "name": "Image_1",
                     "children": [{"kind": "text", "name": "Label_2"}]}]}})");
    folder.write("card.plist", R"({"frames": [{"name": "c.png", "size": [80, 110]}]})");
    // An existing file with no content, to set apart from one that is missing: it is found and
    // read, and fails only when parsed.
    folder.write("Empty.csb", "");

    auto tips = hostkit::loadLayoutDescription("Common/commontips.json");
    ASSERT_NE(tips, nullptr);
    // at() throws on a missing child, so a wrong tree ends the test with an error instead of an
    // invalid read.
    EXPECT_EQ(tips->root.children.at(0).children.at(0).name, "Label_2");
    // The file has no "timeline" key, which leaves the field empty instead of giving a default
    // timeline.
    EXPECT_FALSE(tips->timeline.has_value());
    auto sheet = hostkit::loadSpriteSheetDescription("card.plist");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->frames.at(0).name, "c.png");

    // The three failing loads share one log, so the lines below are matched in the order of the
    // calls.
    hostkit::clearLog();
    EXPECT_EQ(hostkit::loadLayoutDescription("Home05.csb"), nullptr);
    EXPECT_EQ(hostkit::loadSpriteSheetDescription("missing.plist"), nullptr);
    EXPECT_EQ(hostkit::loadLayoutDescription("Empty.csb"), nullptr);
    auto lines = hostkit::logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "layout Home05.csb: file not found");
    EXPECT_EQ(lines[1], "sprite sheet missing.plist: file not found");
    // Only the beginning is compared, since the JSON error text follows it; the two lines above
    // are fixed in full.
    EXPECT_EQ(lines[2].rfind("layout Empty.csb: not JSON", 0), 0u) << lines[2];
    files.setSearchPaths(previous);
}

} // namespace
