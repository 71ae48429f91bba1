// Rows and comparison: the pattern tests, the row category and the comparison of two rows.

#include "GameTable/GPoker/CLogic_ShiSanZhang.h"
#include "GameTable/GPoker/CLogic_ShiSanZhangShared.h"

#include <algorithm>
#include <initializer_list>

using namespace shisanzhang;

namespace {

// Pattern cards of one row: never more than six (two pairs found through a four of a kind).
struct Pattern {
    // Nothing initialises a member of the union, so entries at n and beyond hold no card and must
    // not be read.
    Pattern() {}
    union {
        // push_back does not check the bound: three pairs or five cards are the most the tests
        // write here. A whole-row straight (fiveOnly false) can yield more and must not be given a
        // Pattern.
        POKER c[6];
    };
    size_t n = 0;
    void clear() { n = 0; }
    void push_back(const POKER& card) { c[n++] = card; }
    size_t size() const { return n; }
    POKER& operator[](size_t i) { return c[i]; }
};

template <class Sink>
void acesHighOut(Sink& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].point == 1) {
            out[i].point = 14;
        }
    }
}

// First `len` equal neighbours of a point-descending row: the highest set of that size.
template <class Sink>
bool sameRun(const POKER* d, size_t n, size_t len, Sink& out) {
    out.clear();
    // The length is a minimum: in 9 9 9 a search for two answers the first two nines, so a caller
    // after the exact category has to ask for four, three and two in that order.
    for (size_t i = 0; i + len <= n; ++i) {
        size_t k = 1;
        while (k < len && d[i + k].point == d[i].point) {
            ++k;
        }
        if (k == len) {
            for (size_t j = 0; j < len; ++j) {
                out.push_back(d[i + j]);
            }
            return true;
        }
    }
    return false;
}

// Walks the point-descending row and jumps two cards after each hit, so no card serves twice. K K
// K 5 5 gives pairs at 0 and 3. K K K K 5 5 gives 0, 2 and 4 and a six-card pattern; K K K K 5 has
// no second point and fails.
template <class Sink>
bool liangDuiSorted(const POKER* d, size_t n, Sink& out) {
    out.clear();
    size_t pairAt[3];
    size_t found = 0;
    size_t i = 0;
    while (i + 1 < n && found < 3) {
        if (d[i].point != d[i + 1].point) {
            ++i;
            continue;
        }
        pairAt[found++] = i;
        i += 2;
        // Two pairs of one point are a four of a kind: look for a third pair.
        if (found == 2 && d[pairAt[0]].point != d[pairAt[1]].point) {
            break;
        }
    }
    bool ok = (found == 2 && d[pairAt[0]].point != d[pairAt[1]].point) ||
              (found == 3 && d[pairAt[2]].point != d[pairAt[0]].point);
    if (!ok) {
        return false;
    }
    for (size_t p = 0; p < found; ++p) {
        out.push_back(d[pairAt[p]]);
        out.push_back(d[pairAt[p] + 1]);
    }
    return true;
}

// The first set of three, then the first pair behind it; only the first set is tried.
template <class Sink>
bool huLuScan(const POKER* c, size_t n, Sink& out) {
    // out is only appended to, so the caller clears it. 9 9 9 5 5 succeeds, while K K 9 9 9
    // reaches the nines with nothing behind them.
    for (size_t i = 0; i + 2 < n; ++i) {
        if (c[i].point != c[i + 1].point || c[i + 1].point != c[i + 2].point) {
            continue;
        }
        for (size_t j = i + 3; j + 1 < n; ++j) {
            if (c[j].point == c[j + 1].point) {
                out.push_back(c[i]);
                out.push_back(c[i + 1]);
                out.push_back(c[i + 2]);
                out.push_back(c[j]);
                out.push_back(c[j + 1]);
                return true;
            }
        }
        return false;
    }
    return false;
}

// Needs a sorted row: only there do equal ends of a three-card window mean an equal middle card.
bool hasSet(const POKER* d, size_t n) {
    for (size_t i = 0; i + 2 < n; ++i) {
        if (d[i].point == d[i + 2].point) {
            return true;
        }
    }
    return false;
}

