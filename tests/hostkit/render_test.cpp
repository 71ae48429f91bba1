// The software renderer on small scenes: where a sprite's pixels land (anchor, scale, rotation),
// tint and opacity, clipping, progress nodes, z order, hidden nodes, text glyphs, sheet frames,
// button states, damaged pictures, render textures read back and screenshots of the scene.

#include "support/FrameDriver.h"

#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/render/Renderer.h"
#include "hostkit/render/TextRaster.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Label.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/RichText.h"
#include "hostkit/ui/Texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace hostkit;
using namespace hktest;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// All are opaque because EXPECT_PIXEL compares alpha as well, and a Canvas starts with alpha 255.
constexpr Color4 kRed{255, 0, 0, 255};
constexpr Color4 kGreen{0, 255, 0, 255};
constexpr Color4 kBlue{0, 0, 255, 255};
constexpr Color4 kWhite{255, 255, 255, 255};
constexpr Color4 kBlack{0, 0, 0, 255};

// A picture file in the test's folder, its pixels given by a function of (column, row from
// the top).
std::string writePicture(const FrameDriver& driver, const std::string& name, int w, int h,
                         const std::function<Color4(int, int)>& at) {
    // Four bytes a pixel, top row first, as encodePng is given them. Canvas::at counts its rows
    // from the bottom instead, so y = 0 means opposite edges in the two.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color4 c = at(x, y);
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    std::string error;
    std::vector<unsigned char> png = encodePng(w, h, px.data(), &error);
    const std::string path = driver.folder().file(name);
    // A failed write marks the test as failed, but the path is returned either way.
    EXPECT_TRUE(Files::get().writeWhole(path, png.data(), png.size())) << path;
    return path;
}

// With one colour throughout, a test can count covered pixels and need not care which part of the
// picture landed where.
std::string solid(const FrameDriver& driver, const std::string& name, int w, int h, Color4 c) {
    return writePicture(driver, name, w, h, [c](int, int) { return c; });
}

// 4 x 4: red top left, green top right, blue bottom left, white bottom right.
std::string quadrants(const FrameDriver& driver) {
    return writePicture(driver, "quadrants.png", 4, 4, [](int x, int y) {
        // Row 0 is the top. Four different corners let a test tell a flip from a quarter turn,
        // which a plain picture would hide.
        if (y < 2)
            return x < 2 ? kRed : kGreen;
        return x < 2 ? kBlue : kWhite;
    });
}

// A picture of a tree drawn over opaque black, read with y up like the scene.
class Canvas {
public:
    // Colour bytes start at 0 and each fourth byte, the alpha, at 255, so anything drawn blends
    // over opaque black.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0) {
        for (size_t i = 3; i < px_.size(); i += 4)
            px_[i] = 255;
    }
    // The identity transform makes one scene unit one pixel. Drawing adds to what is already
    // there, so tests make a fresh Canvas for each state they compare.
    void draw(Node* node) { Renderer::draw(node, px_.data(), w_, h_, Affine()); }
    // The pixel whose centre is (x + 0.5, y + 0.5) in scene space.
    Color4 at(int x, int y) const {
        // The buffer holds the top row first, so y is flipped: on a canvas 8 high, y = 0 reads row
        // 7. The point must lie on the canvas, as nothing here checks it.
        const unsigned char* p = &px_[(static_cast<size_t>(h_ - 1 - y) * w_ + x) * 4];
        return Color4{p[0], p[1], p[2], p[3]};
    }
    // Pixels in [x0, x1) x [y0, y1) that are not black.
    int lit(int x0, int y0, int x1, int y1) const {
        // One non-zero colour channel is enough to count, however faint. Something drawn in pure
        // black is not counted, so test pictures use other colours.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color4 c = at(x, y);
                n += (c.r | c.g | c.b) != 0 ? 1 : 0;
            }
        return n;
    }
    int litAll() const { return lit(0, 0, w_, h_); }

private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

