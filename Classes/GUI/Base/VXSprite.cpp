/*
 * Makes sprites through the engine's create template, passing the file name on.
 */
#include "GUI/Base/VXSprite.h"

namespace VX {

VXSprite* VXSprite::create(const std::string& file) {
    return hostkit::create<VXSprite>(file);
}

} // namespace VX