// The two directions miss no full house: a higher set has a lower one behind it, and a lone set
// has its pair either below or above. Both results put the set first, and PokerCmp reads the set's
// point from that card.
template <class Sink>
bool huLuSorted(const POKER* d, size_t n, Sink& out) {
    out.clear();
    if (huLuScan(d, n, out)) {
        return true;
    }
    out.clear();
    // Scanning upwards finds a set that lies below its pair (5-5-5-K-K); without any set the
    // second scan cannot succeed either.
    if (!hasSet(d, n)) {
        return false;
    }
    CardBuf up(d, n);
    stableSort(up.data(), n, byPointUp);
    if (huLuScan(up.data(), n, out)) {
        return true;
    }
    out.clear();
    return false;
}

// One scan of the straight test over a point-descending copy.
template <class Sink>
bool shunZiPass(const POKER* c, size_t n, bool fiveOnly, Sink& out) {
    // Cards to collect before the start card goes in last. An n of 0 would wrap here; shunZiSorted
    // turns it away.
    const size_t need = fiveOnly ? 4 : n - 1;
    size_t s = 0;
    while (s < n && (!fiveOnly || n - s >= 5)) {
        out.clear();
        POKER last = c[s];
        size_t next = s + 1;
        for (size_t k = s + 1; k < n; ++k) {
            // Points only fall, so 0 is a repeated point and is skipped, 1 extends the run and
            // more breaks it. J 9 9 8 7 6 5 breaks at the first 9, restarts there, skips the
            // second 9 and yields 8 7 6 5 9.
            int gap = last.point - c[k].point;
            if (gap == 1) {
                out.push_back(c[k]);
                last = c[k];
                if (out.size() == need) {
                    out.push_back(c[s]);
                    return true;
                }
            } else if (gap != 0) {
                next = k;
                break;
            }
        }
        s = next;
    }
    out.clear();
    return false;
}

// The straight test on a copy with aces already written as 14 and sorted point-descending.
template <class Sink>
bool shunZiSorted(const POKER* d, size_t n, bool fiveOnly, Sink& out) {
    out.clear();
    if (n == 0 || (fiveOnly && n < 5)) {
        return false;
    }
    // The low reading is a fallback: a hand with both 10-J-Q-K-A and A-2-3-4-5 answers the high
    // one.
    if (shunZiPass(d, n, fiveOnly, out)) {
        return true;
    }
    size_t aces = 0;
    for (size_t i = 0; i < n; ++i) {
        aces += d[i].point == 14;
    }
    if (aces == 0) {
        return false;
    }
    // Aces low: every ace written as 1, then sorted again.
    CardBuf low(d, n);
    for (size_t i = 0; i < n; ++i) {
        if (low[i].point == 14) {
            low[i].point = 1;
        }
    }
    // The rewritten aces must move to the end, next to the 2, because shunZiPass compares
    // neighbours. 5 4 3 2 1 then gives 4 3 2 1 5, which acesHighOut turns into 4 3 2 14 5.
    sortDesc(low.data(), n);
    if (shunZiPass(low.data(), n, fiveOnly, out)) {
        acesHighOut(out);
        return true;
    }
    out.clear();
    return false;
}

template <class Sink>
bool shunZiRow(const POKER* row, size_t n, bool fiveOnly, Sink& out) {
    CardBuf c(row, n);
    acesHigh(c.data(), n);
    sortDesc(c.data(), n);
    return shunZiSorted(c.data(), n, fiveOnly, out);
}

// Five cards of the highest suit that has five, in row order.
template <class Sink>
bool tongHuaRow(const POKER* row, size_t n, Sink& out) {
    out.clear();
    if (n < 5) {
        return false;
    }
    const SuitCounts count = countSuits(row, n);
    // Only suits 1 to 4 are tried, so other suit values form no flush. With more than five of the
    // suit the first five in row order are taken, whatever their points.
    for (int suit = 4; suit >= 1; --suit) {
        if (count[suit] < 5) {
            continue;
        }
        for (size_t i = 0; i < n && out.size() < 5; ++i) {
            if (row[i].suit == suit) {
                out.push_back(row[i]);
            }
        }
        return true;
    }
    return false;
}

// The bucket holds one suit sorted by point. shunZiRow copies each window and answers aces as 14,
// even when the bucket has them as 1.
template <class Sink>
bool windowsShunZi(const POKER* bucket, size_t len, Sink& out) {
    for (size_t w = 0; w + 5 <= len; ++w) {
        CardBuf win(bucket + w, 5);
        if (shunZiRow(win.data(), 5, true, out)) {
            return true;
        }
    }
    return false;
}

