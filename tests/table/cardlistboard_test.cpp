/*
 * Drives a touchable card fan in a running scene on a manual clock and checks its timed deals,
 * layout, touch gestures and batch adds and removals. The fixture loads the card pictures, puts
 * the fan on the scene and counts its two callbacks, while helpers read back the cards and the
 * played sounds. Tests act through the fan's own calls or through touches sent to the director,
 * then let time pass, since dealing and raising take several steps. Cards are compared as text in
 * card order, highest first, so a wrong order fails as well as a wrong set.
 */
#include "GameTable/GPoker/CardListBoard.h"
#include "GameTable/GPoker/PokerCard.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/ui/LayoutLoader.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"
#include "table/CardText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GPoker::CardListBoard;
using GPoker::PokerCard;
using hostkit::Point;

const char* const kDealSound = "GPoker/audio/Special_Dispatch.mp3";

std::string text(const std::vector<POKER>& cards) {
    return tabletest::text(cards);
}

// Gives each test a fresh scene, fan and pair of counters, so counts start from zero and exact
// numbers can be expected.
class CardListBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        hktest::useGameScreen();
        hostkit::Director& director = hostkit::Director::get();
        hostkit::Settings::get().reload();
        // The sound counts below rely on effects being switched on, whatever the reloaded settings
        // hold.
        hostkit::Settings::get().setBool("_SOUND_VOL", true);
        director.runFirstScene(hostkit::create<hostkit::Scene>());
        driver_.step();
        scene_ = director.runningScene();
        // Loaded before any card is made, because a card without a picture ends a deal early.
        ASSERT_TRUE(hostkit::loadSpriteSheet(PokerCard::kSheet));
        fan_ = CardListBoard::create(true);
        ASSERT_NE(fan_, nullptr);
        fan_->setPosition(568, 200);
        fan_->setEndFunction([this] { ++ends_; });
        fan_->setClearCardIndexFunction([this] { ++clears_; });
        scene_->add(fan_);
    }
    void TearDown() override { hostkit::removeSpriteSheet(PokerCard::kSheet); }

    // Every card in the fan, raised ones included, in the fan's own order.
    std::vector<POKER> left() const {
        std::vector<POKER> out;
        fan_->getLeftCardToPoker(out);
        return out;
    }
    // The raised cards only. A card counts as raised by its state, not its height, so this can be
    // read while it is still moving.
    std::vector<POKER> up() const {
        std::vector<POKER> out;
        fan_->getUpCards(&out);
        return out;
    }
    // The world point over card i, `dx` right of its left edge and `dy` above its foot.
    Point over(size_t i, float dx = 10, float dy = 60) const {
        // Reads the card's current position, so the point rises with a raised card. With 65
        // spacing, over(2) on a lowered card is (140, 60) in the fan, inside the strip that card 3
        // leaves uncovered.
        const PokerCard* card = fan_->cards().at(i).get();
        return fan_->toWorldSpace(Point(card->position().x + dx, card->position().y + dy));
    }
    // Counts one sound file that serves a dealt card, a non-empty batch removal and a touched card
    // alike, so expected numbers are sums of these.
    static size_t sounds() {
        size_t n = 0;
        for (const std::string& played : hktest::playedEffects())
            n += played == kDealSound ? 1 : 0;
        return n;
    }
    // Adding at once plays no sound, so counts after this helper start at zero. The half second
    // lets movement finish before positions are read.
    void dealAllAtOnce(const std::string& cards) {
        fan_->addCardAllOnce(tabletest::cards(cards), false);
        driver_.advance(0.5);
    }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    // Neither pointer is owned by the fixture; the fan is handed to the scene.
    hostkit::Scene* scene_ = nullptr;
    CardListBoard* fan_ = nullptr;
    int ends_ = 0;
    // Rises when a deal ends and when a tap outside lowers the cards, but not when a gesture
    // toggles cards.
    int clears_ = 0;
};

// In card order except for the threes: 3D stands before 3C here, while the fan puts 3C first,
// which shows that it sorts what it is given.
const char* const kHand = "AS AH KD QC 10S 9H 9D 8C 5S 4H 3D 3C 2S";

