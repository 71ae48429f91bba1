#pragma once

#include "GameTable/GPoker/POKER.h"

// Hint candidate: three cards of one point.
struct TriplesData {
    POKER cards[3];
};
