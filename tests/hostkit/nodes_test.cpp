/*
 * Builds small node trees, sprites and labels and checks lookups, coordinates and sizes by asking
 * the objects themselves, without comparing drawn pixels. Each test makes a FrameDriver first, and
 * tests that need a picture or font file write it into that driver's folder before loading it, so
 * the order of writing and loading matters. Parents are held by RefPtr while their children are
 * plain pointers reached through the tree. Refused input shows up as a null pointer from the
 * factory, or as an unchanged child count.
 */
#include "support/FrameDriver.h"

#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"

#include <gtest/gtest.h>

using namespace hostkit;
using namespace hktest;

namespace {

TEST(Nodes, LookupsKeepTheOrderOfAddingAndSearchDepthFirst) {
    FrameDriver driver;
    RefPtr<Node> root(create<Node>());
    Node* a = create<Node>();
    Node* b = create<Node>();
    Node* deep = create<Node>();
    Node* twin = create<Node>();
    root->add(a, 5, "x");
    root->add(b, -1, 7);
    a->add(deep, 0, "target");
    root->add(twin, 0, "x");
    b->setName("target");
    EXPECT_EQ(root->childByName("x"), a) << "the earliest added wins";
    EXPECT_EQ(root->childByTag(7), b);
    // Only direct children count here, so deep, a grandchild with the same name, is passed over.
    EXPECT_EQ(root->childByName("target"), b);
    EXPECT_EQ(root->findByName("target"), deep) << "pre-order: a's subtree before b";
    EXPECT_EQ(root->findByTag(7), b);
    EXPECT_EQ(root->childByName("none"), nullptr);
    // Sorted by z: b at -1, twin at 0, a at 5. The lookups above follow the order of adding
    // instead.
    EXPECT_EQ((root->childrenInDrawOrder()), (std::vector<Node*>{b, twin, a}));
    root->add(a); // already has a parent: refused
    root->add(nullptr);
    EXPECT_EQ(root->childCount(), 3u);
    // One call removes one match, the earliest, so twin is still found under the same name.
    root->removeByName("x");
    EXPECT_EQ(root->childByName("x"), twin);
    root->removeAllChildren();
    EXPECT_EQ(root->childCount(), 0u);
}

TEST(Nodes, BoundingBoxAndSpaceConversion) {
    FrameDriver driver;
    RefPtr<Node> parent(create<Node>());
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* card = create<Node>();
    card->setContentSize(Size(40, 60));
    card->setAnchor({0.5f, 0.5f});
    card->setPosition(10, 20);
    card->setScale(0.5f, 1.0f);
    parent->add(card);
    // In the parent's space: 40 * 0.5 = 20 wide and 60 high, centred on (10, 20), so it starts at
    // (0, -10). The parent's own scale plays no part.
    EXPECT_EQ(card->boundingBox(), Rect(0, -10, 20, 60));
    Point world = card->toWorldSpace({0, 0});
    EXPECT_FLOAT_EQ(world.x, 100 + 2 * 0);
    EXPECT_FLOAT_EQ(world.y, 50 + 2 * -10);
    Point back = card->toNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    card->setRotation(90); // clockwise: local +x points down
    // (40, 30) is the middle of the right edge, 20 from the anchor. Scaling makes that 10, the
    // turn points it down to (10, 10) in the parent, and the parent maps it to (120, 70).
    Point turned = card->toWorldSpace({40, 30});
    EXPECT_NEAR(turned.x, 100 + 2 * 10, 1e-3);
    EXPECT_NEAR(turned.y, 50 + 2 * (20 - 10), 1e-3);
    card->setVisible(false);
    EXPECT_FALSE(card->isVisibleInTree());
}

TEST(Pictures, SizesComeFromRealPngFilesWrittenByARenderTexture) {
    FrameDriver driver;
    RenderTexture* target = create<RenderTexture>(568, 320);
    ASSERT_NE(target, nullptr);
    target->clear(Color4{10, 20, 30, 255});
    EXPECT_TRUE(target->saveToFile("share.png"));
    ASSERT_TRUE(driver.folder().has("share.png"));
    EXPECT_EQ(driver.folder().read("share.png").substr(1, 3), "PNG");

    Sprite* bg = Sprite::fromPicture(driver.folder().file("share.png"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->contentSize(), Size(568, 320));

    driver.folder().write("broken.png", "not a picture");
    EXPECT_EQ(Sprite::fromPicture(driver.folder().file("broken.png")), nullptr);
    EXPECT_EQ(Sprite::fromPicture("missing/none.png"), nullptr);
    EXPECT_EQ(create<RenderTexture>(0, 10), nullptr);

    // A picture written again under the same name is read again.
    RenderTexture* small = create<RenderTexture>(3, 4);
    // A size remembered from the first file would still give 568 x 320 below.
    ASSERT_TRUE(small->saveToFile("share.png"));
    Sprite* again = Sprite::fromPicture(driver.folder().file("share.png"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->contentSize(), Size(3, 4));
}

TEST(Pictures, SpriteFramesBySheetAndMissingFrames) {
    FrameDriver driver;
    auto& cache = SpriteFrameCache::get();
    for (const char* name : {"S10.png", "H2.png"}) {
        SpriteFrame* f = new SpriteFrame;
        f->init("card.png", Rect(0, 0, 104, 142));
        cache.add(name, f, "GPoker/plist/card.plist");
        // Drops the reference from new; the lookup below relies on the cache holding its own.
        f->release();
    }
    Sprite* card = Sprite::fromFrameName("S10.png");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->contentSize(), Size(104, 142));
    EXPECT_EQ(card->frameName(), "S10.png");
    EXPECT_EQ(Sprite::fromFrameName("X99.png"), nullptr);
    cache.removeSheet("GPoker/plist/card.plist");
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(Sprite::fromFrameName("H2.png"), nullptr);
    EXPECT_EQ(card->contentSize(), Size(104, 142)) << "a sprite keeps the frame it shows";
}

TEST(Labels, SizesFollowTheTextFormula) {
    FrameDriver driver;
    Label* l = Label::withTtf("abc", "fnt/1000.TTF", 20);
    ASSERT_NE(l, nullptr);
    // Three narrow characters at half the font size each: 3 * 10. The two Chinese ones below take
    // the full 20 each.
    EXPECT_EQ(l->contentSize(), Size(30, 20));
    l->setText("房号");
    EXPECT_EQ(l->contentSize(), Size(40, 20));
    EXPECT_EQ(Label::withTtf("x", "f.TTF", 0), nullptr);

    driver.folder().write("digits.fnt", "info face=\"d\"\ncommon lineHeight=40 base=30\n");
    Label* bm = Label::withBitmapFont("-12", driver.folder().file("digits.fnt"));
    ASSERT_NE(bm, nullptr);
    // The height is the font's lineHeight, and each of the three characters is half of it wide: 3
    // * 20.
    EXPECT_EQ(bm->contentSize(), Size(60, 40));
    EXPECT_EQ(Label::withBitmapFont("1", "fnt/none.fnt"), nullptr);

    ASSERT_NE(create<RenderTexture>(280, 43)->saveToFile("glyphs.png"), false);
    Label* map = Label::withCharMap("12", driver.folder().file("glyphs.png"), 28, 43, '.');
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->contentSize(), Size(56, 43));

    ProgressNode* ring = create<ProgressNode>(Sprite::makeEmpty());
    // Values outside 0 to 100 are clamped, not refused.
    ring->setPercentage(140);
    EXPECT_EQ(ring->percentage(), 100);
    ring->setPercentage(-3);
    EXPECT_EQ(ring->percentage(), 0);
}

} // namespace
