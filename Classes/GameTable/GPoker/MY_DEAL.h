#pragma once

#include <cstdint>
#include <vector>

#include "GameTable/GPoker/POKER.h"

// One player's hand: the logical seat (the own deal carries the own seat, or -1 when it is not
// known), the special-hand type 0 to 5 and the thirteen cards in the order they were sent.
struct MY_DEAL {
    int seat = -1;
    int8_t specialType = 0;
    std::vector<POKER> cards;
};
