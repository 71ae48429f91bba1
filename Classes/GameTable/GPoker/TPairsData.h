#pragma once

#include "GameTable/GPoker/PairsData.h"

// Hint candidate: two pairs of different points, the higher pair first.
struct TPairsData {
    PairsData pairs[2];
};