// The channels are turned into numbers, so a failed comparison prints text like 255,0,0,255.
std::string show(const Color4& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// A macro rather than a function, so a failure is reported at the line of the test that used it.
// It evaluates x and y more than once, so arguments must have no side effects.
#define EXPECT_PIXEL(canvas, x, y, colour)                                                         \
    EXPECT_EQ(show((canvas).at(x, y)), show(colour)) << "at (" << (x) << ", " << (y) << ")"

// Compares the three colour channels one by one and leaves alpha out. The tolerance absorbs
// rounding in blended values.
bool near(const Color4& a, const Color4& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST(Render, SpritePixelsLandByAnchorScaleAndRotation) {
    FrameDriver driver;
    const std::string picture = quadrants(driver);
    struct Case {
        const char* what;
        Point anchor;
        float scale;
        float rotation;
        // Expected corner colours of the drawn square: top left, top right, bottom left,
        // bottom right, and the square's bottom left corner and side in the scene.
        Color4 tl, tr, bl, br;
        // Worked out from the position (20, 20): a centred 4 x 4 sprite starts at 20 - 2 = 18, a
        // doubled one at 20 - 4 = 16, and one anchored at its corner at 20 itself.
        int x0, y0, side;
    };
    // In the turned case each colour moves one corner clockwise: the red top left goes to the top
    // right, and the blue bottom left goes to the top left.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, 1, 0, kRed, kGreen, kBlue, kWhite, 18, 18, 4},
        {"anchored at its corner", {0, 0}, 1, 0, kRed, kGreen, kBlue, kWhite, 20, 20, 4},
        {"doubled", {0.5f, 0.5f}, 2, 0, kRed, kGreen, kBlue, kWhite, 16, 16, 8},
        {"turned clockwise", {0.5f, 0.5f}, 1, 90, kBlue, kRed, kWhite, kGreen, 18, 18, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RefPtr<Sprite> s(Sprite::fromPicture(picture));
        ASSERT_NE(s.get(), nullptr);
        s->setAnchor(k.anchor);
        s->setScale(k.scale);
        s->setRotation(k.rotation);
        s->setPosition(20, 20);
        Canvas canvas(40, 40);
        canvas.draw(s.get());
        // Offset from the first to the last pixel of a side. With y up, y0 + last is the top row.
        const int last = k.side - 1;
        EXPECT_PIXEL(canvas, k.x0, k.y0 + last, k.tl);
        EXPECT_PIXEL(canvas, k.x0 + last, k.y0 + last, k.tr);
        EXPECT_PIXEL(canvas, k.x0, k.y0, k.bl);
        EXPECT_PIXEL(canvas, k.x0 + last, k.y0, k.br);
        // None of the four colours is black, so the lit pixels of a correct drawing add up to
        // exactly the square's area.
        EXPECT_EQ(canvas.litAll(), k.side * k.side) << "nothing outside the square";
    }
}

TEST(Render, ColourTintsAndOpacityMultipliesDownTheTree) {
    FrameDriver driver;
    const std::string white = solid(driver, "white.png", 4, 4, kWhite);
    RefPtr<Node> parent(create<Node>());
    Sprite* s = Sprite::fromPicture(white);
    s->setAnchor({0, 0});
    // The tint multiplies each channel of the picture. White times red leaves pure red, which is
    // why the picture is white.
    s->setColor(Color3{255, 0, 0});
    parent->add(s);
    Canvas tinted(8, 8);
    tinted.draw(parent.get());
    EXPECT_PIXEL(tinted, 1, 1, kRed);

    // 255 * 128 / 255 over black gives 128. The canvas stays opaque, so only the colour dims.
    s->setOpacity(128);
    Canvas half(8, 8);
    half.draw(parent.get());
    EXPECT_TRUE(near(half.at(1, 1), Color4{128, 0, 0, 255}, 1)) << show(half.at(1, 1));

    // The parent shows nothing of its own, so a change can only come from its opacity reaching the
    // child: 128 * 128 / 255 is about 64. The tolerance is 2 because two factors may each round.
    parent->setOpacity(128);
    Canvas quarter(8, 8);
    quarter.draw(parent.get());
    EXPECT_TRUE(near(quarter.at(1, 1), Color4{64, 0, 0, 255}, 2)) << show(quarter.at(1, 1));

    // Half-transparent pixels of the picture blend in the same way.
    const std::string glass = solid(driver, "glass.png", 4, 4, Color4{0, 0, 255, 128});
    RefPtr<Sprite> pane(Sprite::fromPicture(glass));
    pane->setAnchor({0, 0});
    Canvas over(8, 8);
    over.draw(pane.get());
    // Blue 255 at alpha 128 over black comes to 128, so the picture's colours are stored
    // unmultiplied and meet their alpha during blending.
    EXPECT_TRUE(near(over.at(1, 1), Color4{0, 0, 128, 255}, 1)) << show(over.at(1, 1));
}

TEST(Render, ClippingShowsChildrenOnlyWhereTheStencilCovers) {
    FrameDriver driver;
    const std::string big = solid(driver, "big.png", 20, 20, kGreen);
    const std::string hole = solid(driver, "hole.png", 4, 4, kWhite);
    // Each round builds its own stencil and child, so nothing carries over between the plain and
    // the inverted node.
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        Sprite* stencil = Sprite::fromPicture(hole);
        stencil->setPosition(10, 10); // covers [8, 12) both ways
        RefPtr<ClippingNode> clip(create<ClippingNode>(stencil));
        clip->setInverted(inverted);
        Sprite* child = Sprite::fromPicture(big);
        child->setPosition(10, 10); // covers the whole canvas
        clip->add(child);
        Canvas canvas(20, 20);
        canvas.draw(clip.get());
        // The stencil covers 4 x 4 = 16 of the 400 pixels. The 0 of the inverted case also shows
        // that the white stencil itself is not painted, since it would light that area.
        EXPECT_EQ(canvas.lit(8, 8, 12, 12), inverted ? 0 : 16);
        EXPECT_EQ(canvas.litAll(), inverted ? 400 - 16 : 16);
    }

    // A clipping panel cuts its children to its content rectangle.
    RefPtr<Panel> panel(create<Panel>());
    panel->setContentSize(Size(6, 5));
    panel->setPosition(2, 3);
    panel->setClipping(true);
    // Left at the panel's origin and centred there, the 20 x 20 sprite spans -10 to 10 in panel
    // units. That covers the whole 6 x 5 panel, so the cut alone decides the shape.
    Sprite* child = Sprite::fromPicture(big);
    panel->add(child);
    Canvas canvas(20, 20);
    canvas.draw(panel.get());
    // The panel spans x from 2 to 8 and y from 3 to 8, which is 6 * 5 = 30 pixels.
    EXPECT_EQ(canvas.lit(2, 3, 8, 8), 30);
    EXPECT_EQ(canvas.litAll(), 30);
}

TEST(Render, ProgressNodesShowTheirShare) {
    FrameDriver driver;
    const std::string white = solid(driver, "bar.png", 10, 10, kWhite);
    RefPtr<ProgressNode> bar(create<ProgressNode>(Sprite::fromPicture(white)));
    bar->setKind(ProgressNode::Kind::Bar);
    // The bar grows from the midpoint only along axes with a change rate. The rate is 0 in y, so
    // the full height shows at any percentage and the midpoint's y has no effect here.
    bar->setMidpoint({0, 1});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setAnchor({0, 0});
    Canvas half(10, 10);
    half.draw(bar.get());
    EXPECT_EQ(half.lit(0, 0, 5, 10), 50) << "the left half, grown from the left";
    EXPECT_EQ(half.litAll(), 50);

    bar->setKind(ProgressNode::Kind::Radial);
    // The sweep turns clockwise about the midpoint, starting at the top. A quarter of a 10 x 10
    // picture is its upper right 5 x 5 block.
    bar->setMidpoint({0.5f, 0.5f});
    bar->setPercentage(25);
    Canvas sweep(10, 10);
    sweep.draw(bar.get());
    EXPECT_EQ(sweep.lit(5, 5, 10, 10), 25) << "twelve to three o'clock";
    EXPECT_EQ(sweep.litAll(), 25);

    bar->setPercentage(0);
    Canvas none(10, 10);
    none.draw(bar.get());
    EXPECT_EQ(none.litAll(), 0);
}

TEST(Render, ZOrderAndVisibilityFollowTheTouchOrder) {
    FrameDriver driver;
    const std::string red = solid(driver, "red.png", 4, 4, kRed);
    const std::string blue = solid(driver, "blue.png", 4, 4, kBlue);
    const std::string green = solid(driver, "green.png", 4, 4, kGreen);
    RefPtr<Node> root(create<Node>());
    Sprite* top = Sprite::fromPicture(red);
    Sprite* under = Sprite::fromPicture(blue);
    // With centred anchors, top covers 2 to 6 and under covers 3 to 7 on both axes. They overlap
    // from 3 to 6, where only the z order decides the colour.
    top->setPosition(4, 4);
    under->setPosition(5, 5);
    root->add(top, 1);
    root->add(under, 0); // added later but lower
    Sprite* behind = Sprite::fromPicture(green);
    behind->setAnchor({0, 0});
    // Counted from under's bottom left corner, which is at (3, 3) in the scene. The green square
    // therefore covers x from 4 to 8 and y from 3 to 7, sticking out one column on the right.
    behind->setPosition(1, 0);
    under->add(behind, -1); // below its parent
    Canvas canvas(10, 10);
    canvas.draw(root.get());
    EXPECT_PIXEL(canvas, 4, 4, kRed);
    EXPECT_PIXEL(canvas, 6, 6, kBlue);
    EXPECT_PIXEL(canvas, 3, 3 + 0, kRed);
    EXPECT_PIXEL(canvas, 6, 3, kBlue) << "the parent covers its child of negative z";
    EXPECT_PIXEL(canvas, 7, 3, kGreen) << "where the parent does not reach, the child shows";

    // Now below under, although it was added first. The pixel at (4, 4) lies in both squares, so
    // it changes from red to blue.
    top->setLocalZ(-1);
    Canvas swapped(10, 10);
    swapped.draw(root.get());
    EXPECT_PIXEL(swapped, 4, 4, kBlue);

    under->setVisible(false);
    Canvas hidden(10, 10);
    hidden.draw(root.get());
    EXPECT_EQ(hidden.lit(6, 6, 10, 10), 0) << "a hidden node and its children are not drawn";
    // Only the red 4 x 4 square is left. The green child keeps its own visible flag but goes with
    // its parent.
    EXPECT_EQ(hidden.litAll(), 16);
}

TEST(Render, TextGlyphsFillTheirBoxOnly) {
    FrameDriver driver;
    // Stops the test when no font is ready, because the glyph counts below would then say nothing
    // about the renderer.
    ASSERT_TRUE(TextRaster::get().ready()) << TextRaster::fontFile();
    struct Case {
        const char* what;
        // The cases are of different classes, so each is made by a function returning the common
        // base, and one loop can place, colour and measure them all.
        std::function<Node*()> make;
    };
    const Case cases[] = {
        {"a TTF label in Chinese", [] { return Label::withTtf("房号", "fnt/1000.TTF", 24); }},
        {"a text widget", [] { return create<Text>("Hi 8", "fnt/1000.TTF", 24); }},
        {"a bitmap text",
         [] {
             BitmapText* t = create<BitmapText>();
             t->setText("1234");
             t->setGlyphSize(24);
             return t;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RefPtr<Node> label(k.make());
        ASSERT_NE(label.get(), nullptr);
        label->setAnchor({0, 0});
        label->setPosition(10, 10);
        label->setColor(Color3{255, 255, 0});
        const Size box = label->contentSize();
        // Larger than the texts on all sides, so glyphs that spill over the box still land on the
        // canvas and are seen by litAll.
        Canvas canvas(100, 50);
        canvas.draw(label.get());
        const int inside =
            canvas.lit(10, 10, 10 + static_cast<int>(box.width), 10 + static_cast<int>(box.height));
        // Exact shapes depend on the font, so the count is only bounded: more than 30 pixels means
        // something was written, and less than 80 percent of the box means it was not simply
        // filled.
        EXPECT_GT(inside, 30) << "glyphs drawn";
        EXPECT_LT(inside, box.width * box.height * 0.8) << "glyphs, not a filled box";
        EXPECT_EQ(canvas.litAll(), inside) << "nothing outside the text's box";
        // Pixels at a glyph's edge may be blended with the black behind them, so one pixel in the
        // exact colour is enough.
        bool yellow = false;
        for (int y = 10; y < 10 + box.height; ++y)
            for (int x = 10; x < 10 + box.width; ++x)
                yellow = yellow || show(canvas.at(x, y)) == show(Color4{255, 255, 0, 255});
        EXPECT_TRUE(yellow) << "in the node colour";
    }

    // A huge font in a small pinned box is drawn at a bounded size, inside the box.
    RefPtr<Text> huge(create<Text>("大", "fnt/1000.TTF", 100000));
    // Set after creation, this replaces the size that the text would take from its font, leaving
    // 10 x 10 to draw in.
    huge->setContentSize(Size(10, 10));
    huge->setAnchor({0, 0});
    Canvas small(20, 20);
    small.draw(huge.get());
    EXPECT_EQ(small.litAll(), small.lit(0, 0, 10, 10));

    // A rich text draws its text runs where its layout put them.
    RefPtr<RichText> rich(create<RichText>());
    rich->pushElement(RichElement::makeText(1, Color3{255, 0, 0}, 255, "ab", "f.TTF", 20));
    rich->pushElement(RichElement::makeText(2, Color3{0, 0, 255}, 255, "cd", "f.TTF", 20));
    rich->setAnchor({0, 0});
    Canvas canvas(60, 30);
    canvas.draw(rich.get());
    ASSERT_EQ(rich->pieces().size(), 2u);
    // Each run is two characters of half the font size, 2 * 10 = 20 wide, so the second starts
    // where the first ends.
    EXPECT_EQ(rich->pieces()[1].rect, Rect(20, 0, 20, 20));
    // Each colour is counted only in its own half. A run drawn in the wrong place or in the other
    // run's colour leaves its counter low.
    int red = 0, blue = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const Color4 c = canvas.at(x, y);
            red += (x < 20 && c.r > 0) ? 1 : 0;
            blue += (x >= 20 && c.b > 0) ? 1 : 0;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
    EXPECT_EQ(canvas.litAll(), canvas.lit(0, 0, 40, 20));
}

TEST(Render, FramesComeFromTheSheetPictureOrAsLabelledStandIns) {
    FrameDriver driver;
    // Two 4 x 4 cards side by side; the second is the quadrant card.
    const std::string sheetPicture = writePicture(driver, "cards.png", 8, 4, [](int x, int y) {
        if (x < 4)
            return kBlue;
        if (y < 2)
            return x < 6 ? kRed : kGreen;
        return x < 6 ? kBlue : kWhite;
    });
    driver.folder().write("cards.plist",
                          "{\"picture\": \"" + sheetPicture +
                              "\", \"frames\": [{\"name\": \"A.png\", \"size\": [4, 4]},"
                              " {\"name\": \"B.png\", \"size\": [4, 4], \"origin\": [4, 0]}]}");
    // Must come before the lookups below: it is what makes the frame names known.
    ASSERT_TRUE(loadSpriteSheet(driver.folder().file("cards.plist")));
    RefPtr<Sprite> card(Sprite::fromFrameName("B.png"));
    ASSERT_NE(card.get(), nullptr);
    card->setAnchor({0, 0});
    Canvas canvas(8, 8);
    canvas.draw(card.get());
    // Red in the top left shows that the origin [4, 0] is counted from the picture's top left
    // corner. A frame read from the sheet's start would be plain blue here.
    EXPECT_PIXEL(canvas, 0, 3, kRed);
    EXPECT_PIXEL(canvas, 3, 3, kGreen);
    EXPECT_PIXEL(canvas, 0, 0, kBlue);
    EXPECT_PIXEL(canvas, 3, 0, kWhite);
    EXPECT_EQ(canvas.litAll(), 16);

    // The widget reaches the same frames by name. A.png gives no origin and gets the blue card at
    // the sheet's start.
    RefPtr<Image> image(create<Image>("A.png", PictureSource::Frame));
    image->setAnchor({0, 0});
    Canvas fromImage(8, 8);
    fromImage.draw(image.get());
    EXPECT_PIXEL(fromImage, 2, 2, kBlue);

    // Without a picture the sheet's frames are boxes with an outline and their name.
    driver.folder().write("standin.plist",
                          "{\"frames\": [{\"name\": \"S10.png\", \"size\": [60, 40]}]}");
    ASSERT_TRUE(loadSpriteSheet(driver.folder().file("standin.plist")));
    RefPtr<Sprite> standIn(Sprite::fromFrameName("S10.png"));
    ASSERT_NE(standIn.get(), nullptr);
    standIn->setAnchor({0, 0});
    Canvas boxed(60, 40);
    boxed.draw(standIn.get());
    // The corner pixel serves as the reference for the outline colour, so the test does not depend
    // on which colour is chosen.
    const Color4 edge = boxed.at(0, 0);
    EXPECT_EQ(show(boxed.at(59, 39)), show(edge)) << "an outline all round";
    EXPECT_NE(show(boxed.at(4, 4)), show(edge)) << "filled inside";
    int marks = 0;
    // Stays 5 pixels away from the border, so the outline is not counted. What is left in the same
    // colour is the writing.
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 55; ++x)
            marks += show(boxed.at(x, y)) == show(edge) ? 1 : 0;
    EXPECT_GT(marks, 20) << "the name written across it";
}

TEST(Render, ButtonsShowTheirStatesPicture) {
    FrameDriver driver;
    // A 40 x 40 design matches the canvas size, so the point that is touched and the pixel that is
    // read have the same coordinates.
    Director::get().setDesignResolution(40, 40, ResolutionPolicy::ShowAll);
    const std::string normal = solid(driver, "normal.png", 10, 10, kRed);
    const std::string pressed = solid(driver, "pressed.png", 10, 10, kGreen);
    const std::string disabled = solid(driver, "disabled.png", 10, 10, kBlue);
    Scene* scene = create<Scene>();
    Director::get().runFirstScene(scene);
    driver.step();
    Button* button = create<Button>(normal, pressed, disabled);
    // The 10 x 10 button is centred here and covers 15 to 25 on both axes, the range scanned for
    // the title further down.
    button->setPosition(20, 20);
    scene->add(button);
    // Draws the whole scene on a new canvas at each call, so it shows the button's state at that
    // moment.
    const auto centre = [&] {
        Canvas c(40, 40);
        c.draw(scene);
        return c.at(20, 20);
    };
    EXPECT_EQ(show(centre()), show(kRed));
    // The touch is left open while the picture is read, because the pressed picture lasts only
    // until the touch ends.
    Director::get().events().touchBegan(Point(20, 20));
    EXPECT_EQ(show(centre()), show(kGreen));
    Director::get().events().touchEnded(Point(20, 20));
    button->setEnabled(false);
    EXPECT_EQ(show(centre()), show(kBlue));

    // A title is drawn over the picture, centred, in the title colour.
    button->setEnabled(true);
    button->setTitle("OK");
    button->setTitleFontSize(8);
    button->setTitleColor(Color3{255, 255, 255});
    Canvas titled(40, 40);
    titled.draw(scene);
    // The normal picture is pure red with green at 0, so a pixel with green above 100 can only
    // come from the white title.
    int white = 0;
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 25; ++x)
            white += titled.at(x, y).g > 100 ? 1 : 0;
    EXPECT_GT(white, 3);
}

TEST(Render, BarsAreCutToTheirPercentAndSelectedBoxesMarked) {
    FrameDriver driver;
    const std::string white = solid(driver, "w.png", 10, 10, kWhite);
    RefPtr<LoadingBar> bar(create<LoadingBar>(white, 30));
    bar->setAnchor({0, 0});
    Canvas filled(10, 10);
    filled.draw(bar.get());
    // 30 percent of 10 columns is 3, over 10 rows: 30 pixels.
    EXPECT_EQ(filled.lit(0, 0, 3, 10), 30) << "from the left";
    EXPECT_EQ(filled.litAll(), 30);

    // Given only a background picture, so the mark that appears on selection does not come from a
    // picture file.
    RefPtr<CheckBox> box(create<CheckBox>(white));
    box->setAnchor({0, 0});
    Canvas plain(10, 10);
    plain.draw(box.get());
    EXPECT_PIXEL(plain, 5, 5, kWhite);
    box->setSelected(true);
    Canvas ticked(10, 10);
    ticked.draw(box.get());
    EXPECT_NE(show(ticked.at(5, 5)), show(kWhite)) << "a mark in the middle";
    // The corner keeps the background, so the mark lies over the picture and does not replace it.
    EXPECT_PIXEL(ticked, 0, 0, kWhite);
}

TEST(Render, DamagedAndMissingPicturesDrawNothingAndSaySo) {
    FrameDriver driver;
    const std::string good = solid(driver, "good.png", 16, 16, kRed);
    // Cut inside the pixel data: the size reads, the pixels do not.
    std::string bytes = driver.folder().read("good.png");
    // IDAT is the type name of the chunk with the compressed pixels. Keeping 8 bytes from its
    // start leaves the name and 4 bytes of data, while the header chunk before it stays whole.
    const size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    driver.folder().write("cut.png", bytes.substr(0, data + 8));
    RefPtr<Sprite> cut(Sprite::fromPicture(driver.folder().file("cut.png")));
    ASSERT_NE(cut.get(), nullptr) << "the header is whole";
    cut->setAnchor({0, 0});
    // Cleared after the sprite is made, so the lines checked below come from drawing alone.
    clearLog();
    Canvas canvas(16, 16);
    canvas.draw(cut.get());
    // The second draw is there for the count below: a message per draw would give two lines.
    canvas.draw(cut.get());
    EXPECT_EQ(canvas.litAll(), 0);
    const std::vector<std::string> lines = logLines();
    EXPECT_THAT(lines, Contains(HasSubstr("cut.png not drawn")));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("cut.png not drawn") != std::string::npos;
                            }),
              1)
        << "said once per picture";

    // A picture removed after its sprite was made.
    RefPtr<Sprite> gone(Sprite::fromPicture(good));
    gone->setAnchor({0, 0});
    // Removed after creation but before the first draw. Making the sprite needed only the size, so
    // the missing file is noticed when its pixels are wanted.
    ASSERT_TRUE(Files::get().remove(good));
    clearLog();
    Canvas empty(16, 16);
    empty.draw(gone.get());
    EXPECT_EQ(empty.litAll(), 0);
    EXPECT_THAT(logLines(), Contains(HasSubstr("good.png")));

    // A frame of an image that is gone from the cache.
    RefPtr<Image> orphan(create<Image>());
    // Its picture file was removed above, which does not matter here, as a frame can be made from
    // a path and a rectangle and the check is about the name.
    SpriteFrame* f = create<SpriteFrame>(good, Rect(0, 0, 4, 4));
    SpriteFrameCache::get().add("orphan.png", f);
    ASSERT_TRUE(orphan->loadPicture("orphan.png", PictureSource::Frame));
    // The image already uses the frame, yet drawing it reports the name as missing, so the widget
    // looks the frame up again when drawn.
    SpriteFrameCache::get().remove("orphan.png");
    clearLog();
    empty.draw(orphan.get());
    EXPECT_THAT(logLines(), Contains(HasSubstr("no sprite frame named orphan.png")));
}