// Thirteen cards take 13 steps of 0.1 s, and a 14th step ends the deal, so the end callback must
// still be silent when the last card lies in the fan. The 14 sounds are 13 cards plus the batch
// removal that starts a deal.
TEST_F(CardListBoardTest, DealAddsOneLoweredCardEveryTenthThenEndsOnce) {
    fan_->addCardOneByOne(tabletest::cards(kHand));
    EXPECT_TRUE(fan_->isDealing());
    for (size_t n = 1; n <= 13; ++n) {
        SCOPED_TRACE(n);
        driver_.advance(0.1);
        ASSERT_EQ(fan_->cards().size(), n);
        // Each dealt card joins lowered, and the fan stays in card order.
        for (const auto& card : fan_->cards())
            EXPECT_EQ(card->name(), "down");
        std::vector<POKER> now = left();
        EXPECT_TRUE(std::is_sorted(now.begin(), now.end(), [](const POKER& a, const POKER& b) {
            return PokerPointSuitCompare(a, b);
        }));
        EXPECT_EQ(ends_, 0);
    }
    EXPECT_EQ(text(left()), "AS AH KD QC 10S 9H 9D 8C 5S 4H 3C 3D 2S");
    driver_.advance(0.1); // the final step lowers all and ends
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(clears_, 1);
    EXPECT_FALSE(fan_->isDealing());
    // A further second shows that the deal does not run its final step again.
    driver_.advance(1.0);
    EXPECT_EQ(ends_, 1);
    // One sound per dealt card; the list held nothing of the fan, but it was not empty.
    EXPECT_EQ(sounds(), 14u);
    EXPECT_FALSE(fan_->isScheduled(CardListBoard::kDealKey));
}

// While a node named ReconnectLoading is on the scene, dealt cards make no sound; the removal at
// the start of each deal still does.
TEST_F(CardListBoardTest, NoDealSoundUnderTheReconnectOverlayAndANewDealReplacesTheOld) {
    auto* overlay = hostkit::create<hostkit::Node>();
    overlay->setName("ReconnectLoading");
    scene_->add(overlay);
    fan_->addCardOneByOne(tabletest::cards("AS AH KD"));
    driver_.advance(0.25);
    EXPECT_EQ(fan_->cards().size(), 2u);
    EXPECT_EQ(sounds(), 1u); // the batch removal only

    // A new deal removes its own cards from the fan and starts again; the old one is dropped.
    fan_->addCardOneByOne(tabletest::cards("AH 2C"));
    EXPECT_EQ(text(left()), "AS");
    // Two cards and the final step make three steps. The end count of 1 also shows that the
    // replaced deal never reported its end.
    driver_.advance(0.3);
    EXPECT_EQ(text(left()), "AS AH 2C");
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(sounds(), 2u);

    fan_->addCardOneByOne(tabletest::cards("5D 6D 7D"));
    driver_.advance(0.1);
    // Clearing in the middle of a deal must stop it too, or the two remaining cards would appear
    // in the emptied fan.
    fan_->clear();
    EXPECT_TRUE(fan_->cards().empty());
    EXPECT_EQ(fan_->childCount(), 0u);
    driver_.advance(1.0);
    EXPECT_TRUE(fan_->cards().empty());
    EXPECT_EQ(ends_, 1);
    // An empty deal does nothing; addCardBack deals it (only the final step).
    fan_->addCardOneByOne({});
    driver_.advance(0.2);
    EXPECT_EQ(ends_, 1);
    fan_->addCardBack({});
    driver_.advance(0.2);
    EXPECT_EQ(ends_, 2);
}

// The deal stops at the second card: KH behind it is never dealt, the schedule is removed and the
// end callback does not fire.
TEST_F(CardListBoardTest, ACardWithoutPictureEndsTheDealOutsideTheGameScene) {
    std::vector<POKER> hand = tabletest::cards("AS KH");
    hand.insert(hand.begin() + 1, POKER(1, 20)); // no such card picture
    fan_->addCardOneByOne(hand);
    driver_.advance(1.0);
    EXPECT_EQ(text(left()), "AS");
    EXPECT_FALSE(fan_->isDealing());
    EXPECT_FALSE(fan_->isScheduled(CardListBoard::kDealKey));
    EXPECT_EQ(ends_, 0);
}

