#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "CardText.h"
#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "StandardRank.h"

using tabletest::cards;
using tabletest::text;

TEST(RulesCompare, NamedPositionsInBothOrders) {
    struct Case {
        const char* a;
        const char* b;
        int ab, typeAb, ba, typeBa;
    };
    const Case table[] = {
        {"KS KH 3D", "QS QH 4D", 1, 2, -1, 2},
        {"2H 7H 9H JH KH", "5S 6H 7D 8C 9S", 1, 6, -1, 6},  // flush over straight
        {"AS 2H 3D 4C 5S", "9H 10D JC QS KH", 1, 5, -1, 5}, // wheel over K-high
        {"AS 2H 3D 4C 5S", "10S JH QD KC AH", -1, 5, 1, 5}, // wheel under A-high
        {"AS 2H 3D 4C 5S", "AH 2D 3C 4S 5H", 1, 5, 1, 5},   // equal wheels
        {"5S 6H 7D 8C 9S", "5H 6D 7C 8S 9H", 1, 5, 1, 5},   // same points, other tops
        {"5S 6H 7D 8C 9S", "5H 6D 7C 8S 9S", 0, 5, 0, 5},   // same top card
        {"AH 2H 3H 4H 5H", "9S 10S JS QS KS", 1, 9, -1, 9},
        {"AH 2H 3H 4H 5H", "10S JS QS KS AS", -1, 9, 1, 9},
        {"AH 2H 3H 4H 5H", "9S 9H 9D 9C KS", 1, 9, -1, 9},
        {"AS KH 9D 7C 3S", "AH KD 9C 7S 3H", 1, 1, 1, 1}, // equal high cards
        {"AS KH 9D", "AS KD 9C", 0, 1, 0, 1},             // same top card
        {"AS KH 9D", "AH KD 9C 7S 3H", -1, 1, 1, 1},      // the longer row wins
        {"AS KH 8D", "AH KD 9C 7S 3H", -1, 1, 1, 1},
        {"8S 8H KD", "8D 8C KS 5H 3C", -1, 2, 1, 2},      // more kickers win
        {"8S 8H KD 5C 3S", "8D 8C KS 5H 3H", 1, 2, 1, 2}, // equal kickers
        {"8S 8H KD 5C 3S", "8D 8C KS 5H 4H", -1, 2, 1, 2},
        {"KS KH 5S 5H 3D", "KD KC 5D 5C 3C", 1, 3, 1, 3}, // equal two pairs
        {"KS KH 5S 5H 3D", "KD KC 5D 5C 4C", -1, 3, 1, 3},
        {"KS KH 5S 5H AD", "KD KC 6D 6C 2C", -1, 3, 1, 3}, // lower pair decides
        {"2S 7S 9S JS KS", "2H 7H 9H JH KH", 1, 6, -1, 6}, // equal flush: suit
        {"2S 7S 9S JS KS", "3H 7H 9H JH KH", -1, 6, 1, 6},
        {"7S 7H 7D", "7C 7S 7H 2D 9C", 0, 4, 0, 4}, // same set: undecided
        {"8S 8H 8D", "7C 7S 7H 2D 9C", 1, 4, -1, 4},
        {"KS KH KD 2S 2H", "QS QH QD AS AH", 1, 7, -1, 7},
        {"9S 9H 9D 9C 2S", "8S 8H 8D 8C AS", 1, 8, -1, 8},
        {"KS 9H 5D", "2S 2H 3D", -1, 2, 1, 2},
        {"", "AS KH 9D", 0, 0, 0, 0},
        {"", "", 0, 0, 0, 0},
    };
    CLogic_ShiSanZhang rules;
    for (const Case& c : table) {
        std::vector<POKER> a = cards(c.a), b = cards(c.b);
        int8_t type = -1;
        EXPECT_EQ(rules.PokerCmp(a, b, type), c.ab) << c.a << " vs " << c.b;
        EXPECT_EQ(type, c.typeAb) << c.a << " vs " << c.b;
        a = cards(c.a);
        b = cards(c.b);
        type = -1;
        EXPECT_EQ(rules.PokerCmp(b, a, type), c.ba) << c.b << " vs " << c.a;
        EXPECT_EQ(type, c.typeBa) << c.b << " vs " << c.a;
    }
}

// Disjoint rows of one deck, front and back row sizes mixed. Against a ranking counted from
// histograms: a different rank is won by the higher one in both argument orders; an equal rank
// (possible only with equal points) gives 1 in both orders, never 0 or -1.
TEST(RulesCompare, AgreesWithTheStandardRankingOnRandomRows) {
    CLogic_ShiSanZhang rules;
    std::mt19937 rng(7);
    std::vector<POKER> d = tabletest::deck();
    long ties = 0, categoryWins = 0;
    const size_t sizes[4][2] = {{5, 5}, {3, 5}, {5, 3}, {3, 3}};
    for (int i = 0; i < 50000; ++i) {
        std::shuffle(d.begin(), d.end(), rng);
        const size_t na = sizes[i % 4][0], nb = sizes[i % 4][1];
        const std::vector<POKER> a0(d.begin(), d.begin() + na);
        const std::vector<POKER> b0(d.begin() + na, d.begin() + na + nb);
        const std::vector<int> ra = tabletest::standardRank(a0), rb = tabletest::standardRank(b0);
        std::vector<POKER> a = a0, b = b0;
        int8_t typeAb = -1, typeBa = -1;
        const int ab = rules.PokerCmp(a, b, typeAb);
        a = a0;
        b = b0;
        const int ba = rules.PokerCmp(b, a, typeBa);
        const int expected = ra > rb ? 1 : (ra < rb ? -1 : 0);
        EXPECT_EQ(typeAb, std::max(ra[0], rb[0]));
        EXPECT_EQ(typeBa, typeAb);
        if (expected == 0) {
            ++ties;
            EXPECT_EQ(ab, 1) << text(a0) << " vs " << text(b0);
            EXPECT_EQ(ba, 1) << text(a0) << " vs " << text(b0);
        } else {
            categoryWins += ra[0] != rb[0];
            EXPECT_EQ(ab, expected) << text(a0) << " vs " << text(b0);
            EXPECT_EQ(ba, -expected) << text(a0) << " vs " << text(b0);
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    // The sample must reach both kinds of outcome.
    EXPECT_GT(ties, 0);
    EXPECT_GT(categoryWins, 0);
}
