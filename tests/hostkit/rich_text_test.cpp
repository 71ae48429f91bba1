#include "support/FrameDriver.h"

#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/Armature.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hostkit;
using namespace hktest;

namespace {

const Color3 kBlack{0, 0, 0};
const Color3 kRed{255, 0, 0};

struct Rich : ::testing::Test {
    FrameDriver driver;
    RichText* rich = nullptr;
    void SetUp() override {
        purgeUiCaches();
        rich = create<RichText>();
    }
    RichElement text(int tag, const std::string& t, float size) {
        return RichElement::makeText(tag, kBlack, 255, t, "fonts/simhei.ttf", size);
    }
};

TEST_F(Rich, NaturalSizeIsOneLineOfAllElements) {
    // The message box's probe text at the default size 16: nine narrow characters.
    ASSERT_TRUE(rich->pushElement(text(1, "Test.....", 16)));
    EXPECT_TRUE(rich->needsLayout());
    rich->layOut();
    EXPECT_FALSE(rich->needsLayout());
    EXPECT_EQ(rich->contentSize(), Size(72, 16));

    // A red text, a 40 x 40 picture and an armature 10 x 10 scaled by 2, side by side.
    rich->removeAllElements();
    ASSERT_TRUE(
        rich->pushElement(RichElement::makeText(1, kRed, 255, "ab", "fonts/simhei.ttf", 20)));
    ASSERT_TRUE(rich->pushElement(RichElement::makePicture(2, kBlack, 255, "test/ui/box.png")));
    ArmatureData::get().addFile("armature/face.json");
    Armature* face = create<Armature>("face");
    ASSERT_NE(face, nullptr);
    face->setContentSize(Size(10, 10));
    face->setScale(2);
    face->play("smile", 10, -1);
    ASSERT_TRUE(rich->pushElement(RichElement::makeCustomNode(3, kBlack, 255, face)));
    EXPECT_EQ(face->parent(), rich);
    rich->layOut();
    EXPECT_EQ(rich->contentSize(), Size(80, 40));
    EXPECT_EQ(rich->lineCount(), 1u);
    EXPECT_EQ(face->position(), Point(70, 10)); // centre anchor at x 60..80, on the line's bottom
    EXPECT_EQ(rich->elements()[0].color, kRed);
    EXPECT_EQ(face->currentAnimation(), "smile");
    EXPECT_TRUE(ArmatureData::get().hasFile("armature/face.json"));

    // Lines break only at "\n"; the widest line gives the width.
    rich->removeAllElements();
    EXPECT_EQ(face->parent(), nullptr);
    rich->pushElement(text(1, "abcd\n房号", 20));
    rich->layOut();
    EXPECT_EQ(rich->contentSize(), Size(40, 40));
    EXPECT_EQ(rich->lineCount(), 2u);
}

TEST_F(Rich, FixedSizeWrapsAndKeepsItsSize) {
    struct Case {
        std::string text;
        float width;
        size_t lines;
        Size extent;
    };
    const std::vector<Case> cases = {
        {"abcdefghij", 100, 1, {100, 20}},           // exactly fits
        {"abcdefghijklmnopqrst", 100, 2, {100, 40}}, // twice the panel: two lines
        {"abcdefghijk", 100, 2, {100, 40}},
        {"房号房号房号", 50, 3, {40, 60}}, // 20-wide characters, two per line
        {"房", 10, 1, {20, 20}},           // a character wider than the line stands alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rich->removeAllElements();
        rich->setContentSize(Size(c.width, 200));
        rich->pushElement(text(1, c.text, 20));
        rich->layOut();
        EXPECT_EQ(rich->lineCount(), c.lines);
        EXPECT_EQ(rich->contentExtent(), c.extent);
        EXPECT_EQ(rich->contentSize(), Size(c.width, 200));
    }
    // The message box's centring from the natural probe and the fixed panel: a text twice as
    // wide as the panel starts at x 0 with k = 3 lines.
    RichText* probe = create<RichText>();
    probe->pushElement(text(1, "abcdefghijklmnopqrst", 20));
    probe->layOut();
    const float w = probe->contentSize().width, h = probe->contentSize().height, W = 100;
    const int lines = static_cast<int>(w / W);
    const int k = lines < 1 ? 1 : lines + 1;
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(k, 3);
}

TEST_F(Rich, ElementsAreRemovedByIndexAndTag) {
    Armature* a = create<Armature>("arm");
    a->setContentSize(Size(30, 30));
    rich->pushElement(text(1, "one", 20));
    rich->pushElement(RichElement::makeCustomNode(2, kBlack, 255, a));
    rich->pushElement(text(3, "three", 20));
    rich->insertElement(text(4, "zero", 20), 0);
    ASSERT_EQ(rich->elements().size(), 4u);
    EXPECT_EQ(rich->elements()[0].tag, 4);

    EXPECT_TRUE(rich->removeElementByTag(2));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_FALSE(rich->removeElementByTag(2));
    EXPECT_TRUE(rich->removeElement(0));
    EXPECT_FALSE(rich->removeElement(5));
    ASSERT_EQ(rich->elements().size(), 2u);
    EXPECT_EQ(rich->elements()[0].text, "one");
    rich->layOut();
    EXPECT_EQ(rich->contentSize(), Size(80, 20)); // "one" and "three"

    // A node already placed elsewhere, or none, is refused.
    Node* owned = create<Node>();
    rich->add(owned);
    EXPECT_FALSE(rich->pushElement(RichElement::makeCustomNode(9, kBlack, 255, owned)));
    EXPECT_FALSE(rich->pushElement(RichElement::makeCustomNode(9, kBlack, 255, nullptr)));
    EXPECT_EQ(rich->elements().size(), 2u);
    // A missing picture takes no room and says so.
    EXPECT_TRUE(rich->pushElement(RichElement::makePicture(5, kBlack, 255, "none.png")));
    rich->layOut();
    EXPECT_EQ(rich->contentSize(), Size(80, 20)); // "one" and "three"
    EXPECT_FALSE(driver.log().empty());
    EXPECT_EQ(create<Armature>(""), nullptr);
}

TEST_F(Rich, CloneHasItsOwnCustomNodes) {
    Armature* a = create<Armature>("arm");
    a->setContentSize(Size(30, 30));
    rich->pushElement(text(1, "ab", 20));
    rich->pushElement(RichElement::makeCustomNode(2, kBlack, 255, a));
    auto* copy = dynamic_cast<RichText*>(rich->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->elements().size(), 2u);
    Node* node = copy->elements()[1].node.get();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node, a);
    EXPECT_EQ(node->parent(), copy);
    EXPECT_EQ(copy->childCount(), 1u);
    copy->layOut();
    EXPECT_EQ(copy->contentSize(), Size(50, 30));
}

} // namespace
