/*
 * Alternates a wait bounded by the time left with one frame step, and tests done() before the
 * clock, so a condition met by the last frame counts even past the deadline.
 */
#include "StepUntil.h"

#include "hostkit/base/MainThread.h"

namespace hktest {

bool stepUntil(FrameDriver& driver, const std::function<bool()>& done,
               std::chrono::milliseconds bound) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + bound;
    while (!done()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        hostkit::waitForPosted(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        driver.step();
    }
    return true;
}

} // namespace hktest
