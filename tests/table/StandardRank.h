#pragma once

#include <vector>

#include "GameTable/GPoker/POKER.h"

namespace tabletest {

// Rank of a 3- or 5-card row of distinct cards as a poker player counts it, from point and
// suit histograms: {category, tie-break values...}; a greater vector ranks higher. Categories use
// the engine's numbers. A-2-3-4-5 is a straight that ranks between K-high and A-high, the house
// rule of this game; a flush of equal points is decided by its suit.
std::vector<int> standardRank(const std::vector<POKER>& row);

} // namespace tabletest
