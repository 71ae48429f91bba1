/*
 * Feeds strings with bracketed tags to XRich::setString and compares the rich elements that come
 * out. The parser numbers its elements from 1 and keeps track of them in addedElements, so a later
 * setString or clearRich takes back its own and leaves pushed ones alone. Text and Image tags give
 * text and picture elements, while a Json tag gives a custom node holding an armature. Armature
 * files land in the shared ArmatureData, which the Json tests purge when they finish.
 */
#include "GUI/XRich.h"

#include "hostkit/ui/Armature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostkit::Color3;
using hostkit::RichElement;
using Kind = hostkit::RichElement::Kind;

// One expected element: its kind, tag, colour and the text, font and size (texts) or the
// picture file (pictures) or the armature name (custom nodes).
struct Expected {
    Kind kind;
    int tag;
    Color3 color;
    std::string text;
    std::string font;
    float size;
};

Expected text(int tag, Color3 color, const std::string& words, const std::string& font,
              float size) {
    return {Kind::Text, tag, color, words, font, size};
}
Expected picture(int tag, const std::string& file) {
    return {Kind::Picture, tag, Color3{}, file, "", 0};
}

struct ParseCase {
    const char* name;
    std::string input;
    bool ok;
    std::vector<Expected> elements;
};

// The first field of a Text tag picks one of these by number in the cases below: 1 white, 2
// yellow, 3 sky, 4 green, 5 red. Black is what plain text and a Text tag without fields get.
const Color3 kBlack{0, 0, 0};
const Color3 kWhite{255, 255, 255};
const Color3 kYellow{255, 255, 0};
const Color3 kRed{255, 0, 0};
const Color3 kGreen{0, 255, 0};
const Color3 kSky{96, 163, 217};

// A failed parse keeps the elements made before the bad tag, which is why some failing rows still
// list one. Plain text uses fonts/simhei.ttf and a Text tag without a font uses Arial, both at
// size 16.
TEST(XRichTest, ParsesTaggedTexts) {
    // An empty field ends the splitting at commas: in Text,2,,24 the 2 gives yellow, and the rest
    // with its comma becomes the font name ",24" while the size stays 16. Likewise a leading comma
    // makes ",Text" the kind, which is unknown and adds nothing.
    const std::vector<ParseCase> cases = {
        {"plain text is one element",
         "Hello, world",
         true,
         {text(1, kBlack, "Hello, world", "fonts/simhei.ttf", 16)}},
        {"empty text", "", true, {}},
        {"empty middle field takes the rest",
         "<Text,2,,24>Hi</Text>",
         true,
         {text(1, kYellow, "Hi", ",24", 16)}},
        {"text then picture",
         "<Text,5>Hello</Text><Image>a.png</Image>",
         true,
         {text(1, kRed, "Hello", "Arial", 16), picture(2, "a.png")}},
        {"all text fields, then plain text",
         "<Text,3,fonts/x.ttf,30>A</Text>B",
         true,
         {text(1, kSky, "A", "fonts/x.ttf", 30), text(2, kBlack, "B", "fonts/simhei.ttf", 16)}},
        {"text tag without fields", "<Text>x</Text>", true, {text(1, kBlack, "x", "Arial", 16)}},
        {"unknown kind adds nothing",
         "<Other,1>plain",
         true,
         {text(1, kBlack, "plain", "fonts/simhei.ttf", 16)}},
        {"text before a tag is dropped",
         "lead<Text,1>a</Text>",
         true,
         {text(1, kWhite, "a", "Arial", 16)}},
        {"missing closing text leaves an empty text",
         "<Text,4>no end",
         true,
         {text(1, kGreen, "", "Arial", 16)}},
        {"'>' before any '<' is no tag",
         "a > b <Text>c</Text>",
         true,
         {text(1, kBlack, "a > b <Text>c</Text>", "fonts/simhei.ttf", 16)}},
        {"second '<' before the '>' is no tag",
         "<<Text>x",
         true,
         {text(1, kBlack, "<<Text>x", "fonts/simhei.ttf", 16)}},
        {"unfinished tag is no tag",
         "<Text,1",
         true,
         {text(1, kBlack, "<Text,1", "fonts/simhei.ttf", 16)}},
        {"empty tag fails", "<>x", false, {}},
        {"empty tag fails after earlier elements",
         "<Text,1>a</Text><>b",
         false,
         {text(1, kWhite, "a", "Arial", 16)}},
        {"leading comma makes the whole tag the kind",
         "<,Text>b",
         true,
         {text(1, kBlack, "b", "fonts/simhei.ttf", 16)}},
        {"json without animation fails, earlier elements stay",
         "<Text,4>ok</Text><Json,hero>hero.json</Json>",
         false,
         {text(1, kGreen, "ok", "Arial", 16)}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        XRich* rich = hostkit::create<XRich>();
        ASSERT_NE(rich, nullptr);
        hostkit::RefPtr<XRich> keep(rich);
        EXPECT_EQ(rich->setString(c.input), c.ok);
        const std::vector<RichElement>& got = rich->elements();
        ASSERT_EQ(got.size(), c.elements.size());
        EXPECT_EQ(rich->addedElements().size(), c.elements.size());
        // Tags run on without gaps: text then picture use 1 and 2 and leave 3 as the next.
        EXPECT_EQ(rich->nextTag(), static_cast<int>(c.elements.size()) + 1);
        for (size_t i = 0; i < got.size(); ++i) {
            const Expected& want = c.elements[i];
            EXPECT_EQ(got[i].kind, want.kind) << i;
            EXPECT_EQ(got[i].tag, want.tag) << i;
            EXPECT_EQ(got[i].color, want.color) << i;
            EXPECT_EQ(got[i].opacity, 255) << i;
            EXPECT_EQ(rich->addedElements().count(want.tag), 1u) << i;
            if (want.kind == Kind::Text) {
                EXPECT_EQ(got[i].text, want.text) << i;
                EXPECT_EQ(got[i].font, want.font) << i;
                EXPECT_EQ(got[i].fontSize, want.size) << i;
            } else {
                EXPECT_EQ(got[i].picture, want.text) << i;
            }
        }
    }
}

// The fields after the kind are armature name, animation, fade frames and loop. The last two may
// be left off and then reach the play call as -1, which keeps an absent loop apart from the 0
// given in the first row.
TEST(XRichTest, JsonTagPlaysTheNamedAnimation) {
    struct JsonCase {
        std::string input;
        int fade;
        int loop;
    };
    const std::vector<JsonCase> cases = {
        {"<Json,hero,run,5,0>anim/hero.json</Json>", 5, 0},
        {"<Json,hero,run>anim/hero.json</Json>", -1, -1},
        {"<Json,hero,run,3>anim/hero.json</Json>", 3, -1},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.input);
        // The inputs all name the same file, so without this purge the hasFile check below could
        // be met by an earlier case's load.
        hostkit::ArmatureData::get().purge();
        hostkit::RefPtr<XRich> rich(hostkit::create<XRich>());
        ASSERT_TRUE(rich->setString(c.input));
        ASSERT_EQ(rich->elements().size(), 1u);
        const RichElement& element = rich->elements()[0];
        EXPECT_EQ(element.kind, Kind::CustomNode);
        EXPECT_EQ(element.tag, 1);
        auto* armature = dynamic_cast<hostkit::Armature*>(element.node.get());
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(armature->armatureName(), "hero");
        EXPECT_EQ(armature->parent(), rich.get());
        ASSERT_EQ(armature->plays().size(), 1u);
        EXPECT_EQ(armature->plays()[0].animation, "run");
        EXPECT_EQ(armature->plays()[0].fadeFrames, c.fade);
        EXPECT_EQ(armature->plays()[0].loop, c.loop);
        EXPECT_TRUE(hostkit::ArmatureData::get().hasFile("anim/hero.json"));
    }
    hostkit::ArmatureData::get().purge();
}

