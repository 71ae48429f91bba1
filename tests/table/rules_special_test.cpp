#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CardText.h"
#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "PlainRules.h"

using tabletest::cards;
using tabletest::sameCards;
using tabletest::text;

namespace {

const char* kDragon = "2S 3H 4D 5C 6S 7H 8D 9C 10S JH QD KC AS";
const char* kSupreme = "2S 3S 4S 5S 6S 7S 8S 9S 10S JS QS KS AS";

} // namespace

TEST(RulesSpecial, SpecialHandTestsOfNamedHands) {
    CLogic_ShiSanZhang rules;
    struct Case {
        const char* hand;
        bool sanTongHua, sanShunZi, liuDuiBan, yiTiaoLong, zunQinglong;
        int special;
    };
    const Case table[] = {
        {kDragon, false, true, false, true, false, 4},
        {kSupreme, true, true, false, true, true, 4}, // the dragon test comes first
        {"2S 2H 3S 3H 4S 4H 5S 5H 6S 6H 7S 7H AD", false, false, true, false, false, 3},
        {"2S 2H 3S 3H 4S 4H 9D 5S 5H 6S 6H 7S 7H", false, false, true, false, false, 3},
        {"3S 3H 4S 4H 5S 5H 6S 6H 7S 7H 8S 8H 2D", false, false, true, false, false, 3},
        {"8S 8H 8D 8C 2S 2H 3S 3H 4S 4H 5S 5H 9D", false, false, true, false, false, 3},
        {"8S 8H 8D 2S 2H 3S 3H 4S 4H 5S 5H 6S 6H", false, false, true, false, false, 3},
        {"2S 2H 3S 3H 4S 4H 5S 5H 6S 6H 7S 9D AD", false, false, false, false, false, 0},
        {"2H 5H 8H JH KH 3H 6H 9H QH 7H 2S 5S 9S", true, false, false, false, false, 1}, // 10+3
        {"2H 5H 8H JH KH 3H 6H 9H 2S 5S 9S QS AS", true, false, false, false, false, 1}, // 8+5
        {"2H 5H 8H JH KH 2S 5S 8S JS KS 4D 7D 10D", true, false, false, false, false, 1},
        {"2H 5H 8H JH KH 3H 3S 6S 9S QS 4D 7D 10D", false, false, false, false, false, 0}, // 6+4+3
        {"2H 5H 8H JH KH 3H 6H 9H QH 3S 6S 9S QS", false, false, false, false, false, 0},  // 9+4
        {"2H 3S 4H 5H 6H 7H 8H 9H 10S JS QS KS AS", false, true, false, true, false, 4},
        {"QS KH AD 2C 3S 4H 5D 6C 2D 3H 4S 5C 6D", false, true, false, false, false, 2},
        {"KS AH 2D 3C 4S 5H 6D 7C 8S 9H 10D JC QD", false, true, false, true, false, 4},
        {"2S 3H 4D 5C 6S 7H 8D 9C 10S JH QD KC", false, false, false, false, false, 0}, // twelve
        // Suit 0 is no suit: no flush group, while runs do not look at suits.
        {"20 30 40 50 60 2H 3H 4H 5H 6H 7D 8D 9D", false, true, false, false, false, 2},
    };
    for (const Case& c : table) {
        const std::vector<POKER> hand = cards(c.hand);
        std::vector<POKER> h = hand, out;
        EXPECT_EQ(rules.IsSanTongHua(h), c.sanTongHua) << c.hand;
        EXPECT_TRUE(sameCards(h, hand)) << c.hand;
        EXPECT_EQ(rules.IsSanShunZi(hand, out), c.sanShunZi) << c.hand;
        EXPECT_EQ(out.size(), c.sanShunZi ? 13u : 0u) << c.hand;
        h = hand;
        EXPECT_EQ(rules.IsLiuDuiBan(h), c.liuDuiBan) << c.hand;
        EXPECT_TRUE(sameCards(h, hand)) << c.hand;
        EXPECT_EQ(rules.IsYiTiaoLong(hand), c.yiTiaoLong) << c.hand;
        EXPECT_EQ(rules.IsZunQinglong(hand), c.zunQinglong) << c.hand;
        h = hand;
        EXPECT_EQ(rules.CheckSpecialSuitPatterns(h), c.special) << c.hand;
        EXPECT_TRUE(sameCards(h, hand)) << c.hand;
    }
}

