/*
 * Checks the poker card sprite: suit and point make a picture name, the name picks a frame of the
 * card sheet, and without such a frame no card is made or changed. The same name decides which
 * card carries the horse sign, by comparison with the one held in the shared player object. The
 * fixture therefore loads the sheet and empties that name before each test, and undoes both
 * afterwards. The remaining tests cover the touched mark with its sound and the grey look, which
 * goes through a picture file and back to the frame.
 */
#include "CConfig/Singleton.h"
#include "GameTable/GPoker/PokerCard.h"
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GPoker::PokerCard;
using hostkit::Node;

class PokerCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostkit::Settings::get().reload();
        // Set after the reload, so that a value read by the reload cannot replace it.
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        // The cards do not load the sheet themselves, and without it create gives null, so a
        // failure here ends the test at once.
        ASSERT_TRUE(hostkit::loadSpriteSheet(PokerCard::kSheet));
        player()->setHorseCard("");
    }
    void TearDown() override {
        // The player object outlives the test; a name left in it would put a sign on cards made by
        // later tests.
        player()->setHorseCard("");
        // One test removes the sheet itself, so this may be the second removal and has to be
        // harmless then.
        hostkit::removeSpriteSheet(PokerCard::kSheet);
    }
    static cPlayer* player() { return Singleton<cPlayer>::mSingleton; }
    // Counts over the whole recorded list, so expected numbers add up through a test.
    static size_t effectsOf(const std::string& path) {
        size_t n = 0;
        for (const std::string& played : hktest::playedEffects())
            n += played == path ? 1 : 0;
        return n;
    }

    // As members, both are built before SetUp runs and destroyed after TearDown, so they are there
    // while the sheet is loaded and removed.
    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
};

TEST_F(PokerCardTest, PictureNamesOfSuitAndPoint) {
    struct Case {
        int suit, point;
        const char* name;
    };
    // Suits 1 to 4 give D, C, H and S, and the point follows as a plain number, so 14 stays 14. A
    // suit outside that range, or point 0, gives the back.
    const Case cases[] = {{4, 14, "S14.png"}, {3, 12, "H12.png"}, {1, 2, "D2.png"},
                          {2, 10, "C10.png"}, {1, 0, "card.png"}, {5, 9, "card.png"},
                          {0, 9, "card.png"}, {-1, 3, "card.png"}};
    for (const Case& c : cases)
        EXPECT_EQ(PokerCard::getCardTextureFileName(c.suit, c.point), c.name)
            << c.suit << "/" << c.point;
}

TEST_F(PokerCardTest, EveryCardOfTheSheetAndTheBackAreMade) {
    // Four suits of thirteen points, 2 to 14, make 52 cards; each must have a frame under exactly
    // the name the naming function builds.
    for (int suit = 1; suit <= 4; ++suit) {
        for (int point = 2; point <= 14; ++point) {
            PokerCard* card = PokerCard::create(suit, point);
            ASSERT_NE(card, nullptr) << suit << "/" << point;
            EXPECT_EQ(card->getCardType(), suit);
            EXPECT_EQ(card->getCardValue(), point);
            EXPECT_EQ(card->frameName(), PokerCard::getCardTextureFileName(suit, point));
            EXPECT_GT(card->contentSize().width, 0);
            // The fan and the hint predicates read the card through its face.
            const GPoker::PokerCardFace* face = card;
            EXPECT_EQ(face->getCardValue(), point);
        }
    }
    PokerCard* back = PokerCard::create(0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frameName(), "card.png");
    // No frame for the picture name: no card.
    EXPECT_EQ(PokerCard::create(1, 20), nullptr);
    // H12 could be made in the loop above, so null here comes from the missing sheet and not from
    // the card.
    hostkit::removeSpriteSheet(PokerCard::kSheet);
    EXPECT_EQ(PokerCard::create(3, 12), nullptr);
}

