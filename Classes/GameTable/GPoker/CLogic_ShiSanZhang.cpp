#include "GameTable/GPoker/CLogic_ShiSanZhang.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <memory>

namespace {

bool validSuit(int suit) {
    return suit >= 1 && suit <= 4;
}

// The card orders as function objects, so that the sorts below inline them.
const auto byPointDown = [](const POKER& a, const POKER& b) { return PokerPointCompare(a, b); };
const auto byPointUp = [](const POKER& a, const POKER& b) { return PokerUpPointCompare(a, b); };
const auto bySuitDown = [](const POKER& a, const POKER& b) { return PokerSuitCompare(a, b); };
const auto bySuitPoint = [](const POKER& a, const POKER& b) { return PokerCompare(a, b); };
const auto byPointSuit = [](const POKER& a, const POKER& b) { return PokerPointSuitCompare(a, b); };

// Stable insertion sort: rows are a handful of cards, and a stable order makes every pattern's
// choice among equal cards reproducible. Oversized input falls back to the library sort.
template <class T, class Less>
void stableSort(T* first, size_t n, Less less) {
    if (n > 32) {
        std::stable_sort(first, first + n, less);
        return;
    }
    for (size_t i = 1; i < n; ++i) {
        T v = first[i];
        size_t j = i;
        while (j > 0 && less(v, first[j - 1])) {
            first[j] = first[j - 1];
            --j;
        }
        first[j] = v;
    }
}

// Scratch cards: inline up to a full hand, on the heap only for oversized input.
class CardBuf {
public:
    CardBuf() {}
    explicit CardBuf(size_t capacity) { reserve(capacity); }
    CardBuf(const POKER* src, size_t n) {
        reserve(n);
        std::copy(src, src + n, p_);
        n_ = n;
    }
    CardBuf(const CardBuf&) = delete;
    CardBuf& operator=(const CardBuf&) = delete;

    void reserve(size_t cap) {
        if (cap > kInline && !heap_) {
            heap_.reset(new POKER[cap]);
            p_ = heap_.get();
        }
    }
    void clear() { n_ = 0; }
    void push_back(const POKER& c) { p_[n_++] = c; }
    size_t size() const { return n_; }
    POKER* data() { return p_; }
    const POKER* data() const { return p_; }
    POKER& operator[](size_t i) { return p_[i]; }
    const POKER& operator[](size_t i) const { return p_[i]; }

private:
    static constexpr size_t kInline = 16;
    // Left unset: every card is written before it is read.
    union {
        POKER inline_[kInline];
    };
    std::unique_ptr<POKER[]> heap_;
    POKER* p_ = inline_;
    size_t n_ = 0;
};

// Pattern cards of one row: never more than six (two pairs found through a four of a kind).
struct Pattern {
    Pattern() {}
    union {
        POKER c[6];
    };
    size_t n = 0;
    void clear() { n = 0; }
    void push_back(const POKER& card) { c[n++] = card; }
    size_t size() const { return n; }
    POKER& operator[](size_t i) { return c[i]; }
};

void sortDesc(POKER* c, size_t n) {
    stableSort(c, n, byPointDown);
}

void acesHigh(POKER* c, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (c[i].point == 1) {
            c[i].point = 14;
        }
    }
}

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