// Suits are tried from diamonds up; in each, windows of five neighbours, then again with the
// bucket's aces counted low.
template <class Sink>
bool tongHuaShunRow(const POKER* row, size_t n, Sink& out) {
    out.clear();
    if (n < 5) {
        return false;
    }
    const SuitCounts count = countSuits(row, n);
    for (int suit = 1; suit <= 4; ++suit) {
        if (count[suit] < 5) {
            continue;
        }
        CardBuf bucket(count[suit]);
        for (size_t i = 0; i < n; ++i) {
            if (row[i].suit == suit) {
                bucket.push_back(row[i]);
            }
        }
        stableSort(bucket.data(), bucket.size(), bySuitPoint);
        if (windowsShunZi(bucket.data(), bucket.size(), out)) {
            return true;
        }
        // An ace at 14 can be cut off from the 2 by cards between them: in 14 9 5 4 3 2 no window
        // of five is a run, but with the ace as 1 the window 5 4 3 2 1 is.
        for (size_t i = 0; i < bucket.size(); ++i) {
            if (bucket[i].point == 14) {
                bucket[i].point = 1;
            }
        }
        stableSort(bucket.data(), bucket.size(), bySuitPoint);
        if (windowsShunZi(bucket.data(), bucket.size(), out)) {
            return true;
        }
    }
    out.clear();
    return false;
}

using Rules = CLogic_ShiSanZhang;

// Five cards with points 2..14: the common row, read off its equal neighbours.
bool ordinaryFive(const POKER* row, size_t n) {
    if (n != 5) {
        return false;
    }
    for (size_t i = 0; i < 5; ++i) {
        // readFive compares raw points and knows the ace only as 14, so a row with an ace written
        // as 1 goes to runTests.
        if (row[i].point < 2 || row[i].point > 14) {
            return false;
        }
    }
    return true;
}

// The stable point-descending order of five cards, each placed by its rank.
void sortFive(const POKER* row, POKER* s) {
    // A card's place is the number of cards before it: higher points, and equal points standing
    // earlier. 9 K 9 5 K gets places 2 0 3 4 1, so s becomes K K 9 9 5. s must not overlap row.
    for (int i = 0; i < 5; ++i) {
        int pos = 0;
        for (int j = 0; j < 5; ++j) {
            pos += row[j].point > row[i].point || (j < i && row[j].point == row[i].point);
        }
        s[pos] = row[i];
    }
}

// The ordinary five: the same answers as the tests below give, read off the equal neighbours of
// the point-descending order s instead of running each test.
int readFive(const POKER* row, const POKER* s, Pattern& pat) {
    const bool e0 = s[0].point == s[1].point, e1 = s[1].point == s[2].point;
    const bool e2 = s[2].point == s[3].point, e3 = s[3].point == s[4].point;
    bool flush = validSuit(row[0].suit);
    for (int i = 1; i < 5; ++i) {
        flush = flush && row[i].suit == row[0].suit;
    }
    auto take = [&](std::initializer_list<int> at) {
        for (int k : at) {
            pat.push_back(s[k]);
        }
    };
    auto takeRow = [&] {
        std::copy(row, row + 5, pat.c);
        pat.n = 5;
    };
    // Five different points: a spread of 4 is then a run, and ace, 5 and 2 at places 0, 1 and 4
    // leave only 4 and 3 between.
    if (!e0 && !e1 && !e2 && !e3) {
        const bool run = s[0].point - s[4].point == 4;
        const bool wheel = s[0].point == 14 && s[1].point == 5 && s[4].point == 2;
        if (run || wheel) {
            // Start card last; in the wheel the ace reads after the 2 and the 5 starts.
            run ? take({1, 2, 3, 4, 0}) : take({2, 3, 4, 0, 1});
            return flush ? Rules::kStraightFlush : Rules::kStraight;
        }
        if (flush) {
            takeRow();
            return Rules::kFlush;
        }
        return Rules::kHighCard;
    }
    // Stronger categories must be asked first, since later conditions match them too: e0 && e1
    // also holds for four of a kind and a full house.
    if (e0 && e1 && e2) {
        take({0, 1, 2, 3});
        return Rules::kFourOfAKind;
    }
    if (e1 && e2 && e3) {
        take({1, 2, 3, 4});
        return Rules::kFourOfAKind;
    }
    if (e0 && e1 && e3) {
        take({0, 1, 2, 3, 4});
        return Rules::kFullHouse;
    }
    if (e0 && e2 && e3) {
        take({2, 3, 4, 0, 1});
        return Rules::kFullHouse;
    }
    if (flush) {
        takeRow();
        return Rules::kFlush;
    }
    if (e0 && e1) {
        take({0, 1, 2});
        return Rules::kThreeOfAKind;
    }
    if (e1 && e2) {
        take({1, 2, 3});
        return Rules::kThreeOfAKind;
    }
    if (e2 && e3) {
        take({2, 3, 4});
        return Rules::kThreeOfAKind;
    }
    // Two neighbouring flags are no longer both set, so two flags mean two separate pairs, with
    // the odd card last, in the middle or first.
    if (e0 && e2) {
        take({0, 1, 2, 3});
        return Rules::kTwoPairs;
    }
    if (e0 && e3) {
        take({0, 1, 3, 4});
        return Rules::kTwoPairs;
    }
    if (e1 && e3) {
        take({1, 2, 3, 4});
        return Rules::kTwoPairs;
    }
    // Exactly one flag is left, as each combination of two was handled above.
    const int k = e0 ? 0 : e1 ? 1 : e2 ? 2 : 3;
    take({k, k + 1});
    return Rules::kPair;
}