TEST(RulesSpecial, LayoutsThatTheTestsLeave) {
    CLogic_ShiSanZhang rules;
    std::vector<POKER> out;
    ASSERT_TRUE(rules.IsSanShunZi(cards("2H 3S 4H 5H 6H 7H 8H 9H 10S JS QS KS AS"), out));
    EXPECT_EQ(text(out), "4H 3S 2H 9H 8H 7H 6H 5H AS KS QS JS 10S");
    ASSERT_TRUE(rules.IsSanShunZi(cards(kDragon), out)); // the first three cards run
    EXPECT_EQ(text(out), "4D 3H 2S 9C 8D 7H 6S 5C AS KC QD JH 10S");
    ASSERT_TRUE(rules.IsSanShunZi(cards("AS 2H 3D 4C 5S 6H 7D 8C 9S 10H JD QC KS"), out));
    EXPECT_EQ(text(out), "AS 3D 2H 8C 7D 6H 5S 4C KS QC JD 10H 9S"); // A-2-3 in front
    ASSERT_TRUE(rules.IsSanShunZi(cards("QS KH AD 2C 3S 4H 5D 6C 2D 3H 4S 5C 6D"), out));
    EXPECT_EQ(text(out), "AD KH QS 6C 5D 4H 3S 2C 6D 5C 4S 3H 2D");

    // A repeated card leaves with its twin: no cut, though the points would allow one.
    EXPECT_FALSE(rules.IsSanShunZi(cards("2H 3S 4H 5H 6H 7H 8H 9H 10S JS QS KS 2H"), out));
    EXPECT_FALSE(rules.IsSanShunZi(cards("2H 3S 4H 5H 6H 7H 8H 9H 10S JS QS KS 0H"), out));

    std::vector<POKER> rest;
    ASSERT_TRUE(rules.IsRemainPokerSunZi(cards("AS 2H 3D 4C 5S 10H JD QC KS AH"), rest));
    EXPECT_EQ(text(rest), "AS 5S 4C 3D 2H AH KS QC JD 10H");
    EXPECT_FALSE(rules.IsRemainPokerSunZi(cards("AS 2H 3D 4C 5S 10H JD QC KS"), rest));
    EXPECT_TRUE(rest.empty());
    // A repeated card cannot sit in both runs.
    EXPECT_FALSE(rules.IsRemainPokerSunZi(cards("AS 2H 3D 4C 5S 5S 6H 7D 8C 9S"), rest));

    std::vector<POKER> h = cards("2H 3H 4H 5H 6H 7S 8S 9S 10S JS 2D 3D 4D");
    ASSERT_TRUE(rules.IsSanTongHua(h));
    // Spades rank first; each group reads its followers, then its leader.
    EXPECT_EQ(text(h), "8S 9S 10S JS 7S 3H 4H 5H 6H 2H 3D 4D 2D");
    h = cards("2S 2H 3S 3H 4S 4H 9D 5S 5H 6S 6H 7S 7H");
    ASSERT_TRUE(rules.IsLiuDuiBan(h));
    EXPECT_EQ(h[6].point, 5);
    EXPECT_EQ(h[12].point, 2);
    EXPECT_EQ(h[0].point, 9);
}

TEST(RulesSpecial, SortSpecialPokerLaysOutTheRows) {
    CLogic_ShiSanZhang rules;
    std::vector<POKER> h = cards("2S 2H 3S 3H 4S 4H 5D 6S 6H 7S 7H 8S 8H");
    rules.sortSpecialPoker(h, 3);
    std::vector<int> points;
    for (const POKER& c : h) {
        points.push_back(c.point);
    }
    EXPECT_EQ(points, (std::vector<int>{2, 2, 3, 3, 4, 4, 6, 6, 7, 7, 8, 8, 5}));

    // Eight hearts and five spades: a front of three hearts, then five hearts and five spades in
    // the order their leaders come up.
    const std::vector<POKER> flushes = cards("2H 3H 4H 5H 6H 7H 8H 9H 2S 3S 4S 5S 6S");
    h = flushes;
    rules.sortSpecialPoker(h, 1);
    ASSERT_EQ(h.size(), 13u);
    EXPECT_TRUE(sameCards(h, flushes));
    EXPECT_TRUE(sameCards({h.begin(), h.begin() + 3}, cards("7H 8H 9H")));
    const std::vector<POKER> mid(h.begin() + 3, h.begin() + 8), back(h.begin() + 8, h.end());
    EXPECT_TRUE(
        (sameCards(mid, cards("2H 3H 4H 5H 6H")) && sameCards(back, cards("2S 3S 4S 5S 6S"))) ||
        (sameCards(back, cards("2H 3H 4H 5H 6H")) && sameCards(mid, cards("2S 3S 4S 5S 6S"))))
        << text(h);

    h = cards("2H 3S 4H 5H 6H 7H 8H 9H 10S JS QS KS AS");
    rules.sortSpecialPoker(h, 2);
    EXPECT_EQ(text(h), "4H 3S 2H 9H 8H 7H 6H 5H AS KS QS JS 10S");

    h = cards("KS 3H 9D 5C 6S 7H 8D 4C 10S JH QD 2C AS");
    rules.sortSpecialPoker(h, 4);
    EXPECT_EQ(text(h), "2C 3H 4C 5C 6S 7H 8D 9D 10S JH QD KS AS");
    h = cards("KS 3S 9S 5S 6S 7S 8S 4S 10S JS QS 2S AS");
    rules.sortSpecialPoker(h, 5);
    EXPECT_EQ(text(h), kSupreme);
}

