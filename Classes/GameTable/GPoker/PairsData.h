#pragma once

#include "GameTable/GPoker/POKER.h"

// Hint candidate: two cards of one point.
struct PairsData {
    POKER cards[2];
};
