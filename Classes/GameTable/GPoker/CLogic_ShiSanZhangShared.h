#pragma once
// What the three sources of the rules engine share (rows and comparison, candidates and hints,
// special hands): card orders, the stable sort, scratch cards, suit counts and ace values.
// Internal to CLogic_ShiSanZhang*.cpp; nothing else includes it.

#include "GameTable/GPoker/POKER.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace shisanzhang {

inline bool validSuit(int suit) {
    return suit >= 1 && suit <= 4;
}

// The card orders as function objects, so that the sorts inline them.
inline constexpr auto byPointDown = [](const POKER& a, const POKER& b) {
    return PokerPointCompare(a, b);
};
inline constexpr auto byPointUp = [](const POKER& a, const POKER& b) {
    return PokerUpPointCompare(a, b);
};
inline constexpr auto bySuitDown = [](const POKER& a, const POKER& b) {
    return PokerSuitCompare(a, b);
};
inline constexpr auto bySuitPoint = [](const POKER& a, const POKER& b) {
    return PokerCompare(a, b);
};
inline constexpr auto byPointSuit = [](const POKER& a, const POKER& b) {
    return PokerPointSuitCompare(a, b);
};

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

inline void sortDesc(POKER* c, size_t n) {
    stableSort(c, n, byPointDown);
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

// Cards per suit, indexed by suit 1..4; cards of no suit are counted nowhere (index 0 stays 0).
using SuitCounts = std::array<size_t, 5>;

inline SuitCounts countSuits(const POKER* c, size_t n) {
    SuitCounts count{};
    for (size_t i = 0; i < n; ++i) {
        if (validSuit(c[i].suit)) {
            ++count[static_cast<size_t>(c[i].suit)];
        }
    }
    return count;
}

inline SuitCounts countSuits(const std::vector<POKER>& cards) {
    return countSuits(cards.data(), cards.size());
}

inline bool anySuitHolds(const SuitCounts& count, size_t atLeast) {
    return std::any_of(count.begin() + 1, count.end(), [&](size_t k) { return k >= atLeast; });
}

inline void acesHigh(POKER* c, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (c[i].point == 1) {
            c[i].point = 14;
        }
    }
}

inline int aceHigh(int point) {
    return point == 1 || point == 14 ? 14 : point;
}
inline int aceLow(int point) {
    return point == 1 || point == 14 ? 1 : point;
}

} // namespace shisanzhang