// Any other row: the category tests in the order they are tried, d being the row sorted
// point-descending.
int runTests(const POKER* row, size_t n, const POKER* d, Pattern& pat) {
    // One suit count lets rows without five of a suit skip both flush tests. The tests run from
    // the strongest category down, because weaker ones also accept stronger rows.
    const bool flushSuit = n >= 5 && anySuitHolds(countSuits(row, n), 5);
    if (flushSuit && tongHuaShunRow(row, n, pat)) {
        return Rules::kStraightFlush;
    }
    if (sameRun(d, n, 4, pat)) {
        return Rules::kFourOfAKind;
    }
    if (huLuSorted(d, n, pat)) {
        return Rules::kFullHouse;
    }
    if (flushSuit && tongHuaRow(row, n, pat)) {
        return Rules::kFlush;
    }
    // shunZiSorted expects aces as 14, but d keeps an ace written as 1. For 13 12 11 10 1 it would
    // find neither a run nor a 14 to turn low, so such a row goes through shunZiRow, which
    // rewrites the ace first.
    bool lowAce = false;
    for (size_t i = 0; i < n; ++i) {
        lowAce = lowAce || row[i].point == 1;
    }
    if (lowAce ? shunZiRow(row, n, true, pat) : shunZiSorted(d, n, true, pat)) {
        return Rules::kStraight;
    }
    if (sameRun(d, n, 3, pat)) {
        return Rules::kThreeOfAKind;
    }
    if (liangDuiSorted(d, n, pat)) {
        return Rules::kTwoPairs;
    }
    if (sameRun(d, n, 2, pat)) {
        return Rules::kPair;
    }
    pat.clear();
    return Rules::kHighCard;
}

// The row category with its pattern; the row itself is left alone, but a high-card row (no two
// points equal, so its point order is already its point-then-suit order) is sorted.
int classifyInPlace(std::vector<POKER>& row, Pattern& pat) {
    pat.clear();
    const size_t n = row.size();
    if (ordinaryFive(row.data(), n)) {
        POKER sorted[5];
        sortFive(row.data(), sorted);
        const int category = readFive(row.data(), sorted, pat);
        // compareHighCards walks both rows place by place and depends on this order.
        if (category == Rules::kHighCard) {
            std::copy(sorted, sorted + 5, row.data());
        }
        return category;
    }
    if (n == 0) {
        return Rules::kEmptyRow;
    }
    CardBuf sorted(row.data(), n);
    sortDesc(sorted.data(), n);
    const int category = runTests(row.data(), n, sorted.data(), pat);
    if (category == Rules::kHighCard) {
        std::copy(sorted.data(), sorted.data() + n, row.data());
    }
    return category;
}

