#pragma once
// The main thread (the one that runs the frames) and the queue of functions other threads hand
// to it. Posted functions run at the start of the next frame, in the order they were posted.

#include <cstddef>
#include <functional>

namespace hostkit {

// True on the thread recorded as main: the thread that loaded the program, or the last caller
// of markMainThread().
bool isMainThread();
// Records the calling thread as the main thread (the frame driver of a test, the launcher).
void markMainThread();

// Safe from any thread.
void postToMain(std::function<void()> fn);
// Main thread, once per frame: runs what was posted before the call; functions posted while it
// runs wait for the next call.
void runPostedFunctions();
size_t postedCount();
void clearPosted();

} // namespace hostkit
