#pragma once

#include "GameTable/GPoker/POKER.h"

// Hint candidate: five cards of a straight, a flush or a straight flush.
struct StraightData {
    POKER cards[5];
};