bool hasSet(const POKER* d, size_t n) {
    for (size_t i = 0; i + 2 < n; ++i) {
        if (d[i].point == d[i + 2].point) {
            return true;
        }
    }
    return false;
}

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
    const size_t need = fiveOnly ? 4 : n - 1;
    size_t s = 0;
    while (s < n && (!fiveOnly || n - s >= 5)) {
        out.clear();
        POKER last = c[s];
        size_t next = s + 1;
        for (size_t k = s + 1; k < n; ++k) {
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
    size_t count[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        if (validSuit(row[i].suit)) {
            ++count[row[i].suit];
        }
    }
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
    size_t count[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        if (validSuit(row[i].suit)) {
            ++count[row[i].suit];
        }
    }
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

bool anyFlushSuit(const POKER* row, size_t n) {
    if (n < 5) {
        return false;
    }
    size_t count[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        if (validSuit(row[i].suit) && ++count[row[i].suit] >= 5) {
            return true;
        }
    }
    return false;
}

// The row category with its pattern, in the order the categories are tried. The row itself is
// left alone; one point-descending copy serves every test that sorts by point.
int classify(const POKER* row, size_t n, Pattern& pat) {
    pat.clear();
    if (n == 0) {
        return 0;
    }
    const bool flushSuit = anyFlushSuit(row, n);
    if (flushSuit && tongHuaShunRow(row, n, pat)) {
        return 9;
    }
    CardBuf d(row, n);
    sortDesc(d.data(), n);
    if (sameRun(d.data(), n, 4, pat)) {
        return 8;
    }
    if (huLuSorted(d.data(), n, pat)) {
        return 7;
    }
    if (flushSuit && tongHuaRow(row, n, pat)) {
        return 6;
    }
    bool lowAce = false;
    for (size_t i = 0; i < n; ++i) {
        lowAce = lowAce || row[i].point == 1;
    }
    if (lowAce ? shunZiRow(row, n, true, pat) : shunZiSorted(d.data(), n, true, pat)) {
        return 5;
    }
    if (sameRun(d.data(), n, 3, pat)) {
        return 4;
    }
    if (liangDuiSorted(d.data(), n, pat)) {
        return 3;
    }
    if (sameRun(d.data(), n, 2, pat)) {
        return 2;
    }
    pat.clear();
    return 1;
}

bool ordinaryFive(const POKER* row, size_t n) {
    if (n != 5) {
        return false;
    }
    for (size_t i = 0; i < 5; ++i) {
        if (row[i].point < 2 || row[i].point > 14) {
            return false;
        }
    }
    return true;
}

// Five cards with points 2..14, the common row: the same answers as classify, read off the
// equal neighbours of the stable point-descending order s instead of running each test.
int classifyFive(const POKER* row, POKER* s, Pattern& pat) {
    pat.clear();
    for (int i = 0; i < 5; ++i) {
        int pos = 0;
        for (int j = 0; j < 5; ++j) {
            pos += row[j].point > row[i].point || (j < i && row[j].point == row[i].point);
        }
        s[pos] = row[i];
    }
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
    if (!e0 && !e1 && !e2 && !e3) {
        const bool run = s[0].point - s[4].point == 4;
        const bool wheel = s[0].point == 14 && s[1].point == 5 && s[4].point == 2;
        if (run || wheel) {
            // Start card last; in the wheel the ace reads after the 2 and the 5 starts.
            run ? take({1, 2, 3, 4, 0}) : take({2, 3, 4, 0, 1});
            return flush ? 9 : 5;
        }
        if (flush) {
            std::copy(row, row + 5, pat.c);
            pat.n = 5;
            return 6;
        }
        return 1;
    }
    if (e0 && e1 && e2) {
        take({0, 1, 2, 3});
        return 8;
    }
    if (e1 && e2 && e3) {
        take({1, 2, 3, 4});
        return 8;
    }
    if (e0 && e1 && e3) {
        take({0, 1, 2, 3, 4});
        return 7;
    }
    if (e0 && e2 && e3) {
        take({2, 3, 4, 0, 1});
        return 7;
    }
    if (flush) {
        std::copy(row, row + 5, pat.c);
        pat.n = 5;
        return 6;
    }
    if (e0 && e1) {
        take({0, 1, 2});
        return 4;
    }
    if (e1 && e2) {
        take({1, 2, 3});
        return 4;
    }
    if (e2 && e3) {
        take({2, 3, 4});
        return 4;
    }
    if (e0 && e2) {
        take({0, 1, 2, 3});
        return 3;
    }
    if (e0 && e3) {
        take({0, 1, 3, 4});
        return 3;
    }
    if (e1 && e3) {
        take({1, 2, 3, 4});
        return 3;
    }
    const int k = e0 ? 0 : e1 ? 1 : e2 ? 2 : 3;
    take({k, k + 1});
    return 2;
}

int classifyInPlace(std::vector<POKER>& row, Pattern& pat) {
    if (ordinaryFive(row.data(), row.size())) {
        POKER s[5];
        const int category = classifyFive(row.data(), s, pat);
        if (category == 1) {
            // Distinct points: the point order is already the point-then-suit order.
            std::copy(s, s + 5, row.data());
        }
        return category;
    }
    int category = classify(row.data(), row.size(), pat);
    if (category == 1) {
        stableSort(row.data(), row.size(), byPointSuit);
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

// Points 1..14 counted; any other point is counted nowhere.
void countPoints(const std::vector<POKER>& cards, int count[15]) {
    std::fill(count, count + 15, 0);
    for (const POKER& c : cards) {
        if (c.point >= 1 && c.point <= 14) {
            ++count[c.point];
        }
    }
}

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

int aceHigh(int point) {
    return point == 1 || point == 14 ? 14 : point;
}
int aceLow(int point) {
    return point == 1 || point == 14 ? 1 : point;
}

// Depth-first walk of the five-card selections in index order. A branch is cut as soon as it can
// no longer become what is looked for: a run needs distinct points within a span of five (aces
// high or low), a flush one real suit.
class FiveCardSearch {
public:
    FiveCardSearch(const std::vector<POKER>& cards, bool run, bool suited,
                   std::vector<StraightData>& out)
        : c_(cards), run_(run), suited_(suited), out_(out) {}

    void walk(size_t depth, size_t from, int minHi, int maxHi, int minLo, int maxLo) {
        const size_t n = c_.size();
        for (size_t i = from; i + (4 - depth) < n; ++i) {
            const POKER& card = c_[i];
            if (suited_ && (depth == 0 ? !validSuit(card.suit) : card.suit != c_[pick_[0]].suit)) {
                continue;
            }
            int nMinHi = minHi, nMaxHi = maxHi, nMinLo = minLo, nMaxLo = maxLo;
            if (run_) {
                const int hi = aceHigh(card.point), lo = aceLow(card.point);
                bool repeated = false;
                for (size_t k = 0; k < depth; ++k) {
                    repeated = repeated || aceHigh(c_[pick_[k]].point) == hi;
                }
                if (repeated) {
                    continue;
                }
                nMinHi = depth == 0 ? hi : std::min(minHi, hi);
                nMaxHi = depth == 0 ? hi : std::max(maxHi, hi);
                nMinLo = depth == 0 ? lo : std::min(minLo, lo);
                nMaxLo = depth == 0 ? lo : std::max(maxLo, lo);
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
    size_t pick_[5] = {0, 0, 0, 0, 0};
};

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
struct RunWindows {
    Packed three[12];
    Packed five[10];
    RunWindows() {
        for (int low = 1; low <= 12; ++low) {
            three[low - 1] = packWindow(low, 3);
        }
        for (int low = 1; low <= 10; ++low) {
            five[low - 1] = packWindow(low, 5);
        }
    }
};

const RunWindows& runWindows() {
    static const RunWindows windows;
    return windows;
}

bool twoFiveRuns(Packed h) {
    const RunWindows& w = runWindows();
    for (int a = 0; a < 10; ++a) {
        for (int b = a; b < 10; ++b) {
            if (w.five[a] + w.five[b] == h) {
                return true;
            }
        }
    }
    return false;
}

bool threeFiveFiveRuns(Packed h) {
    const RunWindows& w = runWindows();
    for (int t = 0; t < 12; ++t) {
        for (int a = 0; a < 10; ++a) {
            for (int b = a; b < 10; ++b) {
                if (w.three[t] + w.five[a] + w.five[b] == h) {
                    return true;
                }
            }
        }
    }
    return false;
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

// Position masks of the runs of five, cut as soon as a branch cannot run any more.
void runMasks(const std::vector<POKER>& hand, size_t depth, size_t from, uint32_t mask,
              const int* picked, int minHi, int maxHi, int minLo, int maxLo,
              std::vector<uint32_t>& out) {
    int chosen[5];
    std::copy(picked, picked + depth, chosen);
    for (size_t i = from; i + (4 - depth) < hand.size(); ++i) {
        const int hi = aceHigh(hand[i].point), lo = aceLow(hand[i].point);
        if (std::find(chosen, chosen + depth, hi) != chosen + depth) {
            continue;
        }
        const int nMinHi = depth == 0 ? hi : std::min(minHi, hi);
        const int nMaxHi = depth == 0 ? hi : std::max(maxHi, hi);
        const int nMinLo = depth == 0 ? lo : std::min(minLo, lo);
        const int nMaxLo = depth == 0 ? lo : std::max(maxLo, lo);
        if (nMaxHi - nMinHi > 4 && nMaxLo - nMinLo > 4) {
            continue;
        }
        if (depth == 4) {
            out.push_back(mask | (1u << i));
            continue;
        }
        chosen[depth] = hi;
        runMasks(hand, depth + 1, i + 1, mask | (1u << i), chosen, nMinHi, nMaxHi, nMinLo, nMaxLo,
                 out);
    }
}

void cardsOf(const std::vector<POKER>& hand, uint32_t mask, POKER* out) {
    size_t k = 0;
    for (size_t i = 0; i < hand.size(); ++i) {
        if (mask & (1u << i)) {
            out[k++] = hand[i];
        }
    }
}

// Thirteen distinct cards: what is left after a selection is exactly the other positions, so
// the search runs over position masks. Runs of five are listed once; for each run of three in
// increasing mask order, the first run of five (in increasing mask order) whose other five run
// too is the cut, as the step-by-step selection would find it.
bool threeRunsOfDistinctCards(const std::vector<POKER>& hand, std::vector<POKER>& out) {
    std::vector<uint32_t> fives;
    runMasks(hand, 0, 0, 0, nullptr, 0, 0, 0, 0, fives);
    std::sort(fives.begin(), fives.end());
    std::bitset<(1u << 13)> isRun;
    for (uint32_t f : fives) {
        isRun.set(f);
    }
    const uint32_t all = (1u << 13) - 1;
    for (uint32_t sel = 0x7; sel < (1u << 13); sel = nextSelection(sel)) {
        POKER three[3];
        cardsOf(hand, sel, three);
        if (!wholeRun(three, 3)) {
            continue;
        }
        const uint32_t rest = all ^ sel;
        for (uint32_t a : fives) {
            if ((a & sel) != 0 || !isRun.test(rest ^ a)) {
                continue;
            }
            POKER first[5], second[5];
            cardsOf(hand, a, first);
            cardsOf(hand, rest ^ a, second);
            appendRun(three, 3, out);
            appendRun(first, 5, out);
            appendRun(second, 5, out);
            return true;
        }
    }
    return false;
}

} // namespace

CLogic_ShiSanZhang::CLogic_ShiSanZhang() = default;
CLogic_ShiSanZhang::~CLogic_ShiSanZhang() = default;
void CLogic_ShiSanZhang::Initialize() {}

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

int8_t CLogic_ShiSanZhang::PokerCmp(std::vector<POKER>& a, std::vector<POKER>& b,
                                    int8_t& type) const {
    type = 0;
    if (a.empty() || b.empty()) {
        return 0;
    }
    Pattern pa, pb;
    const int ca = classifyInPlace(a, pa);
    const int cb = classifyInPlace(b, pb);
    if (ca != cb) {
        type = static_cast<int8_t>(std::max(ca, cb));
        return ca > cb ? 1 : -1;
    }
    type = static_cast<int8_t>(ca);
    switch (ca) {
    case 1:
        return compareHighCards(a, b);
    case 2:
        return comparePairs(a, pa, b, pb);
    case 3:
        return compareTwoPairs(a, pa, b, pb);
    case 4:
        if (a.size() < 3 || b.size() < 3 || pa.n != 3 || pb.n != 3) {
            return 0;
        }
        return higher(pa.c[0].point, pb.c[0].point);
    case 5:
    case 9:
        return compareStraights(pa, pb);
    case 6:
        return compareFlushes(pa, pb);
    case 7:
        return pa.n == 5 && pb.n == 5 ? higher(pa.c[0].point, pb.c[0].point) : 0;
    case 8:
        return pa.n == 4 && pb.n == 4 ? higher(pa.c[0].point, pb.c[0].point) : 0;
    default:
        return 0;
    }
}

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
    if (cards.size() >= 5) {
        FiveCardSearch(cards, true, false, out).walk(0, 0, 0, 0, 0, 0);
    }
    return 1;
}

int CLogic_ShiSanZhang::GetFlushData(std::vector<POKER> cards,
                                     std::vector<StraightData>& out) const {
    if (cards.size() < 5) {
        return 0;
    }
    // Every five of a suit is a candidate: room for them all at once.
    size_t count[5] = {0, 0, 0, 0, 0};
    for (const POKER& c : cards) {
        if (validSuit(c.suit)) {
            ++count[c.suit];
        }
    }
    size_t total = out.size();
    for (size_t k : count) {
        total += k < 5 ? 0 : k * (k - 1) * (k - 2) * (k - 3) * (k - 4) / 120;
    }
    out.reserve(total);
    FiveCardSearch(cards, false, true, out).walk(0, 0, 0, 0, 0, 0);
    return 1;
}

int CLogic_ShiSanZhang::GetGrandStraightData(std::vector<POKER> cards,
                                             std::vector<StraightData>& out) const {
    if (cards.size() >= 5) {
        FiveCardSearch(cards, true, true, out).walk(0, 0, 0, 0, 0, 0);
    }
    return 1;
}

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
    if (packable(ten) && !twoFiveRuns(packPoints(ten.data(), 10))) {
        return false;
    }
    for (uint32_t sel = 0x1f; sel < (1u << 10); sel = nextSelection(sel)) {
        POKER five[5];
        size_t k = 0;
        for (size_t i = 0; i < 10; ++i) {
            if (sel & (1u << i)) {
                five[k++] = ten[i];
            }
        }
        if (!wholeRun(five, 5)) {
            continue;
        }
        // The other five: every card equal to a chosen one leaves with it.
        POKER other[10];
        size_t m = 0;
        for (const POKER& c : ten) {
            if (std::find(five, five + 5, c) == five + 5) {
                other[m++] = c;
            }
        }
        if (m != 5 || !wholeRun(other, 5)) {
            continue;
        }
        appendRun(five, 5, out);
        appendRun(other, 5, out);
        return true;
    }
    return false;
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
    const bool quick = packable(hand);
    if (quick && !threeFiveFiveRuns(packPoints(hand.data(), 13))) {
        return false;
    }
    // Points no deal holds get no histogram answer; the search over position masks is quick too.
    if (!quick) {
        return threeRunsOfDistinctCards(hand, out);
    }
    std::vector<POKER> ten, rest;
    ten.reserve(13);
    for (uint32_t sel = 0x7; sel < (1u << 13); sel = nextSelection(sel)) {
        POKER three[3];
        size_t k = 0;
        for (size_t i = 0; i < 13; ++i) {
            if (sel & (1u << i)) {
                three[k++] = hand[i];
            }
        }
        if (!wholeRun(three, 3)) {
            continue;
        }
        ten.clear();
        for (const POKER& c : hand) {
            if (std::find(three, three + 3, c) == three + 3) {
                ten.push_back(c);
            }
        }
        if (ten.size() != 10 || (quick && !twoFiveRuns(packPoints(ten.data(), 10)))) {
            continue;
        }
        if (IsRemainPokerSunZi(ten, rest)) {
            appendRun(three, 3, out);
            out.insert(out.end(), rest.begin(), rest.end());
            return true;
        }
    }
    return false;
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
    size_t count[5] = {0, 0, 0, 0, 0};
    for (const POKER& c : hand) {
        if (validSuit(c.suit)) {
            ++count[c.suit];
        }
    }
    const bool oneSuit = std::find(count + 1, count + 5, 13) != count + 5;
    return oneSuit && IsYiTiaoLong(hand);
}

int CLogic_ShiSanZhang::CheckSpecialSuitPatterns(std::vector<POKER>& hand) const {
    if (hand.size() < 13) {
        return 0;
    }
    std::vector<POKER> straights;
    if (IsYiTiaoLong(hand)) {
        return 4;
    }
    if (IsLiuDuiBan(hand)) {
        return 3;
    }
    if (IsSanTongHua(hand)) {
        return 1;
    }
    if (IsSanShunZi(hand, straights)) {
        return 2;
    }
    if (IsZunQinglong(hand)) {
        return 5;
    }
    return 0;
}

void CLogic_ShiSanZhang::sortSpecialPoker(std::vector<POKER>& hand, int type) const {
    const size_t n = hand.size();
    switch (type) {
    case 1: {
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
    case 2: {
        std::vector<POKER> out;
        if (IsSanShunZi(hand, out)) {
            hand.swap(out);
        }
        return;
    }
    case 3: {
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
    case 4:
    case 5:
        stableSort(hand.data(), n, byPointUp);
        return;
    default:
        return;
    }
}