TEST_F(CardListBoardTest, SpacingFollowsTheFirstCardAndTheCount) {
    struct Case {
        size_t count;
        float scale;
        float spacing;
    };
    // (w + 988) / n, at most 65; cards are 96 wide.
    const Case cases[] = {{1, 1, 65},
                          {3, 1, 65},
                          {13, 1, 65},
                          {16, 1, 65},
                          {17, 1, 1084.f / 17},
                          {20, 1, 1084.f / 20},
                          {20, 0.5f, 1036.f / 20}};
    // For 16 cards 1084 / 16 is 67.75, cut to 65; for 17 it is about 63.8, the first count that
    // squeezes the fan. At half scale the width is 48, so 20 cards get 1036 / 20 = 51.8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        fan_->clear();
        std::vector<POKER> cards;
        // The first value cycles through 1 to 4 and the second goes up after every fourth card, so
        // no card occurs twice.
        for (size_t i = 0; i < c.count; ++i)
            cards.push_back(POKER(static_cast<int8_t>(1 + i % 4), static_cast<int8_t>(2 + i / 4)));
        fan_->addCardAllOnce(cards, false);
        // Only the front card is scaled, which proves that width, height and spacing are taken
        // from it and not from the others.
        fan_->cards().front()->setScale(c.scale);
        fan_->addCardAllOnce({}, false); // lays the fan out again
        const float w = 96 * c.scale;
        const float h = 130 * c.scale;
        EXPECT_FLOAT_EQ(fan_->contentSize().width, w + static_cast<float>(c.count - 1) * c.spacing);
        EXPECT_FLOAT_EQ(fan_->contentSize().height, h);
        for (size_t i = 0; i < fan_->cards().size(); ++i) {
            const PokerCard* card = fan_->cards()[i].get();
            EXPECT_FLOAT_EQ(card->position().x, c.spacing * static_cast<float>(i));
            EXPECT_EQ(card->position().y, 0);
            EXPECT_EQ(card->localZ(), static_cast<int>(i) + 1);
            EXPECT_EQ(card->anchor(), Point(0, 0));
        }
    }
}

// KD is raised beforehand, so the slide over AH, KD, QC and 10S must lower it while raising the
// other three.
TEST_F(CardListBoardTest, SlidingOverFourCardsTogglesExactlyThoseFour) {
    dealAllAtOnce(kHand);
    fan_->upCards(tabletest::cards("KD"));
    driver_.advance(0.5);
    auto& events = hostkit::Director::get().events();
    ASSERT_TRUE(events.touchBegan(over(1)));
    events.touchMoved(over(2));
    events.touchMoved(over(2, 30)); // the same card again
    events.touchMoved(over(3));
    // Touched cards wear the overlay, each once, with the card sound.
    EXPECT_NE(fan_->cards()[2]->childByTag(PokerCard::kTouchedTag), nullptr);
    // Lifting over a card not yet visited still adds it to the gesture, hence four sounds.
    // Toggling waits for this moment; until then the cards only wear the overlay.
    events.touchEnded(over(4));
    EXPECT_EQ(sounds(), 4u);
    for (const auto& card : fan_->cards())
        EXPECT_EQ(card->childByTag(PokerCard::kTouchedTag), nullptr);
    driver_.advance(0.5);
    EXPECT_EQ(text(up()), "AH QC 10S");
    EXPECT_EQ(fan_->cards()[1]->position().y, 30);
    EXPECT_EQ(fan_->cards()[2]->position().y, 0);
    EXPECT_EQ(clears_, 0);

    // A tap on a raised card lowers it.
    EXPECT_TRUE(driver_.tap(over(3, 10, 100)));
    driver_.advance(0.5);
    EXPECT_EQ(text(up()), "AH 10S");
    EXPECT_EQ(fan_->cards()[3]->position().y, 0);
}

// Cards are 96 wide at 65 spacing, so neighbours share 31. An offset of 70 is therefore 5 past the
// left edge of card 4, and 90 on the last card hits a part that would be covered on any other.
TEST_F(CardListBoardTest, TheUppermostCardOfAnOverlapWins) {
    dealAllAtOnce(kHand);
    // 20 right of card 3's left edge card 3 lies over card 2; at 70 card 4 lies over card 3.
    EXPECT_TRUE(driver_.tap(over(3, 20)));
    EXPECT_EQ(text(up()), "QC");
    EXPECT_TRUE(driver_.tap(over(3, 70)));
    EXPECT_EQ(text(up()), "QC 10S");
    // The last card shows whole.
    EXPECT_TRUE(driver_.tap(over(12, 90)));
    EXPECT_EQ(text(up()), "QC 10S 2S");
}

TEST_F(CardListBoardTest, EmptyAreaChangesNothingAndOutsideLowersAll) {
    dealAllAtOnce("AS KH QD");
    fan_->upCards(tabletest::cards("AS KH QD"));
    driver_.advance(0.5);
    // All raised: the strip under them is the fan's, but no card's.
    EXPECT_TRUE(driver_.tap(fan_->toWorldSpace(Point(75, 10))));
    driver_.advance(0.5);
    EXPECT_EQ(text(up()), "AS KH QD");
    EXPECT_EQ(clears_, 0);

    // Outside the fan the tap is not claimed, yet it still lowers the cards and fires the clear
    // callback once.
    EXPECT_FALSE(driver_.tap(Point(20, 620)));
    driver_.advance(0.5);
    EXPECT_TRUE(up().empty());
    EXPECT_EQ(clears_, 1);
    for (const auto& card : fan_->cards())
        EXPECT_EQ(card->position().y, 0);
}