// The special-hand check rewrites the hand exactly when the test that answers rewrites it: six
// pairs come back points descending, three flushes as groups of 5, 5 and 3 of one suit each;
// dragons, three straights and plain hands keep their order.
TEST(RulesSpecial, CheckSpecialSuitPatternsLeavesTheHandAsItsAnsweringTestDoes) {
    CLogic_ShiSanZhang rules;
    const char* plainHand = "2S 2H 3S 3H 4S 4H 5S 5H 6S 6H 7S 9D AD";
    const char* threeRuns = "QS KH AD 2C 3S 4H 5D 6C 2D 3H 4S 5C 6D";
    for (const char* unchanged : {kDragon, kSupreme, plainHand, threeRuns}) {
        std::vector<POKER> h = cards(unchanged);
        rules.CheckSpecialSuitPatterns(h);
        EXPECT_EQ(text(h), unchanged);
    }

    const std::vector<POKER> pairs = cards("2S 2H 9D 3S 3H 4S 4H 5S 5H 6S 6H 7S 7H");
    std::vector<POKER> h = pairs;
    ASSERT_EQ(rules.CheckSpecialSuitPatterns(h), 3);
    EXPECT_TRUE(sameCards(h, pairs));
    std::vector<int> points;
    for (const POKER& c : h) {
        points.push_back(c.point);
    }
    EXPECT_EQ(points, (std::vector<int>{9, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2}));

    const std::vector<POKER> flushes = cards("2H 2S 5H 5S 8H 8S JH JS KH KS 4D 7D 10D");
    h = flushes;
    ASSERT_EQ(rules.CheckSpecialSuitPatterns(h), 1);
    ASSERT_EQ(h.size(), 13u);
    EXPECT_TRUE(sameCards(h, flushes));
    EXPECT_TRUE(sameCards({h.begin(), h.begin() + 5}, cards("2S 5S 8S JS KS"))) << text(h);
    EXPECT_TRUE(sameCards({h.begin() + 5, h.begin() + 10}, cards("2H 5H 8H JH KH"))) << text(h);
    EXPECT_TRUE(sameCards({h.begin() + 10, h.end()}, cards("4D 7D 10D"))) << text(h);
}

// A hand that does not decompose as its type says keeps its cards and its order.
TEST(RulesSpecial, MislabelledHandsAreLeftUnchanged) {
    CLogic_ShiSanZhang rules;
    struct Case {
        const char* hand;
        int type;
    };
    const Case table[] = {
        {"2H 3H 4H 5H 6H 7H 8H 9H 2S 3S 4S 5D 6D", 1}, // groups of 5, 3, 3, 2
        {"2H 5H 8H JH KH 3H 3S 6S 9S QS 4D 7D 10D", 1},
        {"2S 2H 3S 3H 4S 4H 5S 5H 6S 6H 7S 9D AD", 2},
        {"2S 3S 4S", 2},
        {kDragon, 0},
        {kDragon, -1},
        {kDragon, 6},
        {"", 1},
        {"", 3},
    };
    for (const Case& c : table) {
        std::vector<POKER> h = cards(c.hand);
        rules.sortSpecialPoker(h, c.type);
        EXPECT_EQ(text(h), c.hand) << c.type;
    }
}

