/*
 * Finds patterns in rows of cards, rates and compares rows, and lists the candidates a hand
 * offers. The finders that take an out row fill it with the matching cards and leave it empty on
 * false. CheckSuitPatterns tries them from strongest to weakest, and PokerCmp breaks ties from the
 * cards they return. The pair, triple, run and flush listers apply the same finders to small
 * subsets of the hand, while IsSanTongHua and IsSanShunZi split all 13 cards into three flushes or
 * three runs. Searches stop at the first match, so the sort before them decides which cards are
 * taken.
 */
#include "PlainRules.h"

#include <algorithm>

namespace plain {

namespace {

Row sortedDesc(Row c) {
    std::stable_sort(c.begin(), c.end(), PokerPointCompare);
    return c;
}

// Sorting puts equal points side by side, so checking windows of len neighbours is enough, and the
// first one wins: K K 5 5 with len 2 gives K K. The form i + len <= size keeps out a row shorter
// than len, where size - len would wrap around.
bool firstRun(const Row& row, Row& out, size_t len) {
    out.clear();
    Row c = sortedDesc(row);
    for (size_t i = 0; i + len <= c.size(); ++i) {
        bool all = true;
        for (size_t k = 1; k < len; ++k) {
            all = all && c[i + k].point == c[i].point;
        }
        if (all) {
            out.assign(c.begin() + i, c.begin() + i + len);
            return true;
        }
    }
    return false;
}

// Expects points from high to low. A card one below the last joins the chain, a repeated point is
// skipped, and a gap restarts the search. The start card is added last, so 9 8 8 7 6 5 gives 8 7 6
// 5 9 and a caller that needs order must sort.
bool shunZiScan(const Row& c, Row& out, bool fiveOnly) {
    const size_t n = c.size();
    // Four followers plus the start card make five. Without fiveOnly the whole row has to chain,
    // so one repeated point makes it fail.
    const size_t need = fiveOnly ? 4 : n - 1;
    size_t s = 0;
    while (s < n && (!fiveOnly || n - s >= 5)) {
        out.clear();
        POKER r = c[s];
        size_t next = s + 1;
        for (size_t k = s + 1; k < n; ++k) {
            if (r.point - c[k].point == 1) {
                out.push_back(c[k]);
                r = c[k];
                if (out.size() == need) {
                    out.push_back(c[s]);
                    // A low ace leaves as 14: the run 5 4 3 2 1 comes out as 4 3 2 14 5.
                    for (POKER& x : out) {
                        if (x.point == 1) {
                            x.point = 14;
                        }
                    }
                    return true;
                }
            } else if (c[k].point == r.point) {
                continue;
            } else {
                // Cards between s and k would stop at the same gap, so k is the next start worth
                // trying.
                next = k;
                break;
            }
        }
        out.clear();
        s = next;
    }
    return false;
}

// Puts the triple first in out, which PokerCmp relies on when it compares pa[0]. The pair is
// looked for only behind the first triple.
bool huLuScan(const Row& c, Row& out) {
    out.clear();
    for (size_t i = 0; i + 2 < c.size(); ++i) {
        if (c[i].point == c[i + 1].point && c[i].point == c[i + 2].point) {
            for (size_t j = i + 3; j + 1 < c.size(); ++j) {
                if (c[j].point == c[j + 1].point) {
                    out = {c[i], c[i + 1], c[i + 2], c[j], c[j + 1]};
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

// Drops each card that equals one in pattern. If row holds two equal cards and pattern one of
// them, both go, so callers that need an exact count check the size of the rest.
Row minus(const Row& row, const Row& pattern) {
    Row rest;
    for (const POKER& c : row) {
        if (std::find(pattern.begin(), pattern.end(), c) == pattern.end()) {
            rest.push_back(c);
        }
    }
    return rest;
}

int8_t higher(int a, int b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

} // namespace

bool IsDuiZi(const Row& row, Row& out) {
    return firstRun(row, out, 2);
}
bool IsSanTiao(const Row& row, Row& out) {
    return firstRun(row, out, 3);
}
bool IsTieZhi(const Row& row, Row& out) {
    return firstRun(row, out, 4);
}

// Collects disjoint pairs from the top until two different points are paired. 9 9 9 9 5 5 yields 9
// 9, 9 9 and 5 5, so out can hold six cards instead of four; 9 9 9 9 5 has one paired point and
// fails.
bool IsLiangDui(const Row& row, Row& out) {
    out.clear();
    Row c = sortedDesc(row);
    std::vector<Row> pairs;
    for (size_t i = 0; i + 1 < c.size();) {
        if (c[i].point == c[i + 1].point) {
            pairs.push_back({c[i], c[i + 1]});
            i += 2;
            if (pairs.size() == 2 && pairs[0][0].point != pairs[1][0].point) {
                break;
            }
            if (pairs.size() == 3) {
                break;
            }
        } else {
            ++i;
        }
    }
    if (pairs.size() < 2 || pairs.back()[0].point == pairs[0][0].point) {
        return false;
    }
    for (const Row& p : pairs) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return true;
}

// Tries aces as 14 first and as 1 second. A 6 5 4 3 2 therefore gives the run topped by 6 in the
// first pass, while A 5 4 3 2 is found only in the second.
bool IsShunZi(const Row& row, Row& out, bool fiveOnly) {
    out.clear();
    if (row.empty()) {
        return false;
    }
    Row c = row;
    for (POKER& x : c) {
        if (x.point == 1) {
            x.point = 14;
        }
    }
    std::stable_sort(c.begin(), c.end(), PokerPointCompare);
    if (shunZiScan(c, out, fiveOnly)) {
        return true;
    }
    for (POKER& x : c) {
        if (x.point == 14) {
            x.point = 1;
        }
    }
    // The aces have changed ends, and the scan needs sorted points.
    std::stable_sort(c.begin(), c.end(), PokerPointCompare);
    if (shunZiScan(c, out, fiveOnly)) {
        return true;
    }
    out.clear();
    return false;
}

bool IsTongHua(const Row& row, Row& out) {
    out.clear();
    if (row.size() < 5) {
        return false;
    }
    Row c = row;
    std::stable_sort(c.begin(), c.end(), PokerSuitCompare);
    for (size_t i = 0; i + 5 <= c.size(); ++i) {
        // Five cards sharing a suit outside 1 to 4 do not make a flush.
        bool same = c[i].suit >= 1 && c[i].suit <= 4;
        for (size_t k = 1; k < 5; ++k) {
            same = same && c[i + k].suit == c[i].suit;
        }
        if (same) {
            out.assign(c.begin() + i, c.begin() + i + 5);
            return true;
        }
    }
    return false;
}

bool IsHuLu(const Row& row, Row& out) {
    Row c = sortedDesc(row);
    if (huLuScan(c, out)) {
        return true;
    }
    // A pair above the triple lies before it in the first order: K K 5 5 5 fails there and passes
    // as 5 5 5 K K once reversed.
    std::stable_sort(c.begin(), c.end(), PokerUpPointCompare);
    if (huLuScan(c, out)) {
        return true;
    }
    out.clear();
    return false;
}

bool IsTongHuaShun(const Row& row, Row& out) {
    out.clear();
    if (row.size() < 5) {
        return false;
    }
    // Slots 1 to 4 match the suit values; slot 0 stays empty.
    Row bucket[5];
    for (const POKER& c : row) {
        if (c.suit >= 1 && c.suit <= 4) {
            bucket[c.suit].push_back(c);
        }
    }
    for (int s = 1; s <= 4; ++s) {
        Row& b = bucket[s];
        if (b.size() < 5) {
            continue;
        }
        // Each window is five neighbours, so an ace must sit beside its run. In A 9 5 4 3 2 of one
        // suit it lies at the 9's end and no window fits; as 1 in the second round it joins 5 4 3
        // 2.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                for (POKER& x : b) {
                    if (x.point == 14) {
                        x.point = 1;
                    }
                }
            }
            std::stable_sort(b.begin(), b.end(), PokerCompare);
            for (size_t w = 0; w + 5 <= b.size(); ++w) {
                Row window(b.begin() + w, b.begin() + w + 5);
                if (IsShunZi(window, out, true)) {
                    return true;
                }
            }
        }
    }
    out.clear();
    return false;
}

// The order matters because a strong pattern also passes weaker tests: K K K 5 5 is a full house,
// a triple and two pairs. The result is the strength from 9 down to 1, or 0 for an empty row. Only
// the last case reorders the caller's row.
int CheckSuitPatterns(Row& row, Row& out) {
    out.clear();
    if (row.empty()) {
        return 0;
    }
    if (IsTongHuaShun(row, out)) {
        return 9;
    }
    if (IsTieZhi(row, out)) {
        return 8;
    }
    if (IsHuLu(row, out)) {
        return 7;
    }
    if (IsTongHua(row, out)) {
        return 6;
    }
    if (IsShunZi(row, out, true)) {
        return 5;
    }
    if (IsSanTiao(row, out)) {
        return 4;
    }
    if (IsLiangDui(row, out)) {
        return 3;
    }
    if (IsDuiZi(row, out)) {
        return 2;
    }
    out.clear();
    std::stable_sort(row.begin(), row.end(), PokerPointSuitCompare);
    return 1;
}

// Strength decides first, and the switch compares cards only when it is equal. type receives the
// winning or shared strength, and stays 0 if a row is empty. A result of 0 means a tie or rows
// whose sizes do not fit the case.
int8_t PokerCmp(Row& a, Row& b, int8_t& type) {
    type = 0;
    if (a.empty() || b.empty()) {
        return 0;
    }
    Row pa, pb;
    const int ca = CheckSuitPatterns(a, pa);
    const int cb = CheckSuitPatterns(b, pb);
    if (ca > cb) {
        type = static_cast<int8_t>(ca);
        return 1;
    }
    if (ca < cb) {
        type = static_cast<int8_t>(cb);
        return -1;
    }
    type = static_cast<int8_t>(ca);
    switch (ca) {
    case 1: {
        if (a.size() < 3 || b.size() < 3) {
            return 0;
        }
        // CheckSuitPatterns has just sorted both rows, so they can be compared position by
        // position. If the shared positions tie, the longer row wins: K 9 4 loses to K 9 4 3 2.
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (a[i].point != b[i].point) {
                return higher(a[i].point, b[i].point);
            }
        }
        if (a.size() == b.size()) {
            return a[0].suit != b[0].suit ? 1 : 0;
        }
        return a.size() > b.size() ? 1 : -1;
    }
    case 2: {
        if (a.size() < 3 || b.size() < 3 || pa.size() != 2 || pb.size() != 2) {
            return 0;
        }
        if (pa[0].point != pb[0].point) {
            return higher(pa[0].point, pb[0].point);
        }
        // Equal pairs are decided by the other cards, highest first: K K 9 4 2 beats K K 9 3 2 at
        // the second one, 4 against 3.
        Row ka = sortedDesc(minus(a, pa));
        Row kb = sortedDesc(minus(b, pb));
        for (size_t i = 0; i < std::min(ka.size(), kb.size()); ++i) {
            if (ka[i].point != kb[i].point) {
                return higher(ka[i].point, kb[i].point);
            }
        }
        if (ka.size() == kb.size()) {
            return !ka.empty() && ka[0].suit != kb[0].suit ? 1 : 0;
        }
        return ka.size() > kb.size() ? 1 : -1;
    }
    case 3: {
        if (a.size() != 5 || b.size() != 5 || pa.size() != 4 || pb.size() != 4) {
            return 0;
        }
        pa = sortedDesc(pa);
        pb = sortedDesc(pb);
        if (pa[0].point != pb[0].point) {
            return higher(pa[0].point, pb[0].point);
        }
        // After the sort, positions 0 and 1 hold the high pair and 2 and 3 the low one.
        if (pa[2].point != pb[2].point) {
            return higher(pa[2].point, pb[2].point);
        }
        Row sa = minus(a, pa), sb = minus(b, pb);
        if (sa.size() != 1 || sb.size() != 1) {
            return 0;
        }
        if (sa[0].point != sb[0].point) {
            return higher(sa[0].point, sb[0].point);
        }
        return sa[0].suit != sb[0].suit ? 1 : 0;
    }
    case 4:
        if (a.size() < 3 || b.size() < 3 || pa.size() != 3 || pb.size() != 3) {
            return 0;
        }
        // The other cards are ignored, so two triples of the same point tie.
        return higher(pa[0].point, pb[0].point);
    case 5:
    case 9: {
        if (pa.size() != 5 || pb.size() != 5) {
            return 0;
        }
        for (Row* p : {&pa, &pb}) {
            for (POKER& x : *p) {
                if (x.point == 1) {
                    x.point = 14;
                }
            }
            *p = sortedDesc(*p);
        }
        // An ace counts as 14 even in A 5 4 3 2, so that run beats K Q J 10 9, 14 against 13.
        // Against A K Q J 10 the top cards tie and, if the aces differ in suit, the second card
        // decides, 5 against 13.
        if (pa[0].point != pb[0].point) {
            return higher(pa[0].point, pb[0].point);
        }
        if (pa[0].suit == pb[0].suit) {
            return 0;
        }
        return pa[1].point < pb[1].point ? -1 : 1;
    }
    case 6: {
        if (pa.size() != 5 || pb.size() != 5) {
            return 0;
        }
        pa = sortedDesc(pa);
        pb = sortedDesc(pb);
        for (size_t i = 0; i < 5; ++i) {
            if (pa[i].point != pb[i].point) {
                return higher(pa[i].point, pb[i].point);
            }
        }
        return pa[0].suit >= pb[0].suit ? 1 : -1;
    }
    case 7:
        // huLuScan puts the triple first, so the pair plays no part.
        return pa.size() == 5 && pb.size() == 5 ? higher(pa[0].point, pb[0].point) : 0;
    case 8:
        return pa.size() == 4 && pb.size() == 4 ? higher(pa[0].point, pb[0].point) : 0;
    default:
        return 0;
    }
}

namespace {

// A point outside 1 to 14 counts as 0, so the filters do not drop such a card and GetSingleData
// does not list it. Aces written as 1 and as 14 are counted apart.
int pointCount(const Row& cards, int point) {
    if (point < 1 || point > 14) {
        return 0;
    }
    int n = 0;
    for (const POKER& c : cards) {
        n += c.point == point;
    }
    return n;
}

// Removes candidates that would break up a larger group, but only as a preference: if nothing
// would be left, the list stays as it was. For K K K 5 5 the three K pairs go and 5 5 stays; for K
// K K alone all three pairs stay.
template <class T, class Drop>
void filterSplit(std::vector<T>& cands, Drop drop) {
    if (cands.size() < 2) {
        return;
    }
    std::vector<T> kept;
    for (const T& c : cands) {
        if (!drop(c)) {
            kept.push_back(c);
        }
    }
    if (!kept.empty()) {
        cands = kept;
    }
}

// Tests each choice of five cards, 1287 of them for a hand of 13. Candidates keep the order of the
// hand, because the finder's own order in tmp is discarded.
template <class Test>
void fiveCards(const Row& cards, std::vector<StraightData>& out, Test test) {
    const size_t n = cards.size();
    if (n < 5) {
        return;
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k)
                for (size_t l = k + 1; l < n; ++l)
                    for (size_t m = l + 1; m < n; ++m) {
                        Row five = {cards[i], cards[j], cards[k], cards[l], cards[m]}, tmp;
                        if (test(five, tmp)) {
                            out.push_back(
                                StraightData{{five[0], five[1], five[2], five[3], five[4]}});
                        }
                    }
}

// Selections in the order of the 0/1 vector stepping: lowest selected position with a free
// successor moves up, those below it gather at the bottom.
bool nextSelection(std::vector<int>& sel) {
    const size_t n = sel.size();
    // From 0 1 1 0, the card at position 2 moves to 3 and the one left below it drops to the
    // bottom, giving 1 0 0 1. The walk ends once the selected positions fill the top.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (sel[i] == 1 && sel[i + 1] == 0) {
            sel[i] = 0;
            sel[i + 1] = 1;
            int below = 0;
            for (size_t k = 0; k < i; ++k) {
                below += sel[k];
            }
            for (size_t k = 0; k < i; ++k) {
                sel[k] = static_cast<int>(k) < below ? 1 : 0;
            }
            return true;
        }
    }
    return false;
}

Row remain(const Row& all, const Row& chosen) {
    return minus(all, chosen);
}

} // namespace

// Appends to out, and the filter and sort then cover all that it holds, so it should start empty.
// Three cards of one point give three pairs.
void GetPairData(const Row& cards, std::vector<PairsData>& out, bool filter) {
    if (cards.size() < 2) {
        return;
    }
    for (size_t i = 0; i < cards.size(); ++i) {
        for (size_t j = i + 1; j < cards.size(); ++j) {
            Row two = {cards[i], cards[j]}, tmp;
            if (IsDuiZi(two, tmp)) {
                out.push_back(PairsData{{cards[i], cards[j]}});
            }
        }
    }
    if (filter) {
        filterSplit(out,
                    [&](const PairsData& p) { return pointCount(cards, p.cards[0].point) > 2; });
    }
    std::stable_sort(out.begin(), out.end(), [](const PairsData& a, const PairsData& b) {
        return a.cards[0].point > b.cards[0].point;
    });
}

void GetTPairData(const Row& cards, std::vector<TPairsData>& out) {
    if (cards.size() < 4) {
        return;
    }
    std::vector<PairsData> p;
    // Unfiltered, because filtering K K K 5 5 at this stage would leave 5 5 alone and nothing to
    // combine it with.
    GetPairData(cards, p, false);
    if (p.size() < 2) {
        return;
    }
    for (size_t i = 0; i < p.size(); ++i) {
        for (size_t j = i + 1; j < p.size(); ++j) {
            // The higher pair goes first, which the final sort depends on. Pairs of equal point
            // are skipped, since they share a card or split four of a kind.
            if (p[i].cards[0].point > p[j].cards[0].point) {
                out.push_back(TPairsData{{p[i], p[j]}});
            } else if (p[i].cards[0].point < p[j].cards[0].point) {
                out.push_back(TPairsData{{p[j], p[i]}});
            }
        }
    }
    filterSplit(out, [&](const TPairsData& t) {
        return pointCount(cards, t.pairs[0].cards[0].point) > 2 ||
               pointCount(cards, t.pairs[1].cards[0].point) > 2;
    });
    std::stable_sort(out.begin(), out.end(), [](const TPairsData& a, const TPairsData& b) {
        const int ah = a.pairs[0].cards[0].point, bh = b.pairs[0].cards[0].point;
        return ah > bh || (ah == bh && a.pairs[1].cards[0].point > b.pairs[1].cards[0].point);
    });
}

void GetTripData(const Row& cards, std::vector<TriplesData>& out) {
    const size_t n = cards.size();
    if (n < 3) {
        return;
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                Row three = {cards[i], cards[j], cards[k]}, tmp;
                if (IsSanTiao(three, tmp)) {
                    out.push_back(TriplesData{{cards[i], cards[j], cards[k]}});
                }
            }
    // Four of a kind gives four triples; they go only if a triple of another point remains.
    filterSplit(out, [&](const TriplesData& t) { return pointCount(cards, t.cards[0].point) > 3; });
    std::stable_sort(out.begin(), out.end(), [](const TriplesData& a, const TriplesData& b) {
        return a.cards[0].point > b.cards[0].point;
    });
}

void GetFourData(const Row& cards, std::vector<FourData>& out) {
    if (cards.size() < 4) {
        return;
    }
    Row c = sortedDesc(cards);
    size_t run = 1;
    for (size_t i = 1; i < c.size(); ++i) {
        run = c[i].point == c[i - 1].point ? run + 1 : 1;
        // Testing for exactly 4 adds a point once, even if a fifth equal card follows.
        if (run == 4) {
            out.push_back(FourData{{c[i - 3], c[i - 2], c[i - 1], c[i]}});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const FourData& a, const FourData& b) {
        return a.cards[0].point > b.cards[0].point;
    });
}

void GetStraightData(const Row& cards, std::vector<StraightData>& out) {
    fiveCards(cards, out, [](const Row& f, Row& o) { return IsShunZi(f, o, true); });
}

void GetFlushData(const Row& cards, std::vector<StraightData>& out) {
    fiveCards(cards, out, [](const Row& f, Row& o) { return IsTongHua(f, o); });
}

void GetGrandStraightData(const Row& cards, std::vector<StraightData>& out) {
    fiveCards(cards, out, [](const Row& f, Row& o) { return IsTongHuaShun(f, o); });
}

void GetSingleData(const Row& cards, std::vector<SinglesData>& out) {
    for (const POKER& c : cards) {
        if (pointCount(cards, c.point) == 1) {
            out.push_back(SinglesData{c});
        }
    }
    // Lowest point first, while the pair and triple lists start with the highest.
    std::stable_sort(out.begin(), out.end(), [](const SinglesData& a, const SinglesData& b) {
        return a.card.point < b.card.point;
    });
}

// Takes five, five and then three cards of one suit out of a sorted copy. The hand is rewritten in
// that group order only on success; a 14th card fails because the copy is not empty at the end.
bool IsSanTongHua(Row& hand) {
    if (hand.size() < 13) {
        return false;
    }
    Row c = hand;
    std::stable_sort(c.begin(), c.end(), PokerSuitCompare);
    Row result;
    auto pass = [&](size_t size, bool firstOnly) {
        for (size_t q = 0; q < c.size(); ++q) {
            std::vector<size_t> follow;
            for (size_t k = q + 1; k < c.size() && follow.size() + 1 < size; ++k) {
                if (c[k].suit == c[q].suit) {
                    follow.push_back(k);
                }
            }
            if (c[q].suit >= 1 && c[q].suit <= 4 && follow.size() + 1 == size) {
                for (size_t f : follow) {
                    result.push_back(c[f]);
                }
                result.push_back(c[q]);
                follow.push_back(q);
                // Highest index first, since erasing a lower one would shift those behind it.
                std::sort(follow.rbegin(), follow.rend());
                for (size_t f : follow) {
                    c.erase(c.begin() + static_cast<long>(f));
                }
                return true;
            }
            // With three cards left they must all share one suit, so the first card alone decides.
            if (firstOnly) {
                return false;
            }
        }
        return false;
    };
    if (!pass(5, false) || !pass(5, false) || !pass(3, true) || !c.empty()) {
        return false;
    }
    hand = result;
    return true;
}

// Walks up to 252 ways to pick five of the ten cards and stops when both halves are runs. out
// receives the two runs one after the other, each sorted separately.
bool IsRemainPokerSunZi(const Row& ten, Row& out) {
    out.clear();
    if (ten.size() != 10) {
        return false;
    }
    std::vector<int> sel(10, 0);
    std::fill(sel.begin(), sel.begin() + 5, 1);
    do {
        Row five, st, st2;
        for (size_t i = 0; i < 10; ++i) {
            if (sel[i] == 1) {
                five.push_back(ten[i]);
            }
        }
        if (!IsShunZi(five, st, false)) {
            // In a do-while, continue jumps to the condition, so the next selection is still made.
            continue;
        }
        Row other = remain(ten, five);
        // Equal cards are removed together, so fewer than five may be left.
        if (other.size() == 5 && IsShunZi(other, st2, false)) {
            st = sortedDesc(st);
            st2 = sortedDesc(st2);
            out = st;
            out.insert(out.end(), st2.begin(), st2.end());
            return true;
        }
    } while (nextSelection(sel));
    return false;
}

// Tries up to 286 choices of three cards that form a run and asks IsRemainPokerSunZi to split the
// other ten. out holds the run of three first, then the two runs of five.
bool IsSanShunZi(const Row& hand, Row& out) {
    out.clear();
    if (hand.size() != 13) {
        return false;
    }
    std::vector<int> sel(13, 0);
    std::fill(sel.begin(), sel.begin() + 3, 1);
    do {
        Row three, st, rest;
        for (size_t i = 0; i < 13; ++i) {
            if (sel[i] == 1) {
                three.push_back(hand[i]);
            }
        }
        if (!IsShunZi(three, st, false)) {
            continue;
        }
        st = sortedDesc(st);
        // Subtracts the cards as they are in the hand, not st, where an ace written as 1 has
        // become 14.
        Row ten = remain(hand, three);
        if (IsRemainPokerSunZi(ten, rest)) {
            out = st;
            out.insert(out.end(), rest.begin(), rest.end());
            return true;
        }
    } while (nextSelection(sel));
    return false;
}

} // namespace plain
