// Candidates and hints: every pair, two pairs, set, four, straight, flush and straight flush
// that can be taken from a set of cards, the filter that keeps bigger sets whole, and the
// hint steps of the arrangement buttons built on them.

#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "GameTable/GPoker/CLogic_ShiSanZhangShared.h"

#include <algorithm>
#include <cstddef>

using namespace shisanzhang;

namespace {

// Depth-first walk of the five-card selections in index order. A branch is cut as soon as it can
// no longer become what is looked for: a run needs distinct points within a span of five (aces
// high or low), a flush one real suit.
class FiveCardSearch {
public:
    // Keeps references to cards and out, so both must outlive the search; appendFives uses it as a
    // temporary within one statement.
    FiveCardSearch(const std::vector<POKER>& cards, bool run, bool suited,
                   std::vector<StraightData>& out)
        : c_(cards), run_(run), suited_(suited), out_(out) {}

    // Chooses the card for place depth from index from onwards. The four bounds are the span of
    // the points picked so far, once with aces as 14 and once as 1; a run starts them from its
    // first card at depth 0. They travel by value, so going back to a shallower depth restores the
    // earlier span.
    void walk(size_t depth, size_t from, int minHi, int maxHi, int minLo, int maxLo) {
        const size_t n = c_.size();
        // Stops where too few cards are left to fill five places: with six cards the first pick
        // can only be index 0 or 1.
        for (size_t i = from; i + (4 - depth) < n; ++i) {
            const POKER& card = c_[i];
            // The first pick fixes the suit and must have a real one; later picks only have to
            // match it.
            if (suited_ && (depth == 0 ? !validSuit(card.suit) : card.suit != c_[pick_[0]].suit)) {
                continue;
            }
            int nMinHi = minHi, nMaxHi = maxHi, nMinLo = minLo, nMaxLo = maxLo;
            if (run_) {
                const int hi = aceHigh(card.point), lo = aceLow(card.point);
                bool repeated = false;
                for (size_t k = 0; k < depth; ++k) {
                    // Compared with aces high so that aces written as 1 and as 14 count as the
                    // same point.
                    repeated = repeated || aceHigh(c_[pick_[k]].point) == hi;
                }
                if (repeated) {
                    continue;
                }
                nMinHi = depth == 0 ? hi : std::min(minHi, hi);
                nMaxHi = depth == 0 ? hi : std::max(maxHi, hi);
                nMinLo = depth == 0 ? lo : std::min(minLo, lo);
                nMaxLo = depth == 0 ? lo : std::max(maxLo, lo);
                // Cut only when both readings are too wide. 14 5 4 3 2 spans 12 with the ace high
                // but 4 with it low, so it stays; 13 14 2 spans 12 either way and is dropped. Five
                // distinct points within a span of 4 are consecutive.
                if (nMaxHi - nMinHi > 4 && nMaxLo - nMinLo > 4) {
                    continue;
                }
            }
            pick_[depth] = i;
            if (depth == 4) {
                StraightData five;
                for (size_t k = 0; k < 5; ++k) {
                    five.cards[k] = c_[pick_[k]];
                }
                // Selections come out in index order, so the order of the cards passed in fixes
                // the order of the hints.
                out_.push_back(five);
            } else {
                walk(depth + 1, i + 1, nMinHi, nMaxHi, nMinLo, nMaxLo);
            }
        }
    }

private:
    const std::vector<POKER>& c_;
    bool run_;
    bool suited_;
    std::vector<StraightData>& out_;
    // Indices of the chosen cards, rising; entries beyond the current depth are left over from
    // earlier branches or still zero.
    size_t pick_[5] = {0, 0, 0, 0, 0};
};

// Points 1..14 counted; any other point is counted nowhere.
void countPoints(const std::vector<POKER>& cards, int count[15]) {
    std::fill(count, count + 15, 0);
    for (const POKER& c : cards) {
        if (c.point >= 1 && c.point <= 14) {
            ++count[c.point];
        }
    }
}

// The range check keeps the index inside the array; a point outside 1..14 counts as 0, so it is
// neither a single nor a reason to drop a candidate.
int countOf(const int count[15], int point) {
    return point >= 1 && point <= 14 ? count[point] : 0;
}

// Survivors replace the list only when there are any.
template <class T, class Drop>
void keepUnlessAllDropped(std::vector<T>& candidates, Drop drop) {
    if (candidates.size() < 2) {
        return;
    }
    std::vector<T> kept;
    kept.reserve(candidates.size());
    for (const T& c : candidates) {
        if (!drop(c)) {
            kept.push_back(c);
        }
    }
    if (!kept.empty()) {
        candidates.swap(kept);
    }
}

void appendFives(const std::vector<POKER>& cards, bool run, bool suited,
                 std::vector<StraightData>& out) {
    if (cards.size() >= 5) {
        FiveCardSearch(cards, run, suited, out).walk(0, 0, 0, 0, 0, 0);
    }
}

} // namespace