namespace {

// Thirteen cards that often cut into three straights or three flushes, or nearly do.
std::vector<POKER> specialish(std::mt19937& rng) {
    std::vector<POKER> d = tabletest::deck();
    std::shuffle(d.begin(), d.end(), rng);
    std::vector<POKER> hand;
    const int mode = static_cast<int>(rng() % 4);
    const int sizes[3] = {3, 5, 5};
    if (mode == 0 || mode == 3) {
        for (int len : sizes) {
            const int low = 1 + static_cast<int>(rng() % (15 - len));
            for (int p = low; p < low + len; ++p) {
                const int point = p == 1 ? 14 : p;
                // A suit this point does not have yet, so that no card repeats.
                POKER c(static_cast<int8_t>(1 + rng() % 4), static_cast<int8_t>(point));
                while (std::find(hand.begin(), hand.end(), c) != hand.end()) {
                    c.suit = static_cast<int8_t>(c.suit % 4 + 1);
                }
                hand.push_back(c);
            }
        }
        if (mode == 3) {
            // A near miss: one point changed, now and then to one no deal holds.
            const int odd[4] = {0, 1, 15, -2};
            hand[rng() % 13].point =
                static_cast<int8_t>(rng() % 3 ? 2 + rng() % 13 : odd[rng() % 4]);
        }
    } else if (mode == 1) {
        // Groups of one suit each, drawn without repeats while the suit lasts.
        std::vector<char> used(d.size(), 0);
        for (int len : sizes) {
            const int suit = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < len; ++k) {
                size_t pick = d.size();
                for (size_t i = 0; i < d.size() && pick == d.size(); ++i) {
                    if (!used[i] && d[i].suit == suit) {
                        pick = i;
                    }
                }
                for (size_t i = 0; i < d.size() && pick == d.size(); ++i) {
                    if (!used[i]) {
                        pick = i;
                    }
                }
                used[pick] = 1;
                hand.push_back(d[pick]);
            }
        }
    } else {
        hand.assign(d.begin(), d.begin() + 13);
    }
    std::shuffle(hand.begin(), hand.end(), rng);
    return hand;
}

} // namespace

TEST(RulesSpecial, SpecialTestsMatchThePlainRulesAndSortingKeepsTheCards) {
    CLogic_ShiSanZhang rules;
    std::mt19937 rng(1234);
    int straights = 0, flushes = 0;
    for (int i = 0; i < 200; ++i) {
        const std::vector<POKER> hand = specialish(rng);
        const std::string t = text(hand);
        std::vector<POKER> out, want;
        const bool s = rules.IsSanShunZi(hand, out);
        EXPECT_EQ(s, plain::IsSanShunZi(hand, want)) << t;
        EXPECT_EQ(out, want) << t;
        straights += s;
        std::vector<POKER> a = hand, b = hand;
        const bool f = rules.IsSanTongHua(a);
        EXPECT_EQ(f, plain::IsSanTongHua(b)) << t;
        EXPECT_EQ(a, b) << t;
        flushes += f;
        std::vector<POKER> ten(hand.begin(), hand.begin() + 10);
        EXPECT_EQ(rules.IsRemainPokerSunZi(ten, out), plain::IsRemainPokerSunZi(ten, want)) << t;
        EXPECT_EQ(out, want) << t;
        for (int type = 0; type <= 5; ++type) {
            std::vector<POKER> h = hand;
            rules.sortSpecialPoker(h, type);
            EXPECT_TRUE(sameCards(h, hand)) << t << " type " << type;
        }
    }
    EXPECT_GT(straights, 40);
    EXPECT_GT(flushes, 30);
}

// Points no deal holds take the search without the histogram answer; runs through a low ace
// ("0 A 2 3 4") and aces written as 1 must still cut as the plain rules cut them.
TEST(RulesSpecial, ThreeStraightsWithPointsNoDealHoldsMatchThePlainRules) {
    CLogic_ShiSanZhang rules;
    const char* hands[] = {
        "0S AH 2D 3C 4S 6S 7H 8D 9C 10S JH QD KC",   // low-ace run with a 0
        "JH QD KC 0S AH 2D 3C 4S 6S 7H 8D 9C 10S",   // the same, three first
        "1S 2H 3D 4C 5S 6H 7D 8C 9S 10H JD QC KS",   // an ace written as 1
        "1S 14H 2D 3C 4S 6S 7H 8D 9C 10S JH QD KC",  // an ace as 1 beside one as 14
        "-2S -1H 0D 1C 2S 3H 4D 5C 6S 7H 9D 10C JS", // negative points
        "0S 0H 2D 3C 4S 6S 7H 8D 9C 10S JH QD KC",   // two cards of one odd point
        "2S 2H 3D 3C 4S 4H 5D 5C 6S 6H 7D 7C 0S",
    };
    for (const char* t : hands) {
        const std::vector<POKER> hand = cards(t);
        std::vector<POKER> out, want;
        EXPECT_EQ(rules.IsSanShunZi(hand, out), plain::IsSanShunZi(hand, want)) << t;
        EXPECT_EQ(out, want) << t;
        const std::vector<POKER> ten(hand.begin() + 3, hand.end());
        EXPECT_EQ(rules.IsRemainPokerSunZi(ten, out), plain::IsRemainPokerSunZi(ten, want)) << t;
        EXPECT_EQ(out, want) << t;
    }
    std::vector<POKER> out;
    EXPECT_TRUE(rules.IsSanShunZi(cards(hands[0]), out));
    EXPECT_TRUE(rules.IsSanShunZi(cards(hands[2]), out));
}
