#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CardText.h"
#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "PlainRules.h"

using tabletest::cards;
using tabletest::text;

namespace {

template <size_t N>
std::string join(const POKER (&c)[N]) {
    return text(std::vector<POKER>(c, c + N));
}

std::vector<std::string> texts(const std::vector<PairsData>& v) {
    std::vector<std::string> out;
    for (const auto& x : v) {
        out.push_back(join(x.cards));
    }
    return out;
}
std::vector<std::string> texts(const std::vector<TPairsData>& v) {
    std::vector<std::string> out;
    for (const auto& x : v) {
        out.push_back(join(x.pairs[0].cards) + " " + join(x.pairs[1].cards));
    }
    return out;
}
std::vector<std::string> texts(const std::vector<TriplesData>& v) {
    std::vector<std::string> out;
    for (const auto& x : v) {
        out.push_back(join(x.cards));
    }
    return out;
}
std::vector<std::string> texts(const std::vector<FourData>& v) {
    std::vector<std::string> out;
    for (const auto& x : v) {
        out.push_back(join(x.cards));
    }
    return out;
}
std::vector<std::string> texts(const std::vector<StraightData>& v) {
    std::vector<std::string> out;
    for (const auto& x : v) {
        out.push_back(join(x.cards));
    }
    return out;
}
std::vector<std::string> texts(const std::vector<SinglesData>& v) {
    std::vector<std::string> out;
    for (const auto& x : v) {
        out.push_back(text(x.card));
    }
    return out;
}

using Texts = std::vector<std::string>;

// Positions 0..12: AS KS QS JS 10S 9S 9H 9D 5C 5D 4H 3C 2C.
const char* kMixed = "AS KS QS JS 10S 9S 9H 9D 5C 5D 4H 3C 2C";

} // namespace

// Counted by hand for kMixed:
//   pairs      three from the three nines (C(3,2)) and one of fives;
//   two pairs  each nine pair with the five pair: 3;
//   straights  10-A one way, 9-K three ways (three nines), A-2-3-4-5 two ways (two fives): 6;
//   flushes    six spades A..9, C(6,5) = 6; no other suit has five;
//   straight flushes 10-A and 9-K of spades: 2.
// Five-card candidates come in the index order of their cards, the others by point.
TEST(RulesHints, BuildersOnAMixedHand) {
    CLogic_ShiSanZhang rules;
    const std::vector<POKER> hand = cards(kMixed);

    std::vector<PairsData> pairs;
    EXPECT_EQ(rules.GetPairData(hand, pairs, false), 1);
    EXPECT_EQ(texts(pairs), (Texts{"9S 9H", "9S 9D", "9H 9D", "5C 5D"}));
    pairs.clear();
    rules.GetPairData(hand, pairs, true); // the nines are a set: not split while a pair exists
    EXPECT_EQ(texts(pairs), (Texts{"5C 5D"}));

    std::vector<TPairsData> twoPairs;
    EXPECT_EQ(rules.GetTPairData(hand, twoPairs), 1);
    // Every candidate splits the nines, so the filter keeps them all.
    EXPECT_EQ(texts(twoPairs), (Texts{"9S 9H 5C 5D", "9S 9D 5C 5D", "9H 9D 5C 5D"}));

    std::vector<TriplesData> trips;
    EXPECT_EQ(rules.GetTripData(hand, trips), 1);
    EXPECT_EQ(texts(trips), (Texts{"9S 9H 9D"}));

    std::vector<FourData> fours;
    EXPECT_EQ(rules.GetFourData(hand, fours), 1);
    EXPECT_TRUE(fours.empty());

    std::vector<StraightData> straights;
    EXPECT_EQ(rules.GetStraightData(hand, straights), 1);
    EXPECT_EQ(texts(straights), (Texts{"AS KS QS JS 10S", "AS 5C 4H 3C 2C", "AS 5D 4H 3C 2C",
                                       "KS QS JS 10S 9S", "KS QS JS 10S 9H", "KS QS JS 10S 9D"}));

    std::vector<StraightData> flushes;
    EXPECT_EQ(rules.GetFlushData(hand, flushes), 1);
    EXPECT_EQ(texts(flushes), (Texts{"AS KS QS JS 10S", "AS KS QS JS 9S", "AS KS QS 10S 9S",
                                     "AS KS JS 10S 9S", "AS QS JS 10S 9S", "KS QS JS 10S 9S"}));

    std::vector<StraightData> grand;
    EXPECT_EQ(rules.GetGrandStraightData(hand, grand), 1);
    EXPECT_EQ(texts(grand), (Texts{"AS KS QS JS 10S", "KS QS JS 10S 9S"}));

    std::vector<SinglesData> singles;
    EXPECT_EQ(rules.GetSingleData(hand, singles), 1);
    EXPECT_EQ(texts(singles), (Texts{"2C", "3C", "4H", "10S", "JS", "QS", "KS", "AS"}));
}