// Lists each two cards of equal point, so three of a kind gives three pairs and four gives six.
// With filter, K K K 9 9 leaves only 9 9, while K K K alone keeps its three pairs. Filter and sort
// work on the whole of out, including entries already there.
int CLogic_ShiSanZhang::GetPairData(std::vector<POKER> cards, std::vector<PairsData>& out,
                                    bool filter) const {
    const size_t n = cards.size();
    if (n < 2) {
        return 1;
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (cards[i].point == cards[j].point) {
                out.push_back(PairsData{{cards[i], cards[j]}});
            }
        }
    }
    if (filter) {
        FilterSplit(cards, out);
    }
    stableSort(out.data(), out.size(), [](const PairsData& a, const PairsData& b) {
        return a.cards[0].point > b.cards[0].point;
    });
    return 1;
}

int CLogic_ShiSanZhang::GetTPairData(std::vector<POKER> cards, std::vector<TPairsData>& out) const {
    if (cards.size() < 4) {
        return 1;
    }
    std::vector<PairsData> pairs;
    // Filtering already here would lose candidates: K K K 9 9 would leave one pair and no
    // combination, though K K 9 9 is possible. FilterSplit below judges the finished combinations
    // instead.
    GetPairData(cards, pairs, false);
    if (pairs.size() < 2) {
        return 1;
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        for (size_t j = i + 1; j < pairs.size(); ++j) {
            const PairsData& a = pairs[i];
            const PairsData& b = pairs[j];
            if (a.cards[0].point == b.cards[0].point) {
                continue;
            }
            // The higher pair goes first; the sort below and HintTPairs read the high and low
            // points from these places.
            out.push_back(a.cards[0].point > b.cards[0].point ? TPairsData{{a, b}}
                                                              : TPairsData{{b, a}});
        }
    }
    FilterSplit(cards, out);
    stableSort(out.data(), out.size(), [](const TPairsData& a, const TPairsData& b) {
        const int ah = a.pairs[0].cards[0].point, bh = b.pairs[0].cards[0].point;
        return ah > bh || (ah == bh && a.pairs[1].cards[0].point > b.pairs[1].cards[0].point);
    });
    return 1;
}

// Each three cards of one point are listed, so a four of a kind gives four sets. FilterSplit drops
// those when a plain set remains.
int CLogic_ShiSanZhang::GetTripData(std::vector<POKER> cards, std::vector<TriplesData>& out) const {
    const size_t n = cards.size();
    if (n < 3) {
        return 1;
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (cards[j].point != cards[i].point) {
                continue;
            }
            for (size_t k = j + 1; k < n; ++k) {
                if (cards[k].point == cards[i].point) {
                    out.push_back(TriplesData{{cards[i], cards[j], cards[k]}});
                }
            }
        }
    }
    FilterSplit(cards, out);
    stableSort(out.data(), out.size(), [](const TriplesData& a, const TriplesData& b) {
        return a.cards[0].point > b.cards[0].point;
    });
    return 1;
}