// The first string takes tags 1 and 2, and 99 is pushed past the parser. The second setString
// removes 1 and 2 and numbers from 1 again, which leaves 99 in front and the picture behind it
// with tag 1. clearRich then removes the picture alone.
TEST(XRichTest, SetStringReplacesOnlyItsOwnElements) {
    hostkit::RefPtr<XRich> rich(hostkit::create<XRich>());
    ASSERT_TRUE(rich->setString("<Text,1>a</Text><Json,hero,run>h.json</Json>"));
    hostkit::Node* armature = rich->elements()[1].node.get();
    ASSERT_NE(armature, nullptr);
    // An element pushed by someone else is not the parser's to remove.
    ASSERT_TRUE(rich->pushElement(RichElement::makeText(99, kRed, 255, "other", "Arial", 10)));

    ASSERT_TRUE(rich->setString("<Image>b.png</Image>"));
    ASSERT_EQ(rich->elements().size(), 2u);
    EXPECT_EQ(rich->elements()[0].tag, 99);
    EXPECT_EQ(rich->elements()[1].picture, "b.png");
    EXPECT_EQ(rich->elements()[1].tag, 1);
    EXPECT_EQ(rich->childCount(), 0u); // the armature went with its element

    rich->clearRich();
    EXPECT_EQ(rich->elements().size(), 1u);
    EXPECT_TRUE(rich->addedElements().empty());
    EXPECT_EQ(rich->nextTag(), 1);
    hostkit::ArmatureData::get().purge();
}

// The inputs include long bracket runs, missing closings, a number too large for a 32-bit int, and
// negative fields. The one with an embedded zero byte is built with an explicit length, as the
// string would otherwise stop at that byte. What setString returns is ignored, since only coming
// to an end matters here.
TEST(XRichTest, MalformedTextsEndWithoutHanging) {
    // Every pass consumes the tag it read, so odd runs of brackets and commas end.
    const std::vector<std::string> inputs = {std::string(500, '<'),
                                             std::string(500, '>'),
                                             "<Text,,,,,>",
                                             "<,>",
                                             "<Image>",
                                             "<Json>",
                                             "<Json,,run>f</Json>",
                                             "</Text></Text></Text>",
                                             "<Text,99999999999>x</Text>",
                                             std::string("<Text,1>\0x</Text>", 16),
                                             "<Text,-5,Arial,-20>neg</Text>"};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 40));
        hostkit::RefPtr<XRich> rich(hostkit::create<XRich>());
        rich->setString(input);
        rich->layOut();
        // Elements may not outnumber the characters by more than one, so 500 brackets can give at
        // most 501.
        EXPECT_LE(rich->elements().size(), input.size() + 1);
    }
}

// The tag counter begins at 1, the value clearRich also returns it to.
TEST(XRichTest, StartsWithItsDefaults) {
    hostkit::RefPtr<XRich> rich(hostkit::create<XRich>());
    EXPECT_EQ(rich->defaultColor(), kBlack);
    EXPECT_EQ(rich->defaultFontSize(), 16);
    EXPECT_EQ(rich->nextTag(), 1);
    EXPECT_TRUE(rich->elements().empty());
}

} // namespace
