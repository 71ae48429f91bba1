#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "CardText.h"
#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "PlainRules.h"
#include "StandardRank.h"

using tabletest::text;

namespace {

// Pattern size per category: straights, flushes and full houses take all five cards.
const size_t kPatternSize[10] = {0, 0, 2, 4, 3, 5, 5, 5, 4, 5};

} // namespace

// Every five-card row of one deck. The expected numbers follow from counting:
//   straight flush  10 runs (A-2-3-4-5 up to 10-J-Q-K-A) x 4 suits                  =        40
//   four of a kind  13 points x 48 fifth cards                                        =       624
//   full house      13 x C(4,3) x 12 x C(4,2) = 13 x 4 x 12 x 6                      =     3,744
//   flush           4 x C(13,5) - 40 = 5,148 - 40                                     =     5,108
//   straight        10 x 4^5 - 40 = 10,240 - 40                                       =    10,200
//   three of a kind 13 x 4 x C(12,2) x 4^2 = 13 x 4 x 66 x 16                         =    54,912
//   two pairs       C(13,2) x 6 x 6 x 44 = 78 x 36 x 44                               =   123,552
//   pair            13 x 6 x C(12,3) x 4^3 = 13 x 6 x 220 x 64                        = 1,098,240
//   high card       (C(13,5) - 10) x (4^5 - 4) = 1,277 x 1,020                        = 1,302,540
// A-2-3-4-5 counts as a straight here as in ordinary poker (it only ranks differently), and no
// run wraps past the ace, so the engine's categories count exactly like the standard ones.
TEST(RulesDeck, EveryFiveCardRowIsClassified) {
    CLogic_ShiSanZhang rules;
    const std::vector<POKER> d = tabletest::deck();
    std::array<long, 10> count{};
    std::vector<POKER> row(5), out;
    out.reserve(8);
    long mismatches = 0;
    for (int a = 0; a < 52; ++a) {
        for (int b = a + 1; b < 52; ++b) {
            for (int c = b + 1; c < 52; ++c) {
                for (int e = c + 1; e < 52; ++e) {
                    for (int f = e + 1; f < 52; ++f) {
                        row[0] = d[a];
                        row[1] = d[b];
                        row[2] = d[c];
                        row[3] = d[e];
                        row[4] = d[f];
                        // Some rows are also checked against an independent histogram count.
                        const bool check = (a + b + c + e + f) % 37 == 0;
                        const int expected = check ? tabletest::standardRank(row)[0] : -1;
                        std::vector<POKER> plainRow, plainOut;
                        if (check) {
                            plainRow = row;
                        }
                        const int category = rules.CheckSuitPatterns(row, out);
                        ++count[category];
                        // The same rows against the plain rules: pattern and reordering.
                        const bool plainDiffers =
                            check && (plain::CheckSuitPatterns(plainRow, plainOut) != category ||
                                      plainOut != out || plainRow != row);
                        if (out.size() != kPatternSize[category] || plainDiffers ||
                            (check && category != expected)) {
                            if (++mismatches < 5) {
                                ADD_FAILURE() << text(row) << " -> " << category;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(count[0], 0);
    EXPECT_EQ(count[9], 40);
    EXPECT_EQ(count[8], 624);
    EXPECT_EQ(count[7], 3744);
    EXPECT_EQ(count[6], 5108);
    EXPECT_EQ(count[5], 10200);
    EXPECT_EQ(count[4], 54912);
    EXPECT_EQ(count[3], 123552);
    EXPECT_EQ(count[2], 1098240);
    EXPECT_EQ(count[1], 1302540);
}

// Every three-card row: C(52,3) = 22,100.
//   three of a kind 13 x C(4,3)                   =     52
//   pair            13 x C(4,2) x 48 = 13 x 6 x 48 =  3,744
//   high card       C(13,3) x 4^3 = 286 x 64       = 18,304
// Three cards make no straight and no flush. Each row is also checked against the plain rules,
// pattern and reordered row included.
TEST(RulesDeck, EveryThreeCardRowIsClassifiedLikeThePlainRules) {
    CLogic_ShiSanZhang rules;
    const std::vector<POKER> d = tabletest::deck();
    std::array<long, 10> count{};
    for (int a = 0; a < 52; ++a) {
        for (int b = a + 1; b < 52; ++b) {
            for (int c = b + 1; c < 52; ++c) {
                std::vector<POKER> row = {d[a], d[b], d[c]}, copy = row, out, plainOut;
                const int category = rules.CheckSuitPatterns(row, out);
                ++count[category];
                ASSERT_EQ(category, plain::CheckSuitPatterns(copy, plainOut)) << text(row);
                ASSERT_EQ(out, plainOut) << text(row);
                ASSERT_EQ(row, copy);
                ASSERT_EQ(category, tabletest::standardRank(row)[0]) << text(row);
            }
        }
    }
    EXPECT_EQ(count[4], 52);
    EXPECT_EQ(count[2], 3744);
    EXPECT_EQ(count[1], 18304);
    EXPECT_EQ(count[1] + count[2] + count[4], 22100);
}

namespace {

// Rows of any length, with repeated cards, aces written low and odd suits and points.
std::vector<POKER> oddRow(std::mt19937& rng) {
    std::uniform_int_distribution<int> len(0, 14), point(-1, 16), suit(-1, 6), pick(0, 3);
    std::vector<POKER> row(static_cast<size_t>(len(rng)));
    for (POKER& c : row) {
        // Mostly ordinary cards, so that patterns of every kind turn up.
        const bool odd = pick(rng) == 0;
        c.point = static_cast<int8_t>(odd ? point(rng) : 2 + len(rng) % 13);
        c.suit = static_cast<int8_t>(odd ? suit(rng) : 1 + pick(rng));
    }
    return row;
}

std::vector<POKER> dealt(std::mt19937& rng, size_t n) {
    std::vector<POKER> d = tabletest::deck();
    std::shuffle(d.begin(), d.end(), rng);
    d.resize(n);
    return d;
}

} // namespace

// The engine's pattern tests and row comparison give exactly what the plain rules give, on
// dealt rows of every length and on malformed rows.
TEST(RulesDeck, PatternTestsMatchThePlainRules) {
    CLogic_ShiSanZhang rules;
    std::mt19937 rng(20240611);
    for (int i = 0; i < 12000; ++i) {
        std::vector<POKER> row = i % 2 ? oddRow(rng) : dealt(rng, 5 + i % 9);
        std::vector<POKER> out, want;
        const std::string t = text(row);
        EXPECT_EQ(rules.IsDuiZi(row, out), plain::IsDuiZi(row, want)) << t;
        EXPECT_EQ(out, want) << t;
        EXPECT_EQ(rules.IsLiangDui(row, out), plain::IsLiangDui(row, want)) << t;
        EXPECT_EQ(out, want) << t;
        EXPECT_EQ(rules.IsSanTiao(row, out), plain::IsSanTiao(row, want)) << t;
        EXPECT_EQ(out, want) << t;
        EXPECT_EQ(rules.IsTieZhi(row, out), plain::IsTieZhi(row, want)) << t;
        EXPECT_EQ(out, want) << t;
        EXPECT_EQ(rules.IsHuLu(row, out), plain::IsHuLu(row, want)) << t;
        EXPECT_EQ(out, want) << t;
        EXPECT_EQ(rules.IsTongHua(row, out), plain::IsTongHua(row, want)) << t;
        EXPECT_EQ(out, want) << t;
        EXPECT_EQ(rules.IsTongHuaShun(row, out), plain::IsTongHuaShun(row, want)) << t;
        EXPECT_EQ(out, want) << t;
        for (bool fiveOnly : {true, false}) {
            EXPECT_EQ(rules.IsShunZi(row, out, fiveOnly), plain::IsShunZi(row, want, fiveOnly))
                << t;
            EXPECT_EQ(out, want) << t;
        }
        std::vector<POKER> copy = row;
        EXPECT_EQ(rules.CheckSuitPatterns(row, out), plain::CheckSuitPatterns(copy, want)) << t;
        EXPECT_EQ(out, want) << t;
        EXPECT_EQ(row, copy) << t;

        std::vector<POKER> a = row, b = i % 3 ? oddRow(rng) : dealt(rng, i % 2 ? 3 : 5);
        std::vector<POKER> pa = a, pb = b;
        int8_t type = -1, plainType = -2;
        EXPECT_EQ(rules.PokerCmp(a, b, type), plain::PokerCmp(pa, pb, plainType))
            << t << " | " << text(b);
        EXPECT_EQ(type, plainType);
        EXPECT_EQ(a, pa);
        EXPECT_EQ(b, pb);
    }
}