int CLogic_ShiSanZhang::GetFourData(std::vector<POKER> cards, std::vector<FourData>& out) const {
    const size_t n = cards.size();
    if (n < 4) {
        return 1;
    }
    sortDesc(cards.data(), n);
    size_t run = 1;
    for (size_t i = 1; i < n; ++i) {
        run = cards[i].point == cards[i - 1].point ? run + 1 : 1;
        // Equality with 4 rather than at least 4 lists a run of equal points once. cards is this
        // method's own copy, so the sort does not reach the caller.
        if (run == 4) {
            out.push_back(FourData{{cards[i - 3], cards[i - 2], cards[i - 1], cards[i]}});
        }
    }
    stableSort(out.data(), out.size(), [](const FourData& a, const FourData& b) {
        return a.cards[0].point > b.cards[0].point;
    });
    return 1;
}

int CLogic_ShiSanZhang::GetStraightData(std::vector<POKER> cards,
                                        std::vector<StraightData>& out) const {
    appendFives(cards, true, false, out);
    return 1;
}

int CLogic_ShiSanZhang::GetFlushData(std::vector<POKER> cards,
                                     std::vector<StraightData>& out) const {
    if (cards.size() < 5) {
        return 0;
    }
    // Every five of a suit is a candidate: room for them all at once.
    size_t total = out.size();
    // A suit of k cards has k(k-1)(k-2)(k-3)(k-4)/120 fives: 1 for five cards, 6 for six, 1287 for
    // thirteen. The sum starts at out.size() because reserve takes the total capacity.
    for (size_t k : countSuits(cards)) {
        total += k < 5 ? 0 : k * (k - 1) * (k - 2) * (k - 3) * (k - 4) / 120;
    }
    out.reserve(total);
    appendFives(cards, false, true, out);
    return 1;
}

int CLogic_ShiSanZhang::GetGrandStraightData(std::vector<POKER> cards,
                                             std::vector<StraightData>& out) const {
    appendFives(cards, true, true, out);
    return 1;
}

// Picks the cards whose point occurs once. The rising order lets the hint methods complete a row
// with the lowest cards by taking from the front; an ace written as 14 comes last.
int CLogic_ShiSanZhang::GetSingleData(std::vector<POKER> cards,
                                      std::vector<SinglesData>& out) const {
    int count[15];
    countPoints(cards, count);
    for (const POKER& c : cards) {
        if (countOf(count, c.point) == 1) {
            out.push_back(SinglesData{c});
        }
    }
    stableSort(out.data(), out.size(), [](const SinglesData& a, const SinglesData& b) {
        return a.card.point < b.card.point;
    });
    return 1;
}

void CLogic_ShiSanZhang::FilterSplit(const std::vector<POKER>& cards,
                                     std::vector<PairsData>& candidates) const {
    int count[15];
    countPoints(cards, count);
    keepUnlessAllDropped(candidates,
                         [&](const PairsData& p) { return countOf(count, p.cards[0].point) > 2; });
}

void CLogic_ShiSanZhang::FilterSplit(const std::vector<POKER>& cards,
                                     std::vector<TPairsData>& candidates) const {
    int count[15];
    countPoints(cards, count);
    // One pair out of a larger set is enough to drop the candidate: with K K K 9 9 5 5 only 9 9 5
    // 5 stays.
    keepUnlessAllDropped(candidates, [&](const TPairsData& t) {
        return countOf(count, t.pairs[0].cards[0].point) > 2 ||
               countOf(count, t.pairs[1].cards[0].point) > 2;
    });
}

void CLogic_ShiSanZhang::FilterSplit(const std::vector<POKER>& cards,
                                     std::vector<TriplesData>& candidates) const {
    int count[15];
    countPoints(cards, count);
    keepUnlessAllDropped(
        candidates, [&](const TriplesData& t) { return countOf(count, t.cards[0].point) > 3; });
}

// --- hint steps ---

