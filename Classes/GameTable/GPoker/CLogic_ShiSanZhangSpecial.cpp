// Special hands: the tests of the five special hands and their 3 + 5 + 5 layout.

#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "GameTable/GPoker/CLogic_ShiSanZhangShared.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

using namespace shisanzhang;

namespace {

// A whole row of distinct points in one run, aces high or low: the straight test on a row that
// must run from end to end.
bool wholeRun(const POKER* c, size_t n) {
    if (n < 2) {
        return false;
    }
    int minHi = aceHigh(c[0].point), maxHi = minHi, minLo = aceLow(c[0].point), maxLo = minLo;
    for (size_t i = 1; i < n; ++i) {
        const int hi = aceHigh(c[i].point), lo = aceLow(c[i].point);
        for (size_t k = 0; k < i; ++k) {
            if (aceHigh(c[k].point) == hi) {
                return false;
            }
        }
        minHi = std::min(minHi, hi);
        maxHi = std::max(maxHi, hi);
        minLo = std::min(minLo, lo);
        maxLo = std::max(maxLo, lo);
    }
    const int span = static_cast<int>(n) - 1;
    return maxHi - minHi == span || maxLo - minLo == span;
}

// A run as the three-straights layout shows it: aces as 14, points descending.
void appendRun(const POKER* c, size_t n, std::vector<POKER>& out) {
    CardBuf run(c, n);
    acesHigh(run.data(), n);
    sortDesc(run.data(), n);
    out.insert(out.end(), run.data(), run.data() + n);
}

// Point histograms packed four bits per point 2..14 (aces as 14), for a quick answer to whether
// cards can be cut into runs at all.
using Packed = uint64_t;

bool packable(const std::vector<POKER>& cards) {
    for (const POKER& c : cards) {
        if (c.point < 1 || c.point > 14) {
            return false;
        }
    }
    return cards.size() <= 15;
}

Packed packPoints(const POKER* c, size_t n) {
    Packed h = 0;
    for (size_t i = 0; i < n; ++i) {
        h += Packed(1) << (4 * (aceHigh(c[i].point) - 2));
    }
    return h;
}

Packed packWindow(int low, int len) {
    Packed h = 0;
    for (int k = 0; k < len; ++k) {
        h += Packed(1) << (4 * (aceHigh(low + k) - 2));
    }
    return h;
}

// Runs of three start at A (as 1) up to Q; runs of five at A up to 10.
// Sums are exact (no count reaches 16), so h is a sum of windows exactly when h minus some of
// them is the sum of the others: the pairs of runs of five are kept sorted for a binary search.
struct RunWindows {
    Packed three[12];
    Packed fivePairs[55];
    RunWindows() {
        Packed five[10];
        for (int low = 1; low <= 12; ++low) {
            three[low - 1] = packWindow(low, 3);
        }
        for (int low = 1; low <= 10; ++low) {
            five[low - 1] = packWindow(low, 5);
        }
        size_t k = 0;
        for (int a = 0; a < 10; ++a) {
            for (int b = a; b < 10; ++b) {
                fivePairs[k++] = five[a] + five[b];
            }
        }
        std::sort(fivePairs, fivePairs + 55);
    }
};

const RunWindows& runWindows() {
    static const RunWindows windows;
    return windows;
}

bool twoFiveRuns(Packed h) {
    const RunWindows& w = runWindows();
    return std::binary_search(w.fivePairs, w.fivePairs + 55, h);
}

bool threeFiveFiveRuns(Packed h) {
    const RunWindows& w = runWindows();
    return std::any_of(w.three, w.three + 12, [&](Packed t) { return twoFiveRuns(h - t); });
}

// Next selection of the same size in increasing bit order: the lowest selected position whose
// successor is free moves up, the selections below it gather at the bottom.
uint32_t nextSelection(uint32_t v) {
    const uint32_t t = v | (v - 1);
    return (t + 1) | (((~t & -~t) - 1) >> (__builtin_ctz(v) + 1));
}

bool allDistinct(const std::vector<POKER>& cards) {
    for (size_t i = 0; i < cards.size(); ++i) {
        for (size_t j = i + 1; j < cards.size(); ++j) {
            if (cards[i] == cards[j]) {
                return false;
            }
        }
    }
    return true;
}

void cardsOf(const POKER* hand, size_t n, uint32_t mask, POKER* out) {
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        if (mask & (1u << i)) {
            out[k++] = hand[i];
        }
    }
}

// Cards of one point and where they sit in the hand.
struct PointAt {
    int point;
    uint32_t at;
};

