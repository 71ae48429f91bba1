// The hint walkers: press sequences on fixed unplaced cards with the hint after each press, the
// shared and wrapping counters, and the button query. The engine's steps are pressed directly;
// the controller's own hand (placed cards, read-back order) is in table_controller_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CardText.h"
#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "GameTable/GPoker/isSameCard.h"

using tabletest::cards;
using tabletest::text;

namespace {

using Step = void (CLogic_ShiSanZhang::*)(const std::vector<POKER>&, uint8_t&,
                                          std::vector<POKER>&) const;

struct Press {
    Step step;
    // Which of the two shared counters the press uses (0 for its own).
    int counter;
    std::string hint;
};

struct WalkCase {
    const char* name;
    std::string unplaced;
    std::vector<Press> presses;
};

constexpr Step kPairs = &CLogic_ShiSanZhang::HintPairs;
constexpr Step kTwoPairs = &CLogic_ShiSanZhang::HintTPairs;
constexpr Step kTriples = &CLogic_ShiSanZhang::HintTriples;
constexpr Step kFour = &CLogic_ShiSanZhang::HintFour;
constexpr Step kFullHouse = &CLogic_ShiSanZhang::HintFullHouse;
constexpr Step kStraight = &CLogic_ShiSanZhang::HintStraight;
constexpr Step kFlush = &CLogic_ShiSanZhang::HintFlush;
constexpr Step kGrand = &CLogic_ShiSanZhang::HintGrandStraight;

} // namespace

// Each case presses on one set of unplaced cards, the counters kept across its presses: counter
// 1 is shared by the flush and full-house presses, counter 2 by the straight and straight-flush
// presses, as on the arrangement screen.
TEST(HintWalkers, PressSequences) {
    const std::vector<WalkCase> cases = {
        {"a pair of kings beats splitting the sevens; one survivor, so it repeats",
         "7S 7H 7D KS KH 2C 5D 9H",
         {{kPairs, 0, "KS KH 2C 5D 9H"}, {kPairs, 0, "KS KH 2C 5D 9H"}}},
        {"no other pair: the sevens stay; two singles do not complete the row",
         "7S 7H 7D 3C 9H",
         {{kPairs, 0, "7S 7H"}, {kPairs, 0, "7S 7D"}, {kPairs, 0, "7H 7D"}, {kPairs, 0, "7S 7H"}}},
        {"four kings and four threes: the filter keeps every pair, two singles",
         "KS KH KD KC 3S 3H 3D 3C 7H 2D",
         {{kPairs, 0, "KS KH"}}},
        {"a full house takes the lowest pair of another point",
         "9S 9H 9D 4C 4H KS KH",
         {{kFullHouse, 1, "9S 9H 9D 4C 4H"}, {kFullHouse, 1, "9S 9H 9D 4C 4H"}}},
        {"a set alone when no pair of another point is left",
         "9S 9H 9D 4C 2H",
         {{kFullHouse, 1, "9S 9H 9D"}}},
        {"two pairs without a single and without a third pair",
         "KS KH KD 7C 7H",
         {{kTwoPairs, 0, "KS KH 7C 7H"}}},
        {"two pairs completed from the third pair, cycling through all three",
         "KS KH QD QC 5H 5S",
         {{kTwoPairs, 0, "KS KH QD QC 5H"},
          {kTwoPairs, 0, "KS KH 5H 5S QD"},
          {kTwoPairs, 0, "QD QC 5H 5S KS"},
          {kTwoPairs, 0, "KS KH QD QC 5H"}}},
        {"two pairs take the lowest single",
         "KS KH 9D 5C 5D 3H",
         {{kTwoPairs, 0, "KS KH 5C 5D 3H"}}},
        {"a set completed with the two lowest singles",
         "KS KH KD KC 3S 3H 3D 3C 7H 2D",
         {{kTriples, 0, "KS KH KD 2D 7H"}}},
        {"a set without enough singles stays alone",
         "QS QH QD 8C 8H 4D",
         {{kTriples, 0, "QS QH QD"}}},
        {"fours, highest first, each with the lowest single",
         "KS KH KD KC 3S 3H 3D 3C 7H 2D",
         {{kFour, 0, "KS KH KD KC 2D"},
          {kFour, 0, "3S 3H 3D 3C 2D"},
          {kFour, 0, "KS KH KD KC 2D"}}},
        {"straights in card order, cycling",
         "9S 8H 7D 6C 5S 4H",
         {{kStraight, 2, "9S 8H 7D 6C 5S"},
          {kStraight, 2, "8H 7D 6C 5S 4H"},
          {kStraight, 2, "9S 8H 7D 6C 5S"}}},
        {"the flush press leaves the full-house press its counter",
         "2H 5H 8H JH KH 9S 9D 9C 4S 4D 4C",
         {{kFlush, 1, "2H 5H 8H JH KH"},
          {kFullHouse, 1, "4S 4D 4C 9D 9C"},
          {kFlush, 1, "2H 5H 8H JH KH"}}},
        {"the straight press leaves the straight-flush press its counter",
         "AS 2S 3S 4S 5S 6S 9H",
         {{kStraight, 2, "AS 2S 3S 4S 5S"},
          {kGrand, 2, "2S 3S 4S 5S 6S"},
          {kGrand, 2, "AS 2S 3S 4S 5S"}}},
        {"nothing of the kind: nothing shown, every time",
         "AS KH 9D 5C 2H",
         {{kPairs, 0, ""},
          {kTwoPairs, 0, ""},
          {kTriples, 0, ""},
          {kFour, 0, ""},
          {kFullHouse, 1, ""},
          {kStraight, 2, ""},
          {kFlush, 1, ""},
          {kGrand, 2, ""},
          {kPairs, 0, ""}}},
        {"no unplaced cards",
         "",
         {{kPairs, 0, ""}, {kFullHouse, 1, ""}, {kFlush, 1, ""}, {kStraight, 2, ""}}},
    };
    CLogic_ShiSanZhang rules;
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<POKER> unplaced = cards(c.unplaced);
        uint8_t own = 0, shared1 = 0, shared2 = 0;
        for (size_t i = 0; i < c.presses.size(); ++i) {
            const Press& p = c.presses[i];
            uint8_t& counter = p.counter == 1 ? shared1 : p.counter == 2 ? shared2 : own;
            std::vector<POKER> out;
            (rules.*p.step)(unplaced, counter, out);
            EXPECT_EQ(text(out), p.hint) << "press " << i + 1;
        }
    }
}