namespace {

template <std::size_t N>
void appendCards(const POKER (&cards)[N], std::vector<POKER>& out) {
    out.insert(out.end(), cards, cards + N);
}

// The candidate at index, which then moves on; null when there is none. An index past the
// last candidate starts again at the first.
template <class T>
const T* takeAt(const std::vector<T>& candidates, uint8_t& index) {
    // Runs before the empty test so that the index returns to 0 even without candidates. With
    // three candidates the index goes 0, 1, 2, then stands at 3 and wraps on the next call.
    if (index >= candidates.size()) {
        index = 0;
    }
    if (candidates.empty()) {
        return nullptr;
    }
    // The pointer reaches into candidates, so the list must stay alive and unchanged while it is
    // used.
    return &candidates[index++];
}

} // namespace

// 9 9 K 7 4 2 gives 9 9 2 4 7. The singles cannot repeat the pair's point, since theirs occurs
// only once; with fewer than three of them the hint is the bare pair.
void CLogic_ShiSanZhang::HintPairs(const std::vector<POKER>& unplaced, uint8_t& index,
                                   std::vector<POKER>& out) const {
    std::vector<PairsData> pairs;
    GetPairData(unplaced, pairs, true);
    const PairsData* pair = takeAt(pairs, index);
    if (pair == nullptr) {
        return;
    }
    appendCards(pair->cards, out);
    std::vector<SinglesData> singles;
    GetSingleData(unplaced, singles);
    // A pair is completed only to a full five-card row.
    if (singles.size() >= 3) {
        for (std::size_t i = 0; i < 3; ++i) {
            out.push_back(singles[i].card);
        }
    }
}

void CLogic_ShiSanZhang::HintTPairs(const std::vector<POKER>& unplaced, uint8_t& index,
                                    std::vector<POKER>& out) const {
    std::vector<TPairsData> twoPairs;
    GetTPairData(unplaced, twoPairs);
    const TPairsData* chosen = takeAt(twoPairs, index);
    if (chosen == nullptr) {
        return;
    }
    appendCards(chosen->pairs[0].cards, out);
    appendCards(chosen->pairs[1].cards, out);
    std::vector<SinglesData> singles;
    GetSingleData(unplaced, singles);
    if (!singles.empty()) {
        out.push_back(singles.front().card);
        return;
    }
    // No single: the fifth card comes from a pair of a third point.
    std::vector<PairsData> pairs;
    // Unfiltered so that a set can give the card. With K K 9 9 5 5 5 the candidate is K K 9 9, and
    // a filtered list would drop the fives and leave the hint at four cards.
    GetPairData(unplaced, pairs, false);
    const int8_t high = chosen->pairs[0].cards[0].point;
    const int8_t low = chosen->pairs[1].cards[0].point;
    // The list runs from the highest point down, so the highest third point supplies the card;
    // when there is none, the hint stays at four.
    for (const PairsData& p : pairs) {
        if (p.cards[0].point != high && p.cards[0].point != low) {
            out.push_back(p.cards[0]);
            return;
        }
    }
}

void CLogic_ShiSanZhang::HintTriples(const std::vector<POKER>& unplaced, uint8_t& index,
                                     std::vector<POKER>& out) const {
    std::vector<TriplesData> sets;
    GetTripData(unplaced, sets);
    const TriplesData* set = takeAt(sets, index);
    if (set == nullptr) {
        return;
    }
    appendCards(set->cards, out);
    std::vector<SinglesData> singles;
    GetSingleData(unplaced, singles);
    if (singles.size() >= 2) {
        out.push_back(singles[0].card);
        out.push_back(singles[1].card);
    }
}

void CLogic_ShiSanZhang::HintFour(const std::vector<POKER>& unplaced, uint8_t& index,
                                  std::vector<POKER>& out) const {
    std::vector<FourData> fours;
    GetFourData(unplaced, fours);
    const FourData* four = takeAt(fours, index);
    if (four == nullptr) {
        return;
    }
    appendCards(four->cards, out);
    std::vector<SinglesData> singles;
    GetSingleData(unplaced, singles);
    // Without a single the hint stays at four cards; no pair is split for the fifth.
    if (!singles.empty()) {
        out.push_back(singles.front().card);
    }
}