// The distinct points of the cards (aces high), ascending, each with the mask of its positions
// (at most 32 cards). Points 1..14 (quick) are bucketed, any others sorted.
size_t pointsAt(const POKER* hand, size_t n, bool quick, PointAt* out) {
    n = std::min<size_t>(n, 32);
    size_t m = 0;
    if (quick) {
        uint32_t at[15] = {};
        for (size_t i = 0; i < n; ++i) {
            at[aceHigh(hand[i].point)] |= 1u << i;
        }
        for (int point = 2; point <= 14; ++point) {
            if (at[point] != 0) {
                out[m++] = PointAt{point, at[point]};
            }
        }
        return m;
    }
    PointAt byPoint[32];
    for (size_t i = 0; i < n; ++i) {
        byPoint[i] = PointAt{aceHigh(hand[i].point), 1u << i};
    }
    stableSort(byPoint, n, [](const PointAt& a, const PointAt& b) { return a.point < b.point; });
    for (size_t i = 0; i < n; ++i) {
        if (m > 0 && out[m - 1].point == byPoint[i].point) {
            out[m - 1].at |= byPoint[i].at;
        } else {
            out[m++] = byPoint[i];
        }
    }
    return m;
}

// The lowest mask of a run of five among ten distinct cards whose other five run too; 0 when
// there is none. points are the hand's points (aces high) with their positions, rest the ten
// positions. A run takes one card of each of five points in a row, aces high or low, so whether
// the other five run depends on those five points only; and the lowest mask of such a run takes
// the lowest position of each point.
uint32_t firstCut(const PointAt* points, size_t m, uint32_t rest) {
    PointAt p[32];
    size_t k = 0;
    size_t ace = m;
    for (size_t i = 0; i < m; ++i) {
        if ((points[i].at & rest) != 0) {
            ace = points[i].point == 14 ? k : ace;
            p[k++] = PointAt{points[i].point, points[i].at & rest};
        }
    }
    uint32_t best = 0;
    auto tryPoints = [&](const size_t* run) {
        uint32_t mask = 0;
        uint32_t taken = 0;
        for (size_t q = 0; q < 5; ++q) {
            mask |= p[run[q]].at & (~p[run[q]].at + 1);
            taken |= 1u << run[q];
        }
        if (best != 0 && mask >= best) {
            return;
        }
        int minHi = INT_MAX, maxHi = INT_MIN, minLo = INT_MAX, maxLo = INT_MIN;
        for (size_t j = 0; j < k; ++j) {
            const int left = __builtin_popcount(p[j].at) - static_cast<int>((taken >> j) & 1u);
            if (left > 1) {
                return; // a repeated point: the other five cannot run
            }
            if (left == 1) {
                minHi = std::min(minHi, p[j].point);
                maxHi = std::max(maxHi, p[j].point);
                minLo = std::min(minLo, aceLow(p[j].point));
                maxLo = std::max(maxLo, aceLow(p[j].point));
            }
        }
        if (maxHi - minHi == 4 || maxLo - minLo == 4) {
            best = mask;
        }
    };
    // Runs with aces high: five neighbours of the ascending points.
    for (size_t i = 0; i + 5 <= k; ++i) {
        if (p[i + 4].point == p[i].point + 4) {
            const size_t run[5] = {i, i + 1, i + 2, i + 3, i + 4};
            tryPoints(run);
        }
    }
    // Runs through a low ace: the ace as 1 with four points around it, from -3..1 to 1..5.
    if (ace < k) {
        size_t near[9]; // entry of each point -3..5, k when absent
        std::fill(near, near + 9, k);
        for (size_t j = 0; j < k; ++j) {
            if (p[j].point >= -3 && p[j].point <= 5) {
                near[p[j].point + 3] = j;
            }
        }
        near[1 + 3] = ace;
        for (int low = 0; low <= 4; ++low) {
            const size_t* run = near + low;
            if (std::find(run, run + 5, k) == run + 5) {
                tryPoints(run);
            }
        }
    }
    return best;
}