// The counter names the candidate of the next press: it moves on after every hint, starts again
// past the last candidate, and stays 0 when there is none.
TEST(HintWalkers, CountersMoveOnAndWrap) {
    CLogic_ShiSanZhang rules;
    const std::vector<POKER> straights = cards("9S 8H 7D 6C 5S 4H");
    uint8_t index = 0;
    std::vector<POKER> out;
    rules.HintStraight(straights, index, out);
    EXPECT_EQ(index, 1);
    rules.HintStraight(straights, index, out);
    EXPECT_EQ(index, 2);
    out.clear();
    rules.HintStraight(straights, index, out);
    EXPECT_EQ(index, 1) << "past the last: the first again, then on";
    EXPECT_EQ(text(out), "9S 8H 7D 6C 5S");

    // A counter left past the end by other cards (the shared counter, or cards placed since).
    index = 200;
    out.clear();
    rules.HintFlush(cards("2H 5H 8H JH KH 9S"), index, out);
    EXPECT_EQ(text(out), "2H 5H 8H JH KH");
    EXPECT_EQ(index, 1);

    index = 7;
    out.clear();
    rules.HintPairs({}, index, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(index, 0);

    // Thirteen spades hold 1,287 flushes: the 8-bit counter comes round after 256 presses.
    const std::vector<POKER> spades = cards("2S 3S 4S 5S 6S 7S 8S 9S 10S JS QS KS AS");
    index = 0;
    std::vector<std::string> seen;
    for (int i = 0; i < 257; ++i) {
        out.clear();
        rules.HintFlush(spades, index, out);
        ASSERT_EQ(out.size(), 5u);
        seen.push_back(text(out));
    }
    EXPECT_EQ(seen[0], "2S 3S 4S 5S 6S");
    EXPECT_EQ(seen[1], "2S 3S 4S 5S 7S");
    EXPECT_EQ(seen[256], seen[0]);
    EXPECT_NE(seen[255], seen[0]);
    EXPECT_EQ(index, 1);
}

// Over random sets of unplaced cards: every hint is made of unplaced cards, none twice, its
// candidate part has the walker's kind, and pressing once per candidate comes round to the
// first hint.
TEST(HintWalkers, HintsAreUnplacedCardsOfTheirKind) {
    CLogic_ShiSanZhang rules;
    std::vector<POKER> deck = tabletest::deck();
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    struct Kind {
        Step step;
        size_t part;                 // cards of the candidate itself
        std::vector<int> categories; // what the candidate may be
    };
    const std::vector<Kind> kinds = {
        {kPairs, 2, {2}},     {kTwoPairs, 4, {3}},    {kTriples, 3, {4}},  {kFour, 4, {8}},
        {kFullHouse, 3, {4}}, {kStraight, 5, {5, 9}}, {kFlush, 5, {6, 9}}, {kGrand, 5, {9}}};
    for (int round = 0; round < 150; ++round) {
        for (size_t i = deck.size() - 1; i > 0; --i)
            std::swap(deck[i], deck[next() % (i + 1)]);
        const size_t n = 2 + next() % 12;
        const std::vector<POKER> unplaced(deck.begin(), deck.begin() + static_cast<long>(n));
        for (const Kind& k : kinds) {
            uint8_t index = 0;
            std::vector<POKER> first;
            (rules.*k.step)(unplaced, index, first);
            if (first.empty()) {
                EXPECT_EQ(index, 0);
                continue;
            }
            for (size_t a = 0; a < first.size(); ++a) {
                EXPECT_NE(std::find(unplaced.begin(), unplaced.end(), first[a]), unplaced.end());
                for (size_t b = a + 1; b < first.size(); ++b)
                    EXPECT_FALSE(first[a] == first[b]) << text(first);
            }
            ASSERT_GE(first.size(), k.part);
            std::vector<POKER> part(first.begin(), first.begin() + static_cast<long>(k.part));
            std::vector<POKER> pattern;
            const int category = rules.CheckSuitPatterns(part, pattern);
            EXPECT_NE(std::find(k.categories.begin(), k.categories.end(), category),
                      k.categories.end())
                << text(first);
            if (k.step == kFullHouse && first.size() == 5) {
                std::vector<POKER> whole = first;
                EXPECT_EQ(rules.CheckSuitPatterns(whole, pattern), 7) << text(first);
            }
            // Once per candidate, and the next press shows the first hint again.
            std::vector<POKER> again;
            int presses = 1;
            do {
                again.clear();
                (rules.*k.step)(unplaced, index, again);
                ++presses;
            } while (index != 1 && presses < 2000);
            EXPECT_EQ(index, 1);
            EXPECT_EQ(text(again), text(first));
        }
    }
}

// The button query asks whether the unplaced cards hold the category; it leaves every counter
// alone, so a refresh of the buttons never changes what the next press shows.
TEST(HintWalkers, ButtonQuery) {
    CLogic_ShiSanZhang rules;
    struct Query {
        std::string unplaced;
        std::vector<int> enabled; // the categories 0..10 that answer true
    };
    const std::vector<Query> queries = {
        {"", {}},
        {"AS", {}},
        {"7S 7H", {2}},
        {"7S 8H", {}},
        {"7S 7H 7D", {2, 4}},
        {"7S 7H 7D 7C", {2, 4, 8}},
        {"7S 7H 5D 5C", {2, 3}},
        {"9S 8H 7D 6C 5S", {5}},
        {"AS 2H 3D 4C 5S", {5}},
        {"QS KH AD 2C 3S", {}},
        {"2H 5H 8H JH KH", {6}},
        {"9S 9H 9D 4C 4H", {2, 3, 4, 7}},
        {"9H 8H 7H 6H 5H", {5, 6, 9}},
        {"AS KS QS JS 10S 9S 9H 9D 5C 5D 4H 3C 2C", {2, 3, 4, 5, 6, 7, 9}},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.unplaced);
        for (int category = 0; category <= 10; ++category) {
            const bool expected =
                std::find(q.enabled.begin(), q.enabled.end(), category) != q.enabled.end();
            EXPECT_EQ(rules.HasHint(cards(q.unplaced), category), expected) << category;
        }
    }
}