TEST(Render, HugeScalesAndPositionsThatAreNoNumbersStayOnThePicture) {
    FrameDriver driver;
    const std::string blue = solid(driver, "blue.png", 4, 4, kBlue);
    // Far past what a pixel index holds: the sprite still covers the whole picture.
    for (float scale : {1e3f, 1e12f, 1e20f, -1e20f}) {
        SCOPED_TRACE(scale);
        RefPtr<Sprite> s(Sprite::fromPicture(blue));
        s->setPosition(10, 10);
        s->setScale(scale);
        Canvas canvas(20, 20);
        canvas.draw(s.get());
        EXPECT_EQ(canvas.litAll(), 400);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Position, rotation and scale are spoiled one at a time and the earlier ones set back to
    // plain values, so each zero count has a single cause.
    for (float v : {nan, inf, -inf}) {
        SCOPED_TRACE(v);
        RefPtr<Sprite> s(Sprite::fromPicture(blue));
        s->setPosition(v, 10);
        Canvas moved(20, 20);
        moved.draw(s.get());
        EXPECT_EQ(moved.litAll(), 0);
        s->setPosition(10, 10);
        s->setRotation(v);
        Canvas turned(20, 20);
        turned.draw(s.get());
        EXPECT_EQ(turned.litAll(), 0);
        s->setRotation(0);
        s->setScale(v);
        Canvas scaled(20, 20);
        scaled.draw(s.get());
        EXPECT_EQ(scaled.litAll(), 0);
    }
}

TEST(Render, AFrameReachingOutsideItsPictureShowsItsInsideInPlace) {
    FrameDriver driver;
    // Red left half and green right half over the top two rows, blue below.
    const std::string picture = writePicture(driver, "halves.png", 4, 4, [](int x, int y) {
        // Each colour has exactly one non-zero channel, which lets the loop below name a pixel by
        // the first channel it finds set.
        return y >= 2 ? kBlue : x < 2 ? kRed : kGreen;
    });
    struct Case {
        const char* what;
        Rect rect;
        // The 4 x 4 content, rows from the top: what each pixel shows ('.' nothing).
        const char* rows[4];
    };
    // The rectangle is in picture pixels from the top left. Rect(2, 0, 4, 4) asks for columns 2 to
    // 5, of which only 2 and 3 exist, giving "gg..". The part that exists keeps its place and is
    // not stretched over the frame.
    const Case cases[] = {
        {"inside", Rect(0, 0, 4, 4), {"rrgg", "rrgg", "bbbb", "bbbb"}},
        {"past the right edge", Rect(2, 0, 4, 4), {"gg..", "gg..", "bb..", "bb.."}},
        {"past the bottom edge", Rect(0, 2, 4, 4), {"bbbb", "bbbb", "....", "...."}},
        {"before the top left corner", Rect(-1, -1, 4, 4), {"....", ".rrg", ".rrg", ".bbb"}},
        {"wholly outside", Rect(10, 10, 4, 4), {"....", "....", "....", "...."}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each round uses the same name, so the new frame has to take the old one's place or the
        // later cases would show the first rectangle.
        SpriteFrameCache::get().add("part.png", create<SpriteFrame>(picture, k.rect));
        RefPtr<Sprite> s(Sprite::fromFrameName("part.png"));
        ASSERT_NE(s.get(), nullptr);
        s->setAnchor({0, 0});
        s->setScale(2); // each picture pixel a 2 x 2 block
        Canvas canvas(8, 8);
        canvas.draw(s.get());
        for (int row = 0; row < 4; ++row) {
            std::string seen;
            for (int col = 0; col < 4; ++col) {
                // One sample from each 2 x 2 block. Row 0 reads y = 7, the top of the canvas, and
                // row 3 reads y = 1; the columns read x = 1, 3, 5 and 7.
                const Color4 c = canvas.at(col * 2 + 1, 7 - row * 2);
                seen += c.r ? 'r' : c.g ? 'g' : c.b ? 'b' : '.';
            }
            EXPECT_EQ(seen, k.rows[row]) << "row " << row;
        }
    }
}

TEST(Render, NestedClippingNodesShowWhereBothStencilsCover) {
    FrameDriver driver;
    RefPtr<ClippingNode> outer(create<ClippingNode>(create<ColorLayer>(kWhite, 10, 20)));
    ColorLayer* innerStencil = create<ColorLayer>(kWhite, 15, 20);
    // The inner stencil now covers x from 5 to 20 and the outer one 0 to 10. They share 5 columns
    // of 20 rows, which is 100 pixels.
    innerStencil->setPosition(5, 0);
    ClippingNode* inner = create<ClippingNode>(innerStencil);
    outer->add(inner);
    inner->add(create<ColorLayer>(kGreen, 20, 20));
    Canvas canvas(20, 20);
    canvas.draw(outer.get());
    EXPECT_EQ(canvas.lit(5, 0, 10, 20), 100);
    EXPECT_EQ(canvas.litAll(), 100);

    // Only the inner test is reversed. The green may now show left of x = 5, and the outer stencil
    // still stops it at 10, so the columns from 0 to 5 remain.
    inner->setInverted(true);
    Canvas inverted(20, 20);
    inverted.draw(outer.get());
    EXPECT_EQ(inverted.lit(0, 0, 5, 20), 100) << "inside the outer, outside the inner";
    EXPECT_EQ(inverted.litAll(), 100);
}

TEST(Render, TextsWithBadBytesOrGlyphsTheFontLacksStayInTheirBox) {
    FrameDriver driver;
    for (const char* text :
         {"\xff\xfe ab \xc3", "\xf0\x9f\x82\xa1\xf0\x9f\x82\xa2", "\x01\x02", "\n\n", ""}) {
        SCOPED_TRACE(text);
        RefPtr<Label> label(Label::withTtf(text, "fnt/1000.TTF", 20));
        // Text that cannot be shown properly still gives a label. Only its drawing is limited.
        ASSERT_NE(label.get(), nullptr);
        label->setAnchor({0, 0});
        label->setPosition(5, 5);
        const Size box = label->contentSize();
        Canvas canvas(120, 100);
        canvas.draw(label.get());
        // The box is rounded up, so a column or row that the text covers only in part counts as
        // inside.
        EXPECT_EQ(canvas.litAll(), canvas.lit(5, 5, 5 + static_cast<int>(std::ceil(box.width)),
                                              5 + static_cast<int>(std::ceil(box.height))));
    }
    // A box too large to draw at its size is drawn smaller, not at all sizes.
    RefPtr<Text> wide(create<Text>("abc", "fnt/1000.TTF", 20));
    wide->setAnchor({0, 0});
    // No pixels are compared: the check is that drawing comes to an end with an enormous finite
    // size and with an infinite one.
    for (Size size : {Size(1e30f, 1e30f), Size(std::numeric_limits<float>::infinity(), 20)}) {
        wide->setContentSize(size);
        Canvas canvas(20, 20);
        canvas.draw(wide.get());
    }
}

TEST(Render, APictureWhoseHeaderClaimsAHugeSizeDrawsNothing) {
    FrameDriver driver;
    const std::string one = solid(driver, "one.png", 1, 1, kRed);
    const std::string bytes = driver.folder().read("one.png");
    // The IHDR chunk: length, type, width and height at 16, its CRC at 29.
    const auto crc = [](const std::string& b, size_t at, size_t n) {
        unsigned c = 0xFFFFFFFFu;
        for (size_t i = at; i < at + n; ++i) {
            c ^= static_cast<unsigned char>(b[i]);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    // PNG stores numbers with the highest byte first: 16385 is 0x4001 and becomes the bytes 00 00
    // 40 01.
    const auto put = [](std::string& b, size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    // At four bytes a pixel, 100000 x 100000 would need 40 billion bytes and 16385 x 16385 just
    // over a thousand million, so the size has to be refused before the pixels are allocated.
    for (unsigned side : {100000u, 16385u}) {
        SCOPED_TRACE(side);
        std::string huge = bytes;
        put(huge, 16, side);
        put(huge, 20, side);
        // Comes after both sizes because it sums them: 4 bytes of type and 13 of data from offset
        // 12, ending at 29. With a stale sum the file could be turned down as damaged, and the
        // size limit would go untested.
        put(huge, 29, crc(huge, 12, 17));
        const std::string name = "huge" + std::to_string(side) + ".png";
        driver.folder().write(name, huge);
        RefPtr<Sprite> s(Sprite::fromPicture(driver.folder().file(name)));
        ASSERT_NE(s.get(), nullptr) << "the header reads";
        // Making the sprite trusts the header's numbers. The limit applies when the pixels are
        // needed.
        EXPECT_EQ(s->contentSize(), Size(static_cast<float>(side), static_cast<float>(side)));
        s->setAnchor({0, 0});
        clearLog();
        Canvas canvas(8, 8);
        canvas.draw(s.get());
        EXPECT_EQ(canvas.litAll(), 0);
        EXPECT_THAT(logLines(),
                    Contains(HasSubstr(name + " not drawn: picture size out of range")));
    }
}

TEST(Render, FramesDecodeNoPictureUntilOneIsAsked) {
    FrameDriver driver;
    Director::get().setDesignResolution(40, 40, ResolutionPolicy::ShowAll);
    const std::string good = solid(driver, "shown.png", 16, 16, kRed);
    // Its header is whole, its pixels are not: decoding it is what leaves a log line.
    std::string bytes = driver.folder().read("shown.png");
    // Written over the same path before any sprite uses it, so the sprite and the button below
    // both refer to the damaged file.
    driver.folder().write("shown.png", bytes.substr(0, bytes.find("IDAT") + 8));
    Scene* scene = create<Scene>();
    Sprite* sprite = Sprite::fromPicture(good);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(20, 20);
    scene->add(sprite);
    scene->add(create<Button>(good));
    scene->add(create<Text>("房号 8", "fnt/1000.TTF", 20));
    Director::get().runFirstScene(scene);
    // Also removes whatever was logged while the scene was built, so only the frames can break the
    // next check.
    clearLog();
    // Steps and time pass with the scene running and nothing asking for a picture of it.
    driver.step(5);
    driver.advance(1);
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr("shown.png not drawn"))))
        << "a plain frame decodes nothing";
    // Proves that the quiet above had meaning: the same scene does log the damaged picture once it
    // is really drawn.
    EXPECT_TRUE(saveScreenshot("asked.png"));
    EXPECT_THAT(logLines(), Contains(HasSubstr("shown.png not drawn")));
}

TEST(Render, ARenderTextureHoldsWhatWasDrawnAndSavesIt) {
    FrameDriver driver;
    const std::string picture = quadrants(driver);
    RefPtr<RenderTexture> target(create<RenderTexture>(8, 6));
    // Fully transparent, so pixels the sprite leaves alone can be told from opaque black in the
    // saved file.
    target->clear(Color4{0, 0, 0, 0});
    Sprite* s = Sprite::fromPicture(picture);
    s->setAnchor({0, 0});
    s->setPosition(1, 1);
    // The sprite is drawn directly, without a scene or a parent.
    target->draw(s);
    ASSERT_TRUE(target->saveToFile("drawn.png"));

    Data file = Files::get().readAll(driver.folder().file("drawn.png"));
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    std::string error;
    ASSERT_TRUE(decodePng(file, &w, &h, &rgba, &error)) << error;
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 6);
    // The file gives back the texture's bytes unchanged, alpha included, in the same row order.
    EXPECT_EQ(rgba, target->pixels());
    // Counts rows from the top like the decoded data, so unlike Canvas::at it does not flip y.
    const auto px = [&](int x, int rowFromTop) {
        const unsigned char* p = &rgba[(static_cast<size_t>(rowFromTop) * w + x) * 4];
        return Color4{p[0], p[1], p[2], p[3]};
    };
    // Bottom left at (1, 1): rows 1..4 from the top hold the picture.
    EXPECT_EQ(show(px(1, 1)), show(kRed));
    EXPECT_EQ(show(px(4, 1)), show(kGreen));
    EXPECT_EQ(show(px(1, 4)), show(kBlue));
    EXPECT_EQ(show(px(4, 4)), show(kWhite));
    EXPECT_EQ(show(px(0, 0)), show(Color4{0, 0, 0, 0})) << "the clear shows elsewhere";
    EXPECT_EQ(show(px(7, 5)), show(Color4{0, 0, 0, 0}));

    // Larger than the screen is fine; past any picture's size it is refused, not allocated.
    RefPtr<RenderTexture> large(create<RenderTexture>(3000, 2000));
    ASSERT_NE(large.get(), nullptr);
    large->draw(create<ColorLayer>(Color4{0, 0, 255, 255}, 4000, 4000));
    // Index 2 is the blue of the first pixel and the last byte is the alpha of the final one, so
    // both ends of the buffer were reached.
    EXPECT_EQ(large->pixels()[2], 255);
    EXPECT_EQ(large->pixels().back(), 255);
    clearLog();
    EXPECT_EQ(create<RenderTexture>(0, 10), nullptr);
    EXPECT_EQ(create<RenderTexture>(100000, 100000), nullptr);
    // One side over the limit is enough, even when the picture would have few pixels in all.
    EXPECT_EQ(create<RenderTexture>(10, RenderTexture::kMaxSide + 1), nullptr);
    EXPECT_THAT(logLines(), Contains(HasSubstr("RenderTexture: 100000 x 100000 is larger")));
}

TEST(Render, AScreenshotDrawsTheRunningSceneAtTheVisibleSize) {
    FrameDriver driver;
    // Comes before a scene is started: with nothing to draw, the call returns false and logs the
    // file's name.
    EXPECT_FALSE(saveScreenshot("none.png")) << "no scene runs";
    EXPECT_THAT(logLines(), Contains(HasSubstr("screenshot none.png not taken")));

    Director::get().setDesignResolution(32, 24, ResolutionPolicy::ShowAll);
    Scene* scene = create<Scene>();
    ColorLayer* shade = create<ColorLayer>(Color4{0, 0, 255, 255}, 10, 8);
    // The layer is placed by its bottom left corner and covers x from 2 to 12 and y from 2 to 10.
    // So (11, 9) is its last pixel and (12, 2) the first one beside it.
    shade->setPosition(2, 2);
    scene->add(shade);
    Director::get().runFirstScene(scene);
    driver.step();
    ASSERT_TRUE(saveScreenshot("screen.png"));
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    std::string error;
    ASSERT_TRUE(
        decodePng(Files::get().readAll(driver.folder().file("screen.png")), &w, &h, &rgba, &error))
        << error;
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    // The decoded rows start at the top, so y is flipped to use the scene's coordinates.
    const auto px = [&](int x, int y) { // y up
        const unsigned char* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        return Color4{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(show(px(2, 2)), show(kBlue));
    EXPECT_EQ(show(px(11, 9)), show(kBlue));
    EXPECT_EQ(show(px(12, 2)), show(kBlack)) << "the screen is opaque black elsewhere";
}

TEST(Render, UnturnedPicturesBlendAsTurnedOnesDo) {
    // Unturned pictures take a quicker road; a full turn takes the general one, which must
    // give the same pixels for every fade, tint, clip and target.
    FrameDriver driver;
    // Returns a picture function with its flag copied in, since the parameter is gone by the time
    // the function is called.
    const auto colours = [](bool opaque) {
        return [opaque](int x, int y) {
            // Neighbouring pixels differ in each channel, so reading the wrong source pixel shows.
            // The translucent alpha runs from 0 at the first pixel and wraps at the last: 4 * 60 +
            // 2 * 25 = 290 becomes 34.
            return Color4{static_cast<unsigned char>(40 * x + 17),
                          static_cast<unsigned char>(90 * y),
                          static_cast<unsigned char>(250 - 30 * x),
                          static_cast<unsigned char>(opaque ? 255 : (x * 60 + y * 25) % 256)};
        };
    };
    const std::string solidPicture = writePicture(driver, "mixed.png", 5, 3, colours(true));
    const std::string glassPicture = writePicture(driver, "glassy.png", 5, 3, colours(false));
    struct Case {
        const char* what;
        bool glass;
        unsigned char opacity;
        Color3 tint;
        bool clipped;
    };
    const Case cases[] = {
        {"opaque, faded", false, 100, Color3{255, 255, 255}, false},
        {"opaque, faded, tinted", false, 200, Color3{250, 128, 3}, false},
        {"opaque, faded, clipped", false, 77, Color3{255, 255, 255}, true},
        {"translucent", true, 255, Color3{255, 255, 255}, false},
        {"translucent, faded, tinted, clipped", true, 150, Color3{10, 200, 90}, true},
    };
    constexpr int kW = 24, kH = 16;
    for (const Case& k : cases) {
        for (const bool opaqueTarget : {true, false}) {
            SCOPED_TRACE(std::string(k.what) + (opaqueTarget ? ", opaque target" : ", clear"));
            std::vector<unsigned char> drawn[2];
            for (int turned = 0; turned < 2; ++turned) {
                RefPtr<Panel> panel(create<Panel>());
                panel->setContentSize(Size(kW, kH));
                if (k.clipped) {
                    // Fractional sizes and positions put the clip edges inside pixels, where two
                    // ways of rounding would first disagree.
                    panel->setContentSize(Size(15.3f, 9.6f));
                    panel->setPosition(3.2f, 2.1f);
                    panel->setClipping(true);
                }
                Sprite* s = Sprite::fromPicture(k.glass ? glassPicture : solidPicture);
                s->setAnchor({0, 0});
                // The scaled sprite is 16.5 x 12.9. In the clipped case it runs from -1.1 to 15.4
                // and from -0.6 to 12.3, past all four sides of the 15.3 x 9.6 panel, so each clip
                // edge cuts it.
                s->setPosition(k.clipped ? -1.1f : 1.3f, k.clipped ? -0.6f : 0.4f);
                s->setScale(3.3f, 4.3f);
                s->setOpacity(k.opacity);
                s->setColor(k.tint);
                // A turn of 360 degrees leaves the geometry as it was, so any difference comes
                // from the way of drawing.
                s->setRotation(turned ? 360.0f : 0.0f);
                panel->add(s);
                std::vector<unsigned char>& px = drawn[turned];
                px.assign(static_cast<size_t>(kW) * kH * 4, 0);
                // A varied background instead of a Canvas's black, so that a wrong blend with the
                // target shows. Alpha is 255 throughout for the opaque target and varies from
                // pixel to pixel for the other.
                for (size_t i = 0; i < px.size(); ++i)
                    px[i] = static_cast<unsigned char>(
                        i % 4 == 3 ? (opaqueTarget ? 255 : (i * 7) % 256) : (i * 13) % 256);
                Renderer::draw(panel.get(), px.data(), kW, kH, Affine());
            }
            // Byte for byte, without a tolerance: both ways must also round alike.
            EXPECT_EQ(drawn[0], drawn[1]);
        }
    }
}

} // namespace