TEST_F(PokerCardTest, SetCardValueShowsTheOtherCardAndKeepsAMissingFrameOut) {
    PokerCard* card = PokerCard::create(3, 12);
    ASSERT_NE(card, nullptr);
    card->setCardValue(4, 14);
    EXPECT_EQ(card->frameName(), "S14.png");
    EXPECT_EQ(card->getCardType(), 4);
    EXPECT_EQ(card->getCardValue(), 14);
    // Turning to the back clears the value along with the picture.
    card->setCardValue(0, 0);
    EXPECT_EQ(card->frameName(), "card.png");
    EXPECT_EQ(card->getCardValue(), 0);
    card->setCardValue(2, 30); // no such frame: the card stays as it was
    // The change is refused as a whole: the value stays 0 instead of becoming 30, so picture and
    // value still belong together.
    EXPECT_EQ(card->frameName(), "card.png");
    EXPECT_EQ(card->getCardValue(), 0);
}

TEST_F(PokerCardTest, TheHorseCardGetsItsSignAtCreationOnly) {
    // The name has to be set before the cards are made, since it is compared at creation.
    player()->setHorseCard("H12.png");
    PokerCard* horse = PokerCard::create(3, 12);
    PokerCard* other = PokerCard::create(3, 11);
    ASSERT_NE(horse, nullptr);
    ASSERT_NE(other, nullptr);
    Node* sign = horse->childByName("Morse");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->localZ(), 99);
    // Anchor (0, 1) is the sign's upper left corner. With y growing upwards, that corner sits 5 in
    // from the card's left edge and 5 below its top.
    EXPECT_EQ(sign->anchor(), hostkit::Point(0, 1));
    EXPECT_EQ(sign->position(), hostkit::Point(5, horse->contentSize().height - 5));
    EXPECT_EQ(other->childByName("Morse"), nullptr);

    // A card changed later keeps or lacks the sign as it was made.
    horse->setCardValue(1, 5);
    other->setCardValue(3, 12);
    EXPECT_NE(horse->childByName("Morse"), nullptr);
    EXPECT_EQ(other->childByName("Morse"), nullptr);
    other->showMorseSprite(); // no sign: nothing happens
    EXPECT_EQ(other->childByName("Morse"), nullptr);
    sign->setVisible(false);
    horse->showMorseSprite();
    EXPECT_TRUE(sign->isVisible());

    // No horse card in the room: no card has a sign, not even the back.
    player()->setHorseCard("");
    PokerCard* back = PokerCard::create(0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->childByName("Morse"), nullptr);
}

TEST_F(PokerCardTest, HorseSignOnLayoutPictures) {
    player()->setHorseCard("S14.png");
    // These are layout pictures, not cards, so the name of the frame they show is what gets
    // compared with the horse card.
    auto* ace = hostkit::create<hostkit::Image>("S14.png", hostkit::PictureSource::Frame);
    auto* king = hostkit::create<hostkit::Image>("S13.png", hostkit::PictureSource::Frame);
    ASSERT_NE(ace, nullptr);
    ASSERT_NE(king, nullptr);
    // The arguments say D2 but the picture is S14, so the sign appears; the king is passed as 4
    // and 14 and still gets none.
    PokerCard::showHorseCard(1, 2, ace); // suit and point are not read
    PokerCard::showHorseCard(4, 14, king);
    PokerCard::showHorseCard(4, 14, nullptr);
    ASSERT_NE(ace->childByName("Morse"), nullptr);
    EXPECT_EQ(ace->childByName("Morse")->position(),
              hostkit::Point(5, ace->contentSize().height - 5));
    EXPECT_EQ(king->childByName("Morse"), nullptr);

    // Once per picture; a hidden sign is shown again.
    ace->childByName("Morse")->setVisible(false);
    PokerCard::addHorseToCard(ace);
    // A count of one shows that the old sign was made visible again rather than covered by a
    // second.
    EXPECT_EQ(ace->childCount(), 1u);
    EXPECT_TRUE(ace->childByName("Morse")->isVisible());
    PokerCard::addHorseToCard(nullptr);
}

