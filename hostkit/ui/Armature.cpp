/*
 * Backs a process-wide list of distinct file names and a node that appends each play request to
 * its own list. The two do not consult each other: an armature looks up neither its name nor its
 * animations in the registered files.
 */
#include "hostkit/ui/Armature.h"

#include "hostkit/base/Log.h"

#include <algorithm>

namespace hostkit {

ArmatureData& ArmatureData::get() {
    static ArmatureData instance;
    return instance;
}

void ArmatureData::addFile(const std::string& file) {
    if (!hasFile(file))
        files_.push_back(file);
}

bool ArmatureData::hasFile(const std::string& file) const {
    return std::find(files_.begin(), files_.end(), file) != files_.end();
}

Armature::Armature() {
    setAnchor({0.5f, 0.5f});
}

bool Armature::init() {
    // The empty name is refused by the other overload, so this one returns false and logs.
    return init(std::string());
}

bool Armature::init(const std::string& armatureName) {
    if (armatureName.empty()) {
        logText("Armature: an armature needs a name");
        return false;
    }
    name_ = armatureName;
    return Node::init();
}

void Armature::play(const std::string& animation, int fadeFrames, int loop) {
    plays_.push_back(ArmaturePlay{animation, fadeFrames, loop});
}

std::string Armature::currentAnimation() const {
    return plays_.empty() ? std::string() : plays_.back().animation;
}

} // namespace hostkit
