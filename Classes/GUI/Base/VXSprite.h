#pragma once
// The base of the game's sprites made from a picture file (the card sprite).

#include "hostkit/scene/Sprite.h"

#include <string>

namespace VX {

class VXSprite : public hostkit::Sprite {
public:
    // Autoreleased, or null when the picture cannot be loaded.
    static VXSprite* create(const std::string& file);
};

} // namespace VX