// Two fours of a kind and two singles: pairs 2 x C(4,2) = 12, sets 2 x C(4,3) = 8, two pairs
// 6 x 6 = 36, fours 2. Every pair, set and two-pair candidate splits a four of a kind, so the
// filter keeps them all.
TEST(RulesHints, BuildersOnTwoFoursOfAKind) {
    CLogic_ShiSanZhang rules;
    const std::vector<POKER> hand = cards("KS KH KD KC 3S 3H 3D 3C 7H 2D");
    std::vector<PairsData> pairs;
    rules.GetPairData(hand, pairs, true);
    EXPECT_EQ(pairs.size(), 12u);
    EXPECT_EQ(pairs.front().cards[0].point, 13);
    EXPECT_EQ(pairs.back().cards[0].point, 3);
    std::vector<TriplesData> trips;
    rules.GetTripData(hand, trips);
    EXPECT_EQ(trips.size(), 8u);
    std::vector<TPairsData> twoPairs;
    rules.GetTPairData(hand, twoPairs);
    EXPECT_EQ(twoPairs.size(), 36u);
    for (const TPairsData& t : twoPairs) {
        EXPECT_EQ(t.pairs[0].cards[0].point, 13);
        EXPECT_EQ(t.pairs[1].cards[0].point, 3);
    }
    std::vector<FourData> fours;
    rules.GetFourData(hand, fours);
    ASSERT_EQ(fours.size(), 2u);
    EXPECT_TRUE(tabletest::sameCards({fours[0].cards, fours[0].cards + 4}, cards("KS KH KD KC")));
    EXPECT_TRUE(tabletest::sameCards({fours[1].cards, fours[1].cards + 4}, cards("3S 3H 3D 3C")));
    std::vector<SinglesData> singles;
    rules.GetSingleData(hand, singles);
    EXPECT_EQ(texts(singles), (Texts{"2D", "7H"}));
}

