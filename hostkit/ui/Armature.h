#pragma once
// Skeletal armatures are not animated headless: the data registry records the armature files
// the game registers, and an Armature node records the animations it is asked to play, so
// tests can read what a rich text or a screen would show.

#include "hostkit/scene/Node.h"

#include <string>
#include <vector>

namespace hostkit {

class ArmatureData {
public:
    static ArmatureData& get();
    // Registering a file twice keeps one entry.
    void addFile(const std::string& file);
    bool hasFile(const std::string& file) const;
    const std::vector<std::string>& files() const { return files_; }
    void purge() { files_.clear(); }

private:
    std::vector<std::string> files_;
};

struct ArmaturePlay {
    std::string animation;
    int fadeFrames = -1;
    int loop = -1;
};

class Armature : public Node {
public:
    Armature();
    bool init() override;
    // False for an empty name.
    bool init(const std::string& armatureName);

    const std::string& armatureName() const { return name_; }
    void play(const std::string& animation, int fadeFrames = -1, int loop = -1);
    // Every play asked for, in order; the last one is the current animation.
    const std::vector<ArmaturePlay>& plays() const { return plays_; }
    // "" before the first play.
    std::string currentAnimation() const;

private:
    std::string name_;
    std::vector<ArmaturePlay> plays_;
};

} // namespace hostkit