// The first cut of distinct cards into runs: ten into two runs of five, or thirteen into a run
// of three and two of five. The cards being distinct, what a selection leaves is exactly the
// other positions: runs of three in increasing mask order, and for each the first run of five
// in increasing mask order whose other five run too, as a step-by-step selection of the three,
// then of the five among the rest, would find it. With a histogram (quick), a three whose rest
// cannot make two runs is skipped at once.
bool cutIntoRuns(const POKER* hand, size_t n, bool quick, std::vector<POKER>& out) {
    const bool withThree = n == 13;
    PointAt points[32];
    const size_t m = pointsAt(hand, n, quick, points);
    const Packed whole = quick && withThree ? packPoints(hand, n) : 0;
    const uint32_t all = (1u << n) - 1;
    const uint32_t end = withThree ? all + 1 : 1;
    for (uint32_t sel = withThree ? 0x7 : 0; sel < end;
         sel = withThree ? nextSelection(sel) : end) {
        POKER three[3];
        if (withThree) {
            cardsOf(hand, n, sel, three);
            if (!wholeRun(three, 3) || (quick && !twoFiveRuns(whole - packPoints(three, 3)))) {
                continue;
            }
        }
        const uint32_t rest = all ^ sel;
        const uint32_t first = firstCut(points, m, rest);
        if (first == 0) {
            continue;
        }
        POKER one[5], other[5];
        out.reserve(n);
        cardsOf(hand, n, first, one);
        cardsOf(hand, n, rest ^ first, other);
        if (withThree) {
            appendRun(three, 3, out);
        }
        appendRun(one, 5, out);
        appendRun(other, 5, out);
        return true;
    }
    return false;
}

} // namespace

int CLogic_ShiSanZhang::InitArrayNum(std::vector<int>& selection, int k) const {
    if (k < 0 || static_cast<size_t>(k) > selection.size()) {
        return 0;
    }
    std::fill(selection.begin(), selection.begin() + k, 1);
    return 1;
}

void CLogic_ShiSanZhang::GetZuhePoker(const std::vector<int>& selection, int n,
                                      const std::vector<POKER>& cards,
                                      std::vector<POKER>& out) const {
    out.clear();
    if (selection.empty() || cards.empty()) {
        return;
    }
    const size_t limit =
        std::min({static_cast<size_t>(std::max(n, 0)), selection.size(), cards.size()});
    for (size_t i = 0; i < limit; ++i) {
        if (selection[i] == 1) {
            out.push_back(cards[i]);
        }
    }
}

void CLogic_ShiSanZhang::GetRemainPoker(const std::vector<POKER>& all,
                                        const std::vector<POKER>& chosen,
                                        std::vector<POKER>& out) const {
    // Copies first: out may be one of the inputs.
    std::vector<POKER> rest(all);
    const std::vector<POKER> taken(chosen);
    rest.erase(std::remove_if(rest.begin(), rest.end(),
                              [&](const POKER& c) {
                                  return std::find(taken.begin(), taken.end(), c) != taken.end();
                              }),
               rest.end());
    out.insert(out.end(), rest.begin(), rest.end());
}

bool CLogic_ShiSanZhang::IsSanTongHua(std::vector<POKER>& hand) const {
    const size_t n = hand.size();
    if (n < 13) {
        return false;
    }
    CardBuf c(hand.data(), n);
    stableSort(c.data(), n, bySuitDown);
    std::vector<char> taken(n, 0);
    CardBuf result(n);
    // The first card with enough later cards of its own suit leads the group; followers first.
    auto takeGroup = [&](size_t size, bool firstOnly) {
        for (size_t q = 0; q < n; ++q) {
            if (taken[q]) {
                continue;
            }
            if (validSuit(c[q].suit)) {
                size_t follow[4];
                size_t got = 0;
                for (size_t k = q + 1; k < n && got + 1 < size; ++k) {
                    if (!taken[k] && c[k].suit == c[q].suit) {
                        follow[got++] = k;
                    }
                }
                if (got + 1 == size) {
                    for (size_t f = 0; f < got; ++f) {
                        result.push_back(c[follow[f]]);
                        taken[follow[f]] = 1;
                    }
                    result.push_back(c[q]);
                    taken[q] = 1;
                    return true;
                }
            }
            if (firstOnly) {
                return false;
            }
        }
        return false;
    };
    if (!takeGroup(5, false) || !takeGroup(5, false) || !takeGroup(3, true)) {
        return false;
    }
    if (std::find(taken.begin(), taken.end(), 0) != taken.end()) {
        return false;
    }
    hand.assign(result.data(), result.data() + n);
    return true;
}

bool CLogic_ShiSanZhang::IsRemainPokerSunZi(const std::vector<POKER>& ten,
                                            std::vector<POKER>& out) const {
    out.clear();
    if (ten.size() != 10 || !allDistinct(ten)) {
        return false;
    }
    const bool quick = packable(ten);
    if (quick && !twoFiveRuns(packPoints(ten.data(), 10))) {
        return false;
    }
    return cutIntoRuns(ten.data(), 10, quick, out);
}

