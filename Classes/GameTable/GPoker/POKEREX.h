#pragma once

#include <cstdint>

// A card of the own hand with the row it is placed in: used 0 not placed, 1 front, 2 middle,
// 3 back.
struct POKEREX {
    int8_t point;
    int8_t suit;
    int8_t used;
};

static_assert(sizeof(POKEREX) == 3, "an own-hand card is three bytes");

// The own hand's order: point descending, then suit descending.
inline bool PokerEXCompare(const POKEREX& a, const POKEREX& b) {
    return a.point > b.point || (a.point == b.point && a.suit > b.suit);
}