TEST_F(PokerCardTest, TouchedOverlayOnceWithTheCardSound) {
    PokerCard* card = PokerCard::create(2, 7);
    ASSERT_NE(card, nullptr);
    // The second call must stop before it plays anything: one mark and one sound are expected for
    // the pair.
    card->addTouchedLayer();
    card->addTouchedLayer();
    size_t marks = 0;
    for (Node* child : card->children())
        marks += child->tag() == PokerCard::kTouchedTag ? 1 : 0;
    EXPECT_EQ(marks, 1u);
    auto* mark = dynamic_cast<hostkit::Sprite*>(card->childByTag(PokerCard::kTouchedTag));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->pictureName(), "GPoker/ui/card_mark.png");
    EXPECT_EQ(mark->anchor(), hostkit::Point(0, 0));
    EXPECT_EQ(mark->position(), hostkit::Point(0, 0));
    // Above the card itself but below the horse sign, which has 99.
    EXPECT_EQ(mark->localZ(), 1);
    EXPECT_EQ(effectsOf("GPoker/audio/Special_Dispatch.mp3"), 1u);

    card->removeTouchedLayer();
    EXPECT_EQ(card->childByTag(PokerCard::kTouchedTag), nullptr);
    card->removeTouchedLayer(); // harmless without one
    card->addTouchedLayer();
    EXPECT_NE(card->childByTag(PokerCard::kTouchedTag), nullptr);
    EXPECT_EQ(effectsOf("GPoker/audio/Special_Dispatch.mp3"), 2u);
}

TEST_F(PokerCardTest, GreyArithmeticOverAGivenImage) {
    // r, g, b, a in; the grey byte out. Weights 0.1, 0.6 and 0.3 of the bytes in image order,
    // truncated; alpha untouched.
    struct Case {
        unsigned char r, g, b, a, grey;
    };
    // 200, 100, 50 gives 20 + 60 + 15 = 95, and blue 255 alone gives 76.5, cut to 76. The rows of
    // equal bytes, 255 and 1, are sensitive to rounding: a sum a hair under the whole number would
    // be cut to one less.
    const Case cases[] = {
        {255, 255, 255, 255, 255}, {0, 0, 0, 0, 0},      {200, 100, 50, 77, 95},
        {255, 0, 0, 10, 25},       {0, 255, 0, 20, 153}, {0, 0, 255, 30, 76},
        {9, 0, 0, 255, 0},         {1, 1, 1, 128, 1},    {13, 7, 3, 5, 6},
    };
    std::vector<unsigned char> pixels;
    for (const Case& c : cases)
        pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
    // Nine pixels of four bytes plus this one make 37 bytes, so a loop that ran to the end in
    // steps of four would touch it.
    pixels.push_back(42); // a trailing partial pixel is left alone
    PokerCard::grayPixels(pixels);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixels[i * 4], cases[i].grey);
        EXPECT_EQ(pixels[i * 4 + 1], cases[i].grey);
        EXPECT_EQ(pixels[i * 4 + 2], cases[i].grey);
        EXPECT_EQ(pixels[i * 4 + 3], cases[i].a);
    }
    EXPECT_EQ(pixels.back(), 42);
}

TEST_F(PokerCardTest, GreyLookReplacesThePictureAndFalseRestoresTheFrame) {
    PokerCard* card = PokerCard::create(3, 12);
    ASSERT_NE(card, nullptr);
    const hostkit::Size size = card->contentSize();
    card->setGray(true);
    // The card drawn into the render target, read back in grey, becomes its picture.
    EXPECT_TRUE(card->frameName().empty());
    // The file name is built from the frame name, so it has to be taken while the card still shows
    // its frame.
    EXPECT_EQ(card->pictureName(), hostkit::Files::get().writablePath() + "gray_H12.png");
    EXPECT_EQ(card->contentSize(), size);
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    std::string error;
    ASSERT_TRUE(hostkit::decodePng(hostkit::Files::get().readAll(card->pictureName()), &width,
                                   &height, &rgba, &error))
        << error;
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 130);
    size_t drawn = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        EXPECT_TRUE(rgba[i] == rgba[i + 1] && rgba[i + 1] == rgba[i + 2]) << "pixel " << i / 4;
        // A fully transparent picture would pass the grey comparison, so pixels with some alpha
        // are counted to prove that something was drawn.
        drawn += rgba[i + 3] > 0 ? 1 : 0;
        // Stops at the first bad pixel; otherwise a wrong picture could report up to 96 x 130 =
        // 12480 failures.
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(drawn, 0u) << "the card was drawn";
    card->setGray(false);
    EXPECT_EQ(card->frameName(), "H12.png");
    // The grey look changes the picture alone; the card's value comes through both switches
    // unchanged.
    EXPECT_EQ(card->getCardValue(), 12);
}

} // namespace