void CLogic_ShiSanZhang::HintFullHouse(const std::vector<POKER>& unplaced, uint8_t& index,
                                       std::vector<POKER>& out) const {
    std::vector<TriplesData> sets;
    GetTripData(unplaced, sets);
    const TriplesData* set = takeAt(sets, index);
    if (set == nullptr) {
        return;
    }
    appendCards(set->cards, out);
    // The lowest pair of another point goes with the set.
    std::vector<PairsData> pairs;
    GetPairData(unplaced, pairs, true);
    // The list is sorted from high to low, so walking it backwards meets the lowest pair first: K
    // K K 9 9 5 5 gives K K K 5 5. For K K K 9 9 9 the filter would drop all pairs and so keeps
    // them, and two nines complete the row.
    for (auto p = pairs.rbegin(); p != pairs.rend(); ++p) {
        if (p->cards[0].point != set->cards[0].point) {
            appendCards(p->cards, out);
            return;
        }
    }
}

namespace {

// The three five-card hints differ only in the builder that lists their rows.
using FiveCardBuilder = int (CLogic_ShiSanZhang::*)(std::vector<POKER>,
                                                    std::vector<StraightData>&) const;

// Lists the rows with the given builder and takes the one at index. The builder's return value is
// not needed: with too few cards rows stays empty, nothing is appended and index becomes 0. The
// chosen row is copied before rows goes away.
void hintFiveCards(const CLogic_ShiSanZhang& rules, FiveCardBuilder build,
                   const std::vector<POKER>& unplaced, uint8_t& index, std::vector<POKER>& out) {
    std::vector<StraightData> rows;
    (rules.*build)(unplaced, rows);
    if (const StraightData* row = takeAt(rows, index)) {
        appendCards(row->cards, out);
    }
}

} // namespace

void CLogic_ShiSanZhang::HintStraight(const std::vector<POKER>& unplaced, uint8_t& index,
                                      std::vector<POKER>& out) const {
    hintFiveCards(*this, &CLogic_ShiSanZhang::GetStraightData, unplaced, index, out);
}

void CLogic_ShiSanZhang::HintFlush(const std::vector<POKER>& unplaced, uint8_t& index,
                                   std::vector<POKER>& out) const {
    hintFiveCards(*this, &CLogic_ShiSanZhang::GetFlushData, unplaced, index, out);
}

void CLogic_ShiSanZhang::HintGrandStraight(const std::vector<POKER>& unplaced, uint8_t& index,
                                           std::vector<POKER>& out) const {
    hintFiveCards(*this, &CLogic_ShiSanZhang::GetGrandStraightData, unplaced, index, out);
}

// Asks the pattern tests, which stop at the first match, instead of building candidate lists, and
// so touches no hint index. The tests accept larger groups: a set also answers true for kPair,
// just as GetPairData lists pairs from a set.
bool CLogic_ShiSanZhang::HasHint(const std::vector<POKER>& unplaced, int category) const {
    if (unplaced.size() < 2) {
        return false;
    }
    std::vector<POKER> pattern;
    switch (category) {
    case kPair:
        return IsDuiZi(unplaced, pattern);
    case kTwoPairs:
        return IsLiangDui(unplaced, pattern);
    case kThreeOfAKind:
        return IsSanTiao(unplaced, pattern);
    case kStraight:
        return IsShunZi(unplaced, pattern, true);
    case kFlush:
        return IsTongHua(unplaced, pattern);
    case kFullHouse:
        return IsHuLu(unplaced, pattern);
    // A four of a kind always makes a four-of-a-kind hint: the query leaves the press's
    // counter alone.
    case kFourOfAKind:
        return IsTieZhi(unplaced, pattern);
    case kStraightFlush:
        return IsTongHuaShun(unplaced, pattern);
    default:
        return false;
    }
}
