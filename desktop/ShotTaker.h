#pragma once
// The launcher's --shots: a picture of the running scene into a folder at every scene switch
// and every opened dialog, as the screen reporter hears of them. The picture waits until the
// last opening has settled (kSettleSeconds after it on the game's clock, enough for a dialog's
// pop-in), and what appears meanwhile shares it. Files are numbered in order and named after what
// appeared:
//   0001-LoginScene.png, 0002-GamePromptLayer.png, 0003-HallScene.png ...
// Main thread; it checks once a frame from its own schedule.

#include "hostkit/base/Clock.h"

#include <functional>
#include <string>
#include <vector>

namespace play {

class ShotTaker {
public:
    using Output = std::function<void(const std::string& line)>;
    static constexpr double kSettleSeconds = 0.3;

    // The folder (a relative one within the working folder) is made when missing; output
    // tells when it cannot be.
    ShotTaker(std::string folder, Output output);
    ~ShotTaker();
    ShotTaker(const ShotTaker&) = delete;
    ShotTaker& operator=(const ShotTaker&) = delete;

    // What appeared this frame (ScreenReporter's shown handler).
    void appeared(const std::vector<std::string>& what);
    // Takes the pending picture once it is due; the taker's schedule calls it every frame.
    void frame();
    size_t taken() const { return taken_; }

private:
    std::string folder_;
    Output output_;
    std::vector<std::string> pending_;
    hostkit::Micros due_ = 0;
    size_t taken_ = 0;
    size_t number_ = 0;
};

} // namespace play
