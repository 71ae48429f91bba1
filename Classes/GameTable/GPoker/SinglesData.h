#pragma once

#include "GameTable/GPoker/POKER.h"

// Hint filler: a card whose point occurs once among the cards looked at.
struct SinglesData {
    POKER card;
};