TEST(RulesHints, SmallHandsAndTheFilter) {
    CLogic_ShiSanZhang rules;
    std::vector<PairsData> pairs;
    rules.GetPairData(cards("7S 7H 7D KS KH 2C 5D 9H"), pairs, false);
    EXPECT_EQ(texts(pairs), (Texts{"KS KH", "7S 7H", "7S 7D", "7H 7D"}));
    pairs.clear();
    rules.GetPairData(cards("7S 7H 7D KS KH 2C 5D 9H"), pairs, true);
    EXPECT_EQ(texts(pairs), (Texts{"KS KH"}));
    pairs.clear();
    rules.GetPairData(cards("7S 7H 7D 3C 9H"), pairs, true); // no survivor: all kept
    EXPECT_EQ(pairs.size(), 3u);

    std::vector<TPairsData> twoPairs;
    rules.GetTPairData(cards("KS KH QD QC 5H 5S"), twoPairs);
    EXPECT_EQ(texts(twoPairs), (Texts{"KS KH QD QC", "KS KH 5H 5S", "QD QC 5H 5S"}));
    twoPairs.clear();
    rules.GetTPairData(cards("KS KH KD 7C 7H"), twoPairs); // each king pair with the sevens
    EXPECT_EQ(twoPairs.size(), 3u);
    twoPairs.clear();
    rules.GetTPairData(cards("KS KH KD KC"), twoPairs); // pairs of one point make no two pairs
    EXPECT_TRUE(twoPairs.empty());

    // The filter acts on what it is given; a lone candidate always stays.
    std::vector<TriplesData> trips = {TriplesData{{POKER(4, 8), POKER(3, 8), POKER(2, 8)}}};
    rules.FilterSplit(cards("8S 8H 8D 8C"), trips);
    EXPECT_EQ(trips.size(), 1u);
    trips.push_back(TriplesData{{POKER(4, 8), POKER(3, 8), POKER(1, 8)}});
    trips.push_back(TriplesData{{POKER(4, 5), POKER(3, 5), POKER(1, 5)}});
    rules.FilterSplit(cards("8S 8H 8D 8C 5S 5H 5D"), trips);
    EXPECT_EQ(texts(trips), (Texts{"5S 5H 5D"}));
    std::vector<TPairsData> tp = {
        TPairsData{{PairsData{{POKER(4, 9), POKER(3, 9)}}, PairsData{{POKER(4, 4), POKER(3, 4)}}}},
        TPairsData{{PairsData{{POKER(4, 9), POKER(3, 9)}}, PairsData{{POKER(4, 2), POKER(3, 2)}}}}};
    rules.FilterSplit(cards("9S 9H 4S 4H 4D 2S 2H"), tp); // the first splits the fours
    EXPECT_EQ(texts(tp), (Texts{"9S 9H 2S 2H"}));

    // Fewer cards than a candidate holds: nothing, at once.
    std::vector<StraightData> five;
    EXPECT_EQ(rules.GetStraightData(cards("9S 8H 7D 6C"), five), 1);
    EXPECT_EQ(rules.GetFlushData(cards("9S 8S 7S 6S"), five), 0);
    EXPECT_EQ(rules.GetGrandStraightData(cards("9S 8S 7S 6S"), five), 1);
    EXPECT_TRUE(five.empty());
    trips.clear();
    EXPECT_EQ(rules.GetTripData(cards("9S 9H"), trips), 1);
    EXPECT_TRUE(trips.empty());
    std::vector<FourData> fours;
    rules.GetFourData(cards("9S 9H 9D 9C 9S"), fours); // five alike (a bad deal): one candidate
    EXPECT_EQ(fours.size(), 1u);
    std::vector<SinglesData> singles;
    rules.GetSingleData(cards("0S 15H 9D 9C 1S"), singles); // odd points are never singles
    EXPECT_EQ(texts(singles), (Texts{"1S"}));
}