int8_t higher(int a, int b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

// The cards of row that match no pattern card in point and suit.
void withoutPattern(const std::vector<POKER>& row, const Pattern& pat, CardBuf& rest) {
    rest.reserve(row.size());
    rest.clear();
    for (const POKER& c : row) {
        if (std::find(pat.c, pat.c + pat.n, c) == pat.c + pat.n) {
            rest.push_back(c);
        }
    }
}

// Expects rows sorted by classifyInPlace. The first differing point decides; when the shorter row
// runs out first, the longer wins: K 9 4 against K 9 4 3 2 gives -1.
int8_t compareHighCards(const std::vector<POKER>& a, const std::vector<POKER>& b) {
    if (a.size() < 3 || b.size() < 3) {
        return 0;
    }
    const size_t m = std::min(a.size(), b.size());
    for (size_t i = 0; i < m; ++i) {
        if (a[i].point != b[i].point) {
            return higher(a[i].point, b[i].point);
        }
    }
    if (a.size() == b.size()) {
        return a[0].suit != b[0].suit ? 1 : 0;
    }
    return a.size() > b.size() ? 1 : -1;
}

// The pair's point decides, then the side cards from the highest down. Q Q 7 against Q Q 7 5 3
// ties on the one shared place and gives -1, one side card against three.
int8_t comparePairs(const std::vector<POKER>& a, const Pattern& pa, const std::vector<POKER>& b,
                    const Pattern& pb) {
    if (a.size() < 3 || b.size() < 3 || pa.n != 2 || pb.n != 2) {
        return 0;
    }
    if (pa.c[0].point != pb.c[0].point) {
        return higher(pa.c[0].point, pb.c[0].point);
    }
    CardBuf ka, kb;
    withoutPattern(a, pa, ka);
    withoutPattern(b, pb, kb);
    sortDesc(ka.data(), ka.size());
    sortDesc(kb.data(), kb.size());
    const size_t m = std::min(ka.size(), kb.size());
    for (size_t i = 0; i < m; ++i) {
        if (ka[i].point != kb[i].point) {
            return higher(ka[i].point, kb[i].point);
        }
    }
    if (ka.size() == kb.size()) {
        return m > 0 && ka[0].suit != kb[0].suit ? 1 : 0;
    }
    return ka.size() > kb.size() ? 1 : -1;
}

int8_t compareTwoPairs(const std::vector<POKER>& a, Pattern& pa, const std::vector<POKER>& b,
                       Pattern& pb) {
    if (a.size() != 5 || b.size() != 5 || pa.n != 4 || pb.n != 4) {
        return 0;
    }
    // Index 0 then belongs to the high pair and index 2 to the low one. If both tie, the fifth
    // card decides: K K 5 5 9 against K K 5 5 J gives -1.
    sortDesc(pa.c, pa.n);
    sortDesc(pb.c, pb.n);
    if (pa.c[0].point != pb.c[0].point) {
        return higher(pa.c[0].point, pb.c[0].point);
    }
    if (pa.c[2].point != pb.c[2].point) {
        return higher(pa.c[2].point, pb.c[2].point);
    }
    CardBuf sa, sb;
    withoutPattern(a, pa, sa);
    withoutPattern(b, pb, sb);
    if (sa.size() != 1 || sb.size() != 1) {
        return 0;
    }
    if (sa[0].point != sb[0].point) {
        return higher(sa[0].point, sb[0].point);
    }
    return sa[0].suit != sb[0].suit ? 1 : 0;
}

// Equal tops are decided by the second card, which ranks A-2-3-4-5 just below 10-J-Q-K-A.
int8_t compareStraights(Pattern& pa, Pattern& pb) {
    if (pa.n != 5 || pb.n != 5) {
        return 0;
    }
    acesHigh(pa.c, pa.n);
    acesHigh(pb.c, pb.n);
    // Sorting brings the ace to the front, so 14 5 4 3 2 beats a king-high run on its top card;
    // against 14 13 12 11 10 with another ace the second card decides, 5 against 13, and gives -1.
    sortDesc(pa.c, pa.n);
    sortDesc(pb.c, pb.n);
    if (pa.c[0].point != pb.c[0].point) {
        return higher(pa.c[0].point, pb.c[0].point);
    }
    if (pa.c[0].suit == pb.c[0].suit) {
        return 0;
    }
    return pa.c[1].point < pb.c[1].point ? -1 : 1;
}

int8_t compareFlushes(Pattern& pa, Pattern& pb) {
    if (pa.n != 5 || pb.n != 5) {
        return 0;
    }
    sortDesc(pa.c, pa.n);
    sortDesc(pb.c, pb.n);
    for (size_t i = 0; i < 5; ++i) {
        if (pa.c[i].point != pb.c[i].point) {
            return higher(pa.c[i].point, pb.c[i].point);
        }
    }
    return pa.c[0].suit >= pb.c[0].suit ? 1 : -1;
}

} // namespace

