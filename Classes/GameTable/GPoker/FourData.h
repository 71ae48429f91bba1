#pragma once

#include "GameTable/GPoker/POKER.h"

// Hint candidate: four cards of one point.
struct FourData {
    POKER cards[4];
};
