#pragma once

#include <cstdint>

// One card, two signed bytes: point 2..14 (ace 14, 0 for a card back), then suit 1..4
// (diamonds, clubs, hearts, spades). The straight tests briefly write 1 for an ace.
struct POKER {
    int8_t point;
    int8_t suit;

    POKER() : point(0), suit(0) {}
    // Suit first: the order in which the deal and the rows are built.
    POKER(int8_t suit, int8_t point) : point(point), suit(suit) {}

    // Rows are ranked by point; suits only break particular ties.
    bool operator<(const POKER& other) const { return point < other.point; }
    bool operator>(const POKER& other) const { return point > other.point; }
    // The same card: equal point and equal suit.
    bool operator==(const POKER& other) const { return point == other.point && suit == other.suit; }
};

static_assert(sizeof(POKER) == 2, "a card is two bytes");

// Card orders: each answers whether a goes before b. Where suits are ranked, spades (4) rank
// highest.
inline bool PokerPointCompare(const POKER& a, const POKER& b) {
    return a.point > b.point;
}
inline bool PokerUpPointCompare(const POKER& a, const POKER& b) {
    return a.point < b.point;
}
inline bool PokerSuitCompare(const POKER& a, const POKER& b) {
    return a.suit > b.suit;
}
inline bool PokerCompare(const POKER& a, const POKER& b) {
    return a.suit > b.suit || (a.suit == b.suit && a.point > b.point);
}
inline bool PokerPointSuitCompare(const POKER& a, const POKER& b) {
    return a.point > b.point || (a.point == b.point && a.suit > b.suit);
}