// The candidates and singles each hint press draws on, for the hands the hint buttons are
// known to be pressed with. Candidate lists are exact: their order is what the presses cycle.
TEST(RulesHints, CandidatesBehindTheHintPresses) {
    CLogic_ShiSanZhang rules;
    using Build = std::function<Texts(const std::vector<POKER>&)>;
    const Build pairs = [&](const std::vector<POKER>& h) {
        std::vector<PairsData> out;
        rules.GetPairData(h, out, true);
        return texts(out);
    };
    const Build allPairs = [&](const std::vector<POKER>& h) {
        std::vector<PairsData> out;
        rules.GetPairData(h, out, false);
        return texts(out);
    };
    const Build twoPairs = [&](const std::vector<POKER>& h) {
        std::vector<TPairsData> out;
        rules.GetTPairData(h, out);
        return texts(out);
    };
    const Build trips = [&](const std::vector<POKER>& h) {
        std::vector<TriplesData> out;
        rules.GetTripData(h, out);
        return texts(out);
    };
    const Build fours = [&](const std::vector<POKER>& h) {
        std::vector<FourData> out;
        rules.GetFourData(h, out);
        return texts(out);
    };
    const Build straights = [&](const std::vector<POKER>& h) {
        std::vector<StraightData> out;
        rules.GetStraightData(h, out);
        return texts(out);
    };
    const Build flushes = [&](const std::vector<POKER>& h) {
        std::vector<StraightData> out;
        rules.GetFlushData(h, out);
        return texts(out);
    };
    const Build singles = [&](const std::vector<POKER>& h) {
        std::vector<SinglesData> out;
        rules.GetSingleData(h, out);
        return texts(out);
    };
    struct Case {
        const char* hand;
        const char* what;
        Build build;
        Texts want;
    };
    const char* sevensKings = "7S 7H 7D KS KH 2C 5D 9H";
    const char* setAndTwoPairs = "9S 9H 9D 4C 4H KS KH";
    const char* flushAndSets = "2H 5H 8H JH KH 9S 9D 9C 4S 4D 4C";
    const char* twoFours = "KS KH KD KC 3S 3H 3D 3C 7H 2D";
    const Case table[] = {
        // The sevens are not split while the kings pair; three singles complete the row.
        {sevensKings, "pairs", pairs, {"KS KH"}},
        {sevensKings, "singles", singles, {"2C", "5D", "9H"}},
        // No other pair: the sevens stay; two singles are too few to complete the row.
        {"7S 7H 7D 3C 9H", "pairs", pairs, {"7S 7H", "7S 7D", "7H 7D"}},
        {"7S 7H 7D 3C 9H", "singles", singles, {"3C", "9H"}},
        // The full house takes the last pair whose point is not the set's: the fours.
        {setAndTwoPairs, "trips", trips, {"9S 9H 9D"}},
        {setAndTwoPairs, "pairs", pairs, {"KS KH", "4C 4H"}},
        // Two pairs through a set of kings; no single and no third point to complete with.
        {"KS KH KD 7C 7H", "two pairs", twoPairs, {"KS KH 7C 7H", "KS KD 7C 7H", "KH KD 7C 7H"}},
        {"KS KH KD 7C 7H", "singles", singles, {}},
        {"KS KH KD 7C 7H", "all pairs", allPairs, {"KS KH", "KS KD", "KH KD", "7C 7H"}},
        // Two pairs completed from the third pair when no single is left.
        {"KS KH QD QC 5H 5S", "singles", singles, {}},
        {"KS KH QD QC 5H 5S", "all pairs", allPairs, {"KS KH", "QD QC", "5H 5S"}},
        {"9S 8H 7D 6C 5S 4H", "straights", straights, {"9S 8H 7D 6C 5S", "8H 7D 6C 5S 4H"}},
        // One flush; the full house press that follows reads the second set (index 1).
        {flushAndSets, "flushes", flushes, {"2H 5H 8H JH KH"}},
        {flushAndSets, "trips", trips, {"9S 9D 9C", "4S 4D 4C"}},
        {flushAndSets, "pairs", pairs, {"9S 9D", "9S 9C", "9D 9C", "4S 4D", "4S 4C", "4D 4C"}},
        {twoFours, "fours", fours, {"KS KH KD KC", "3S 3H 3D 3C"}},
        {twoFours,
         "first set",
         [&](const std::vector<POKER>& h) { return Texts{trips(h)[0]}; },
         {"KS KH KD"}},
        {twoFours,
         "first pair",
         [&](const std::vector<POKER>& h) { return Texts{pairs(h)[0]}; },
         {"KS KH"}},
    };
    for (const Case& c : table) {
        EXPECT_EQ(c.build(cards(c.hand)), c.want) << c.hand << ": " << c.what;
    }
}