TEST_F(CardListBoardTest, UntouchableFanTakesNoTouches) {
    CardListBoard* shown = CardListBoard::create(false);
    ASSERT_NE(shown, nullptr);
    // The touchable fan stands at the same place and would take the tap itself.
    scene_->remove(fan_);
    shown->setPosition(568, 200);
    scene_->add(shown);
    shown->addCardAllOnce(tabletest::cards("AS KH"), false);
    EXPECT_FALSE(driver_.tap(shown->toWorldSpace(Point(10, 60))));
    std::vector<POKER> raised;
    shown->getUpCards(&raised);
    EXPECT_TRUE(raised.empty());
}

// Each call replaces the raised set, so the cases need no reset and an empty list lowers
// everything. The ace moves to the end only for the complete five-card wheel; with four of its
// cards it stays first.
TEST_F(CardListBoardTest, UpCardsRaisesExactlyTheListAndTheWheelReadsAceLast) {
    dealAllAtOnce("AS KH QD JC 10S 5H 4D 3C 2S 9H");
    struct Case {
        const char* raise;
        const char* reported;
    };
    const Case cases[] = {
        {"AS 5H 4D 3C 2S", "5H 4D 3C 2S AS"},
        {"AS KH QD JC 10S", "AS KH QD JC 10S"},
        {"AS 5H 4D 3C", "AS 5H 4D 3C"},
        {"9H 5H", "9H 5H"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raise);
        fan_->upCards(tabletest::cards(c.raise));
        driver_.advance(0.5);
        EXPECT_EQ(text(up()), c.reported);
        for (const auto& card : fan_->cards())
            EXPECT_EQ(card->position().y, card->name() == "up" ? 30 : 0);
    }
    // A null list must be tolerated.
    fan_->getUpCards(nullptr);
    std::vector<POKER> touched;
    fan_->getTouchedCards(&touched);
    EXPECT_TRUE(touched.empty());
}

TEST_F(CardListBoardTest, ARowGivenBackJoinsLoweredInCardOrderAndRaisedCardsStayRaised) {
    dealAllAtOnce(kHand);
    // One sound for the whole batch of three; an empty batch makes none.
    fan_->removeCardAllOnce(tabletest::cards("AS KD 3C"));
    EXPECT_EQ(sounds(), 1u);
    fan_->removeCardAllOnce({});
    EXPECT_EQ(sounds(), 1u);
    EXPECT_EQ(fan_->cards().size(), 10u);
    fan_->upCards(tabletest::cards("4H"));
    driver_.advance(0.1); // mid-rise
    // Adding lays the fan out again and must put the half-risen 4H at its full 30 at once, as no
    // time passes before the check.
    fan_->addCardAllOnce(tabletest::cards("3C AS KD"), false);
    EXPECT_EQ(text(left()), "AS AH KD QC 10S 9H 9D 8C 5S 4H 3C 3D 2S");
    for (const auto& card : fan_->cards())
        EXPECT_EQ(card->position().y, card->name() == "up" ? 30 : 0);
    EXPECT_EQ(text(up()), "4H");

    fan_->setBackCard();
    for (const auto& card : fan_->cards())
        EXPECT_EQ(card->frameName(), "card.png");
}

// Cancelling must also forget the touched cards. Were they kept, the following tap on 9H would
// toggle AH, KD and QC along with it.
TEST_F(CardListBoardTest, ACancelledTouchTogglesNothingAndTakesItsMarksAway) {
    dealAllAtOnce(kHand);
    auto& events = hostkit::Director::get().events();
    ASSERT_TRUE(events.touchBegan(over(1)));
    events.touchMoved(over(2));
    events.touchMoved(over(3));
    events.touchCancelled(over(3));
    for (size_t i = 0; i < fan_->cards().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fan_->cards()[i]->childByTag(PokerCard::kTouchedTag), nullptr);
        EXPECT_EQ(fan_->cards()[i]->tag(), 0);
    }
    EXPECT_EQ(text(up()), "");
    // The next gesture starts afresh: a tap on one card raises that card alone.
    EXPECT_TRUE(driver_.tap(over(5)));
    EXPECT_EQ(text(up()), "9H");
}

} // namespace