CLogic_ShiSanZhang::CLogic_ShiSanZhang() = default;
CLogic_ShiSanZhang::~CLogic_ShiSanZhang() = default;
void CLogic_ShiSanZhang::Initialize() {}

// Sorting a copy brings equal points together and keeps the caller's order. A set or a four
// answers true as well.
bool CLogic_ShiSanZhang::IsDuiZi(const std::vector<POKER>& row, std::vector<POKER>& out) const {
    CardBuf d(row.data(), row.size());
    sortDesc(d.data(), d.size());
    return sameRun(d.data(), d.size(), 2, out);
}

bool CLogic_ShiSanZhang::IsLiangDui(const std::vector<POKER>& row, std::vector<POKER>& out) const {
    CardBuf d(row.data(), row.size());
    sortDesc(d.data(), d.size());
    return liangDuiSorted(d.data(), d.size(), out);
}

bool CLogic_ShiSanZhang::IsSanTiao(const std::vector<POKER>& row, std::vector<POKER>& out) const {
    CardBuf d(row.data(), row.size());
    sortDesc(d.data(), d.size());
    return sameRun(d.data(), d.size(), 3, out);
}

bool CLogic_ShiSanZhang::IsShunZi(const std::vector<POKER>& row, std::vector<POKER>& out,
                                  bool fiveOnly) const {
    return shunZiRow(row.data(), row.size(), fiveOnly, out);
}

// out is cleared before row is read, so the two must be different vectors; IsTongHuaShun has the
// same need.
bool CLogic_ShiSanZhang::IsTongHua(const std::vector<POKER>& row, std::vector<POKER>& out) const {
    return tongHuaRow(row.data(), row.size(), out);
}

bool CLogic_ShiSanZhang::IsHuLu(const std::vector<POKER>& row, std::vector<POKER>& out) const {
    CardBuf d(row.data(), row.size());
    sortDesc(d.data(), d.size());
    return huLuSorted(d.data(), d.size(), out);
}

bool CLogic_ShiSanZhang::IsTieZhi(const std::vector<POKER>& row, std::vector<POKER>& out) const {
    CardBuf d(row.data(), row.size());
    sortDesc(d.data(), d.size());
    return sameRun(d.data(), d.size(), 4, out);
}

bool CLogic_ShiSanZhang::IsTongHuaShun(const std::vector<POKER>& row,
                                       std::vector<POKER>& out) const {
    return tongHuaShunRow(row.data(), row.size(), out);
}

int CLogic_ShiSanZhang::CheckSuitPatterns(std::vector<POKER>& row, std::vector<POKER>& out) const {
    Pattern pat;
    int category = classifyInPlace(row, pat);
    out.assign(pat.c, pat.c + pat.n);
    return category;
}

// The higher category wins; only equal categories compare patterns. The patterns are local, so the
// comparisons may reorder them, while a and b change only when they are high-card rows.
int8_t CLogic_ShiSanZhang::PokerCmp(std::vector<POKER>& a, std::vector<POKER>& b,
                                    int8_t& type) const {
    type = kEmptyRow;
    if (a.empty() || b.empty()) {
        return 0;
    }
    Pattern pa, pb;
    const int ca = classifyInPlace(a, pa);
    const int cb = classifyInPlace(b, pb);
    // Category numbers rise with strength: a flush (6) against a straight (5) is settled here with
    // type 6.
    if (ca != cb) {
        type = static_cast<int8_t>(std::max(ca, cb));
        return ca > cb ? 1 : -1;
    }
    type = static_cast<int8_t>(ca);
    switch (ca) {
    case kHighCard:
        return compareHighCards(a, b);
    case kPair:
        return comparePairs(a, pa, b, pb);
    case kTwoPairs:
        return compareTwoPairs(a, pa, b, pb);
    case kThreeOfAKind:
        if (a.size() < 3 || b.size() < 3 || pa.n != 3 || pb.n != 3) {
            return 0;
        }
        return higher(pa.c[0].point, pb.c[0].point);
    case kStraight:
    case kStraightFlush:
        return compareStraights(pa, pb);
    case kFlush:
        return compareFlushes(pa, pb);
    case kFullHouse:
        // The first pattern card belongs to the set, so the pair plays no part.
        return pa.n == 5 && pb.n == 5 ? higher(pa.c[0].point, pb.c[0].point) : 0;
    case kFourOfAKind:
        return pa.n == 4 && pb.n == 4 ? higher(pa.c[0].point, pb.c[0].point) : 0;
    default:
        return 0;
    }
}
