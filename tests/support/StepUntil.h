#pragma once
// Waiting for what worker threads post to the main thread, without sleeping: between frames the
// test blocks on the main-thread queue's condition until something is posted, then steps a frame
// so it runs. Bounded in real time, so a completion that never comes fails the test.

#include "FrameDriver.h"

#include <chrono>
#include <functional>

namespace hktest {

// Steps frames until done() holds; false when `bound` passed first.
bool stepUntil(FrameDriver& driver, const std::function<bool()>& done,
               std::chrono::milliseconds bound = std::chrono::seconds(20));

} // namespace hktest
