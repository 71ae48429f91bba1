#pragma once
// The colour numbers of rich-text tags.

#include "hostkit/scene/Geometry.h"

namespace tool {

// 1 white, 2 yellow, 3 sky blue, 4 green, 5 red, 7 orange, 8 brown, 9 vermilion; others black.
hostkit::Color3 getColors(int n);

} // namespace tool
