/*
 * Checks single cards, row categories, pattern finders and selection helpers against hands written
 * out as text. Most tests walk a table: `cards` turns the text into a row, the rules object
 * answers, and the answer and the pattern it wrote are compared with the expected ones,
 * `expectPattern` doing the second part. Output vectors usually enter holding a stray card, so a
 * call that fails to clear them is caught. The helper tests at the end cover how cards are chosen
 * from a hand and what remains.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CardText.h"
#include "GameTable/GPoker/CLogic_ShiSanZhang.h"

using tabletest::cards;
using tabletest::text;

namespace {

// Dropping the suits lets two patterns agree on sequence even when equal points swap places: KS KH
// and KH KS both give 13, 13.
std::vector<int> points(const std::vector<POKER>& row) {
    std::vector<int> out;
    for (const POKER& c : row) {
        out.push_back(c.point);
    }
    return out;
}

// Points in exact order; which of several equal cards a pattern holds is not fixed.
void expectPattern(const std::vector<POKER>& got, const std::string& want) {
    const std::vector<POKER> w = cards(want);
    EXPECT_EQ(points(got), points(w)) << text(got) << " vs " << want;
    EXPECT_TRUE(tabletest::sameCards(got, w)) << text(got) << " vs " << want;
}

} // namespace

TEST(Poker, SuitComesFirstInTheConstructor) {
    // Both arguments are plain numbers, so a swapped pair would still compile; the distinct values
    // 4 and 14 expose it.
    const POKER ace(4, 14);
    EXPECT_EQ(ace.point, 14);
    EXPECT_EQ(ace.suit, 4);
    const POKER back;
    EXPECT_EQ(back.point, 0);
    EXPECT_EQ(back.suit, 0);
    // Two bytes leave room for the suit and the point only: a further data member or a virtual
    // method would break this.
    EXPECT_EQ(sizeof(POKER), 2u);
}

TEST(Poker, EqualityMeansTheSameCardWhileOrderIsByPointOnly) {
    const POKER as(4, 14), ah(3, 14), ks(4, 13);
    EXPECT_TRUE(as == POKER(4, 14));
    EXPECT_FALSE(as == ah);
    EXPECT_FALSE(as == ks);
    // The two aces are unequal, yet neither is smaller. Code that sorts or searches with `<`
    // therefore must not take "neither is less" to mean the same card.
    EXPECT_FALSE(as < ah);
    EXPECT_FALSE(as > ah);
    EXPECT_TRUE(ks < ah);
    EXPECT_TRUE(as > ks);
}

TEST(Poker, CardOrders) {
    const POKER as(4, 14), ad(1, 14), ks(4, 13), kd(1, 13);
    struct Case {
        const char* name;
        std::function<bool(const POKER&, const POKER&)> order;
        std::vector<POKER> sorted;
    };
    // Each list is in the order its comparer must produce. The one-key comparers get two cards
    // that differ in that key, since a tie would fail the forward check. KS and AD tell the last
    // two apart: suit before point puts KS first, point before suit puts AD first.
    const Case table[] = {
        {"PokerPointCompare", PokerPointCompare, {as, ks}},
        {"PokerUpPointCompare", PokerUpPointCompare, {ks, as}},
        {"PokerSuitCompare", PokerSuitCompare, {ks, ad}},
        {"PokerCompare", PokerCompare, {as, ks, ad, kd}},
        {"PokerPointSuitCompare", PokerPointSuitCompare, {as, ad, ks, kd}},
    };
    // A comparer that answered true for equal cards would give `std::sort` undefined behaviour, so
    // the whole deck is tried.
    const std::vector<POKER> d = tabletest::deck();
    for (const Case& c : table) {
        for (size_t i = 0; i + 1 < c.sorted.size(); ++i) {
            EXPECT_TRUE(c.order(c.sorted[i], c.sorted[i + 1])) << c.name << " " << i;
            EXPECT_FALSE(c.order(c.sorted[i + 1], c.sorted[i])) << c.name << " " << i;
        }
        // A sort order must be strict: no card goes before itself.
        for (const POKER& x : d) {
            EXPECT_FALSE(c.order(x, x)) << c.name;
        }
    }
}

TEST(Rules, RowCategoriesOfNamedPositions) {
    struct Case {
        const char* row;
        int category;
        const char* pattern;
    };
    // Patterns leave out the side cards, and rows of category 0 or 1 give an empty one. A straight
    // lists its followers downwards and its top card last: 9 8 7 6 5 becomes 8 7 6 5 9. In A 2 3 4
    // 5 the five is on top and the ace is low, giving 4 3 2 A 5.
    const Case table[] = {
        {"", 0, ""},
        {"KS KH KD", 4, "KS KH KD"},
        {"KS 7H 7D", 2, "7H 7D"},
        {"KS 9H 7D", 1, ""},
        {"QS KH AD", 1, ""}, // three cards never make a straight
        {"5S 5H 5D KS KH", 7, "5S 5H 5D KS KH"},
        {"KS KH KD 5S 5H", 7, "KS KH KD 5S 5H"},
        {"AS 2H 3D 4C 5S", 5, "4C 3D 2H AS 5S"},
        {"1S 2H 3D 4C 5S", 5, "4C 3D 2H AS 5S"}, // an ace written low reads 14 again
        {"AH 2H 3H 4H 5H", 9, "4H 3H 2H AH 5H"},
        {"10S JH QD KC AS", 5, "KC QD JH 10S AS"},
        {"AS KS QS JS 10S", 9, "KS QS JS 10S AS"},
        {"9S 8H 7D 6C 5S", 5, "8H 7D 6C 5S 9S"},
        {"QS KH AD 2C 3S", 1, ""}, // no run past the ace
        {"8S 8H 8D 8C 3S", 8, "8S 8H 8D 8C"},
        {"2H 7H 9H JH KH", 6, "2H 7H 9H JH KH"},
        {"7S 7H 7D 2C 9S", 4, "7S 7H 7D"},
        {"KS KH 5D 5C 3S", 3, "KS KH 5D 5C"},
        {"KS KH 5D 9C 3S", 2, "KS KH"},
        {"9S 8H 8D 7C 6S 5H", 5, "8H 7C 6S 5H 9S"},             // the second eight is skipped
        {"AH KH 5H 4H 3H 2H", 9, "4H 3H 2H AH 5H"},             // found with the bucket's ace low
        {"2S 3S 4S 5S 7S 2H 3H 4H 5H 7H", 6, "2S 3S 4S 5S 7S"}, // the flush is tried first
        {"27 57 87 J7 K7", 1, ""},                              // suit 7 is no suit: no flush
        {"97 87 77 67 57", 5, "87 77 67 57 97"}, // a straight, never a straight flush
        {"0D 0C 5H", 2, "0D 0C"},
    };
    CLogic_ShiSanZhang rules;
    for (const Case& c : table) {
        // The check may reorder the row it is given, so each case works on its own copy and
        // failures print the original text.
        std::vector<POKER> row = cards(c.row);
        std::vector<POKER> out = cards("AS"); // must be replaced
        EXPECT_EQ(rules.CheckSuitPatterns(row, out), c.category) << c.row;
        expectPattern(out, c.pattern);
    }
}

TEST(Rules, HighCardRowsComeBackSortedOtherRowsKeepTheirOrder) {
    CLogic_ShiSanZhang rules;
    std::vector<POKER> out;
    std::vector<POKER> high = cards("3S KD 9D 2C KS");
    EXPECT_EQ(rules.CheckSuitPatterns(high, out), 2); // a pair: left alone
    EXPECT_EQ(text(high), "3S KD 9D 2C KS");
    high = cards("3S QD 9D 2C KS");
    EXPECT_EQ(rules.CheckSuitPatterns(high, out), 1);
    EXPECT_EQ(text(high), "KS QD 9D 3S 2C");
    // Equal points: the higher suit first.
    high = cards("9D 9S 3C");
    // Each of these rows holds a pair of nines, and `high` keeps its dealt order, the diamond
    // still ahead of the spade.
    std::vector<POKER> other = cards("9C 9H 4C");
    int8_t type = -1;
    rules.PokerCmp(high, other, type);
    EXPECT_EQ(text(high), "9D 9S 3C");
    high = cards("3C 9D AS");
    other = cards("2S KH 10D 7C 4H");
    // Neither row holds a pattern, so both are sorted in place, highest point first. Their lengths
    // differ, three against five, and ace-high over king-high gives 1.
    EXPECT_EQ(rules.PokerCmp(high, other, type), 1);
    EXPECT_EQ(text(high), "AS 9D 3C");
    EXPECT_EQ(text(other), "KH 10D 7C 4H 2S");
}

TEST(Rules, PatternTestsOfNamedPositions) {
    CLogic_ShiSanZhang rules;
    using Test = std::function<bool(const std::vector<POKER>&, std::vector<POKER>&)>;
    // The lambdas give methods with different parameters one signature, so a single table can
    // drive them.
    const Test liangDui = [&](auto& r, auto& o) { return rules.IsLiangDui(r, o); };
    // With true, a run of five is looked for within the row, so K 9 8 7 6 5 holds. With false, the
    // entire row has to run: 9 8 7 5 fails although 9 8 7 is a run.
    const Test shunZi5 = [&](auto& r, auto& o) { return rules.IsShunZi(r, o, true); };
    const Test shunZiAll = [&](auto& r, auto& o) { return rules.IsShunZi(r, o, false); };
    const Test tongHua = [&](auto& r, auto& o) { return rules.IsTongHua(r, o); };
    const Test huLu = [&](auto& r, auto& o) { return rules.IsHuLu(r, o); };
    const Test tongHuaShun = [&](auto& r, auto& o) { return rules.IsTongHuaShun(r, o); };
    const Test duiZi = [&](auto& r, auto& o) { return rules.IsDuiZi(r, o); };
    const Test tieZhi = [&](auto& r, auto& o) { return rules.IsTieZhi(r, o); };
    struct Case {
        const char* name;
        Test test;
        const char* row;
        bool holds;
        const char* pattern;
    };
    // Pattern sizes vary: four eights and two threes give `IsLiangDui` all six cards, while
    // `IsHuLu` takes three eights and the threes. Suit order differs too: `IsTongHua` prefers
    // spades to hearts, but `IsTongHuaShun` finds the diamonds before the spades.
    const Case table[] = {
        {"four of a kind is not two pairs", liangDui, "8S 8H 8D 8C 3S", false, ""},
        {"four of a kind and a pair", liangDui, "8S 8H 8D 8C 3S 3H", true, "8S 8H 8D 8C 3S 3H"},
        {"set and pair", liangDui, "8S 8H 8D 5C 5S", true, "8S 8H 5C 5S"},
        {"highest two pairs", liangDui, "2S 2H KD KC 7S 7H", true, "KD KC 7S 7H"},
        {"one pair", liangDui, "8S 8H 4D 5C 6S", false, ""},
        {"no wrap", shunZi5, "QS KH AD 2C 3S", false, ""},
        {"duplicate skipped", shunZi5, "9S 8H 8D 7C 6S 5H", true, "8H 7C 6S 5H 9S"},
        {"highest run first", shunZi5, "AS KH QD JC 10S 9H", true, "KH QD JC 10S AS"},
        {"ace-high before ace-low", shunZi5, "AS 2H 3D 4C 5S KH QD JC 10S", true,
         "KH QD JC 10S AS"},
        {"run after a gap", shunZi5, "KS 9H 8D 7C 6S 5H", true, "8D 7C 6S 5H 9H"},
        {"four cards", shunZi5, "9S 8H 7D 6C", false, ""},
        {"three-card run", shunZiAll, "QS KH AD", true, "KH QS AD"},
        {"ace-low three-card run", shunZiAll, "AS 2H 3D", true, "2H AS 3D"},
        {"no run through the ace", shunZiAll, "KS AH 2D", false, ""},
        {"whole row must run", shunZiAll, "9S 8H 7D 5C", false, ""},
        {"one card", shunZiAll, "9S", false, ""},
        {"empty", shunZiAll, "", false, ""},
        {"highest suit with five", tongHua, "2S 3S 4S 5S 7S 2H 3H 4H 5H 7H", true,
         "2S 3S 4S 5S 7S"},
        {"four of a suit", tongHua, "2S 3S 4S 5S 7H", false, ""},
        {"set below its pair", huLu, "5S 5H 5D KS KH", true, "5S 5H 5D KS KH"},
        {"pair behind the set", huLu, "8S 8H 8D 8C 3S 3H", true, "8S 8H 8D 3S 3H"},
        {"two sets", huLu, "8S 8H 8D 3C 3S 3H", true, "8S 8H 8D 3C 3S"},
        {"set only", huLu, "8S 8H 8D 3C 4S", false, ""},
        {"straight flush in thirteen", tongHuaShun, "2D 3D 4D 5D 6D 7S 8S 9S 10S JS QH KH AH", true,
         "5D 4D 3D 2D 6D"},
        {"diamonds tried before spades", tongHuaShun, "2D 3D 4D 5D 6D 9S 10S JS QS KS", true,
         "5D 4D 3D 2D 6D"},
        {"flush without run", tongHuaShun, "2D 3D 4D 5D 7D", false, ""},
        {"pair is the highest", duiZi, "3S 3H 9D 9C KS", true, "9D 9C"},
        {"no pair", duiZi, "3S 4H", false, ""},
        {"four", tieZhi, "3S 3H 3D 3C KS KH KD", true, "3S 3H 3D 3C"},
    };
    for (const Case& c : table) {
        const std::vector<POKER> row = cards(c.row);
        // Cases that do not hold expect an empty pattern, so a failed test has to remove this card
        // as well.
        std::vector<POKER> out = cards("2C");
        EXPECT_EQ(c.test(row, out), c.holds) << c.name;
        expectPattern(out, c.pattern);
    }
}

TEST(Rules, SelectionHelpers) {
    CLogic_ShiSanZhang rules;
    std::vector<int> sel(5, 0);
    EXPECT_EQ(rules.InitArrayNum(sel, 3), 1);
    EXPECT_EQ(sel, (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(rules.InitArrayNum(sel, 6), 0); // too short: refused, unchanged
    EXPECT_EQ(sel, (std::vector<int>{1, 1, 1, 0, 0}));
    // A negative count needs its own refusal, because converted to an unsigned size -1 would
    // become a huge number.
    EXPECT_EQ(rules.InitArrayNum(sel, -1), 0);

    const std::vector<POKER> hand = cards("2S 3S 4S 5S 6S");
    std::vector<POKER> out = cards("AH");
    rules.GetZuhePoker({0, 1, 0, 1, 1}, 5, hand, out);
    EXPECT_EQ(text(out), "3S 5S 6S");
    // The count limits how many positions are read, not how many cards are picked: with 4, the
    // last flag is ignored and 6S drops out.
    rules.GetZuhePoker({0, 1, 0, 1, 1}, 4, hand, out);
    EXPECT_EQ(text(out), "3S 5S");
    rules.GetZuhePoker({1, 1}, 13, hand, out); // n beyond both: stops at the shorter
    EXPECT_EQ(text(out), "2S 3S");
    rules.GetZuhePoker({}, 5, hand, out);
    EXPECT_TRUE(out.empty());

    std::vector<POKER> rest = cards("AH");
    // 9D is not in the hand and changes nothing; 3H stays because a chosen card must match in suit
    // as well as point.
    rules.GetRemainPoker(cards("2S 3S 3H 4S 3S"), cards("3S 9D"), rest);
    EXPECT_EQ(text(rest), "AH 2S 3H 4S"); // appends; every copy of a chosen card goes
    std::vector<POKER> same = cards("2S 3S");
    // One vector is hand, choice and result at once. Every card is chosen, so nothing is appended
    // and the old contents stay; clearing the result first would leave it empty.
    rules.GetRemainPoker(same, same, same);
    EXPECT_EQ(text(same), "2S 3S");
}