TEST(RulesHints, WheelAndStraightFlushCandidates) {
    CLogic_ShiSanZhang rules;
    std::vector<StraightData> out;
    rules.GetStraightData(cards("AS 2H 3D 4C 5S 6H"), out);
    EXPECT_EQ(texts(out), (Texts{"AS 2H 3D 4C 5S", "2H 3D 4C 5S 6H"}));
    out.clear();
    rules.GetGrandStraightData(cards("AS 2S 3S 4S 5S 6S 9H"), out);
    EXPECT_EQ(texts(out), (Texts{"AS 2S 3S 4S 5S", "2S 3S 4S 5S 6S"}));
    out.clear();
    rules.GetFlushData(cards("27 37 47 57 67"), out); // suit 7 is no suit
    EXPECT_TRUE(out.empty());
    rules.GetStraightData(cards("QS KH AD 2C 3S"), out);
    EXPECT_TRUE(out.empty());
}

namespace {

// Hands rich in runs, flushes and sets, so that every builder has work.
std::vector<POKER> randomHand(std::mt19937& rng, size_t n) {
    std::uniform_int_distribution<int> mode(0, 3);
    const int m = mode(rng);
    std::vector<POKER> d = tabletest::deck();
    if (m == 1) { // few points
        d.erase(std::remove_if(d.begin(), d.end(), [](const POKER& c) { return c.point > 7; }),
                d.end());
    } else if (m == 2) { // two suits
        d.erase(std::remove_if(d.begin(), d.end(), [](const POKER& c) { return c.suit < 3; }),
                d.end());
    }
    std::shuffle(d.begin(), d.end(), rng);
    d.resize(std::min(n, d.size()));
    if (m == 3 && !d.empty()) { // repeated and odd cards
        d[0] = d.back();
        d[rng() % d.size()].suit = static_cast<int8_t>(rng() % 7);
    }
    return d;
}

template <class T>
void expectSame(const std::vector<T>& got, const std::vector<T>& want, const std::string& hand) {
    EXPECT_EQ(texts(got), texts(want)) << hand;
}

} // namespace

TEST(RulesHints, BuildersMatchThePlainRules) {
    CLogic_ShiSanZhang rules;
    std::mt19937 rng(99);
    for (int i = 0; i < 600; ++i) {
        const std::vector<POKER> hand = randomHand(rng, 4 + i % 10);
        const std::string t = text(hand);
        for (bool filter : {false, true}) {
            std::vector<PairsData> a, b;
            rules.GetPairData(hand, a, filter);
            plain::GetPairData(hand, b, filter);
            expectSame(a, b, t);
        }
        std::vector<TPairsData> tpa, tpb;
        rules.GetTPairData(hand, tpa);
        plain::GetTPairData(hand, tpb);
        expectSame(tpa, tpb, t);
        std::vector<TriplesData> ta, tb;
        rules.GetTripData(hand, ta);
        plain::GetTripData(hand, tb);
        expectSame(ta, tb, t);
        std::vector<FourData> fa, fb;
        rules.GetFourData(hand, fa);
        plain::GetFourData(hand, fb);
        expectSame(fa, fb, t);
        std::vector<StraightData> sa, sb;
        rules.GetStraightData(hand, sa);
        plain::GetStraightData(hand, sb);
        expectSame(sa, sb, t);
        sa.clear();
        sb.clear();
        rules.GetFlushData(hand, sa);
        plain::GetFlushData(hand, sb);
        expectSame(sa, sb, t);
        sa.clear();
        sb.clear();
        rules.GetGrandStraightData(hand, sa);
        plain::GetGrandStraightData(hand, sb);
        expectSame(sa, sb, t);
        std::vector<SinglesData> ga, gb;
        rules.GetSingleData(hand, ga);
        plain::GetSingleData(hand, gb);
        expectSame(ga, gb, t);
    }
}