namespace {

struct Sprite : GPoker::PokerCardFace {
    int value;
    int type;
    Sprite(int v, int t) : value(v), type(t) {}
    int getCardValue() const override { return value; }
    int getCardType() const override { return type; }
};

} // namespace

// The card fan finds a sprite by its card and orders its sprites high to low.
TEST(HintWalkers, CardSpriteMatchingAndOrder) {
    Sprite kingSpades(13, 4), kingHearts(13, 3), aceDiamonds(14, 1), two(2, 4);
    const GPoker::isSameCard isKingOfHearts(POKER(3, 13));
    EXPECT_TRUE(isKingOfHearts(&kingHearts));
    EXPECT_FALSE(isKingOfHearts(&kingSpades));
    EXPECT_FALSE(isKingOfHearts(&aceDiamonds));
    EXPECT_FALSE(isKingOfHearts(nullptr));

    std::vector<const GPoker::PokerCardFace*> fan = {&two, &kingHearts, &aceDiamonds, &kingSpades};
    std::sort(fan.begin(), fan.end(), GPoker::PokerCardCompare);
    EXPECT_EQ(fan, (std::vector<const GPoker::PokerCardFace*>{&aceDiamonds, &kingSpades,
                                                              &kingHearts, &two}));
    EXPECT_FALSE(GPoker::PokerCardCompare(&kingSpades, &kingSpades));
}
