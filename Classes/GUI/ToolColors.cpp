/*
 * Maps a tag's colour number to red, green and blue values from 0 to 255.
 */
#include "GUI/ToolColors.h"

namespace tool {

hostkit::Color3 getColors(int n) {
    switch (n) {
    case 1:
        return {255, 255, 255};
    case 2:
        return {255, 255, 0};
    case 3:
        return {96, 163, 217};
    case 4:
        return {0, 255, 0};
    case 5:
        return {255, 0, 0};
    case 7:
        return {255, 127, 0};
    case 8:
        return {149, 87, 37};
    case 9:
        return {254, 75, 7};
    // Takes 6 too, which has no case of its own.
    default:
        return {0, 0, 0};
    }
}

} // namespace tool