bool CLogic_ShiSanZhang::IsSanShunZi(const std::vector<POKER>& hand,
                                     std::vector<POKER>& out) const {
    out.clear();
    if (hand.size() != 13) {
        return false;
    }
    // A repeated card can sit in no run and, taken, takes its twin along: no cut exists.
    if (!allDistinct(hand)) {
        return false;
    }
    // Points no deal holds get no histogram answer.
    const bool quick = packable(hand);
    if (quick && !threeFiveFiveRuns(packPoints(hand.data(), 13))) {
        return false;
    }
    return cutIntoRuns(hand.data(), 13, quick, out);
}

bool CLogic_ShiSanZhang::IsLiuDuiBan(std::vector<POKER>& hand) const {
    const size_t n = hand.size();
    if (n < 13) {
        return false;
    }
    CardBuf d(hand.data(), n);
    sortDesc(d.data(), n);
    size_t singles = 0;
    for (size_t i = 0; i < n;) {
        if (i + 1 < n && d[i].point == d[i + 1].point) {
            i += 2;
        } else if (++singles > 1) {
            return false;
        } else {
            ++i;
        }
    }
    hand.assign(d.data(), d.data() + n);
    return true;
}

bool CLogic_ShiSanZhang::IsYiTiaoLong(const std::vector<POKER>& hand) const {
    const size_t n = hand.size();
    if (n < 13) {
        return false;
    }
    CardBuf d(hand.data(), n);
    sortDesc(d.data(), n);
    for (size_t i = 1; i < n; ++i) {
        if (d[i].point != d[i - 1].point - 1) {
            return false;
        }
    }
    return true;
}

bool CLogic_ShiSanZhang::IsZunQinglong(const std::vector<POKER>& hand) const {
    if (hand.size() < 13) {
        return false;
    }
    const SuitCounts count = countSuits(hand);
    const bool oneSuit = std::find(count.begin() + 1, count.end(), 13) != count.end();
    return oneSuit && IsYiTiaoLong(hand);
}

int CLogic_ShiSanZhang::CheckSpecialSuitPatterns(std::vector<POKER>& hand) const {
    if (hand.size() < 13) {
        return kNoSpecial;
    }
    std::vector<POKER> straights;
    if (IsYiTiaoLong(hand)) {
        return kDragon;
    }
    if (IsLiuDuiBan(hand)) {
        return kSixPairs;
    }
    if (IsSanTongHua(hand)) {
        return kThreeFlushes;
    }
    if (IsSanShunZi(hand, straights)) {
        return kThreeStraights;
    }
    if (IsZunQinglong(hand)) {
        return kSupremeDragon;
    }
    return kNoSpecial;
}

void CLogic_ShiSanZhang::sortSpecialPoker(std::vector<POKER>& hand, int type) const {
    const size_t n = hand.size();
    switch (type) {
    case kThreeFlushes: {
        // Groups led by the lowest card left, each of one suit; kept only as 3 + 5 + 5.
        std::vector<POKER> up = hand;
        stableSort(up.data(), n, byPointUp);
        std::vector<char> taken(n, 0);
        std::vector<POKER> front, middle, back;
        for (int round = 0; round < 3; ++round) {
            std::vector<POKER> group;
            for (size_t i = 0; i < n && group.size() < 5; ++i) {
                if (!taken[i] && (group.empty() || up[i].suit == group[0].suit)) {
                    group.push_back(up[i]);
                    taken[i] = 1;
                }
            }
            if (group.size() == 3 && front.empty()) {
                front = group;
            } else if (group.size() == 5 && middle.empty()) {
                middle = group;
            } else if (group.size() == 5 && back.empty()) {
                back = group;
            } else {
                return;
            }
        }
        if (n != 13) {
            return;
        }
        hand = front;
        hand.insert(hand.end(), middle.begin(), middle.end());
        hand.insert(hand.end(), back.begin(), back.end());
        return;
    }
    case kThreeStraights: {
        std::vector<POKER> out;
        if (IsSanShunZi(hand, out)) {
            hand.swap(out);
        }
        return;
    }
    case kSixPairs: {
        stableSort(hand.data(), n, byPointUp);
        for (size_t i = 0; i < n; i += 2) {
            if (i + 1 >= n || hand[i].point != hand[i + 1].point) {
                const POKER single = hand[i];
                hand.erase(hand.begin() + static_cast<std::ptrdiff_t>(i));
                hand.push_back(single);
                return;
            }
        }
        return;
    }
    case kDragon:
    case kSupremeDragon:
        stableSort(hand.data(), n, byPointUp);
        return;
    default:
        return;
    }
}
