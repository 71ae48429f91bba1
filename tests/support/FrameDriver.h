#pragma once
// Drives the scene core for a test: the process clock in manual mode, a fresh writable folder,
// the built sample pack as the resource path, and a clean director. Frames run only when the
// test steps them; nothing sleeps. Touches go straight to the event dispatcher.

#include "TestFolder.h"

#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/scene/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace hostkit {
class Node;
class Scene;
} // namespace hostkit

namespace hktest {

class FrameDriver {
public:
    // Each stepped frame advances the clock by `frameSeconds` first.
    explicit FrameDriver(double frameSeconds = 1.0 / 60);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    hostkit::Micros frameMicros() const { return frame_; }
    // N frames of the frame length.
    void step(int frames = 1);
    // One frame `micros` long.
    void stepMicros(hostkit::Micros micros);
    // Frames of the frame length covering `seconds`, the last one shorter when needed.
    void advance(double seconds);
    // Moves the clock only (no frame), as while the frames are stopped.
    void advanceClock(double seconds);
    // Frames without time until pred holds, so answers travel through the link's threads
    // meanwhile; false after 20 s of real time, which only a fault reaches.
    bool pumpUntil(const std::function<bool()>& pred);

    hostkit::Scene* scene() const;
    // The node's content centre in world space.
    static hostkit::Point centreOf(const hostkit::Node* node);
    // began then ended at a world point; answers whether the began was claimed.
    bool tap(const hostkit::Point& where);
    // Taps the centre of the first node of that name in the running scene (depth-first);
    // false, with a test failure, when there is none.
    bool tapNode(const std::string& name);
    // Presses and releases the back key.
    void pressBack();

    std::vector<std::string> log() const { return hostkit::logLines(); }
    std::vector<hostkit::MessageBoxRecord> messageBoxes() const { return hostkit::messageBoxes(); }
    // The service recorders (ServiceRecorders.h); a ServiceScope empties them per test.
    std::vector<std::string> audioCalls() const;
    std::vector<std::string> javaCalls() const;
    const TestFolder& folder() const { return folder_; }

private:
    static void resetProcessState();

    TestFolder folder_;
    hostkit::Micros frame_;
};

// The game's screen: a 1136 x 640 view, and the same design resolution shown whole.
void useGameScreen();

} // namespace hktest
