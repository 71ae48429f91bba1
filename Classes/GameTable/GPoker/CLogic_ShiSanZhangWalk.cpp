/*
 * Builds the card suggestions for each kind of hand and tells whether a kind can be suggested at
 * all. A Hint method has a finder list its candidates among the unplaced cards, takes the one at
 * the caller's index and appends its cards to out; pairs, two pairs, sets and fours then look for
 * spare cards to reach five. The index belongs to the caller and is the state that links one call
 * to the next, so repeated calls with the same index walk through the candidates and start over.
 * HasHint runs the matching test instead and moves no index.
 */
#include "GameTable/GPoker/CLogic_ShiSanZhang.h"

#include <cstddef>

// --- hint steps ---

namespace {

// The array length is deduced from the argument, so a pair adds two cards and a set three with the
// same call. Cards go behind whatever out already holds; nothing is cleared.
template <std::size_t N>
void appendCards(const POKER (&cards)[N], std::vector<POKER>& out) {
    out.insert(out.end(), cards, cards + N);
}

// The candidate at index, which then moves on; null when there is none. An index past the
// last candidate starts again at the first.
template <class T>
const T* takeAt(const std::vector<T>& candidates, uint8_t& index) {
    // With three candidates, indexes 0, 1 and 2 give one each and leave 3 behind, which the next
    // call turns back into 0. The same test catches an index left from a longer list, since the
    // unplaced cards can change between calls.
    if (index >= candidates.size()) {
        index = 0;
    }
    if (candidates.empty()) {
        return nullptr;
    }
    // The result points into the caller's vector, so that vector must stay alive and unchanged
    // while the result is used.
    return &candidates[index++];
}

} // namespace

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
    // The first single makes four cards into five.
    if (!singles.empty()) {
        out.push_back(singles.front().card);
        return;
    }
    // No single: the fifth card comes from a pair of a third point.
    std::vector<PairsData> pairs;
    GetPairData(unplaced, pairs, false);
    // Both chosen points are kept for the search below: a pair of either one would put a card into
    // out that is already there.
    const int8_t high = chosen->pairs[0].cards[0].point;
    const int8_t low = chosen->pairs[1].cards[0].point;
    for (const PairsData& p : pairs) {
        if (p.cards[0].point != high && p.cards[0].point != low) {
            // One card of the third pair is enough for five. If no such pair exists, the hint
            // stays at four cards.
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
    // Both spare cards or neither: with one single the hint is the bare set of three, not a row of
    // four.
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
    // Without a single the hint is just the four cards.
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
    // The set's own point is passed over, because its cards can also form a pair and would then be
    // offered twice. With no other pair, out keeps the bare set.
    for (auto p = pairs.rbegin(); p != pairs.rend(); ++p) {
        if (p->cards[0].point != set->cards[0].point) {
            appendCards(p->cards, out);
            return;
        }
    }
}

void CLogic_ShiSanZhang::HintStraight(const std::vector<POKER>& unplaced, uint8_t& index,
                                      std::vector<POKER>& out) const {
    std::vector<StraightData> rows;
    GetStraightData(unplaced, rows);
    // The candidate is already the whole suggestion, so no spare cards are looked for; with no
    // candidate out stays as it came. The flush and grand straight hints work the same way.
    if (const StraightData* row = takeAt(rows, index)) {
        appendCards(row->cards, out);
    }
}

void CLogic_ShiSanZhang::HintFlush(const std::vector<POKER>& unplaced, uint8_t& index,
                                   std::vector<POKER>& out) const {
    std::vector<StraightData> rows;
    GetFlushData(unplaced, rows);
    if (const StraightData* row = takeAt(rows, index)) {
        appendCards(row->cards, out);
    }
}

void CLogic_ShiSanZhang::HintGrandStraight(const std::vector<POKER>& unplaced, uint8_t& index,
                                           std::vector<POKER>& out) const {
    std::vector<StraightData> rows;
    GetGrandStraightData(unplaced, rows);
    if (const StraightData* row = takeAt(rows, index)) {
        appendCards(row->cards, out);
    }
}

bool CLogic_ShiSanZhang::HasHint(const std::vector<POKER>& unplaced, int category) const {
    // The smallest suggestion is a pair, so fewer than two cards can give none.
    if (unplaced.size() < 2) {
        return false;
    }
    // The tests need somewhere to put the cards they find; here that list is thrown away and just
    // the yes or no is kept.
    std::vector<POKER> pattern;
    switch (category) {
    case 2:
        return IsDuiZi(unplaced, pattern);
    case 3:
        return IsLiangDui(unplaced, pattern);
    case 4:
        return IsSanTiao(unplaced, pattern);
    case 5:
        return IsShunZi(unplaced, pattern, true);
    case 6:
        return IsTongHua(unplaced, pattern);
    case 7:
        return IsHuLu(unplaced, pattern);
    // A four of a kind always makes a four-of-a-kind hint: the query leaves the press's
    // counter alone.
    case 8:
        return IsTieZhi(unplaced, pattern);
    case 9:
        return IsTongHuaShun(unplaced, pattern);
    default:
        return false;
    }
}
