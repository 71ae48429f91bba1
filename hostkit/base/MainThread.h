#pragma once
// The main thread (the one that runs the frames) and the queue of functions other threads hand
// to it. Posted functions run at the start of the next frame, in the order they were posted.

#include <chrono>
#include <cstddef>
#include <functional>

namespace hostkit {

// True on the thread recorded as main: the thread that loaded the program, or the last caller
// of markMainThread().
bool isMainThread();
// Records the calling thread as the main thread (the frame driver of a test, the launcher).
void markMainThread();

// The check at the entries that only the main thread may call (the frame, timers, node-tree
// edits, the link's main-thread calls). Debug builds: a call from another thread is reported
// to the violation handler, which by default logs "<where>: called off the main thread" and
// aborts. Release builds (NDEBUG) check nothing.
inline void assertMainThread(const char* where);
// Tests: what a violation does instead (null restores the default); answers the one before.
using MainThreadViolationHandler = void (*)(const char* where);
MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler);
void reportMainThreadViolation(const char* where);

// Safe from any thread.
void postToMain(std::function<void()> fn);
// Main thread, once per frame: runs what was posted before the call; functions posted while it
// runs wait for the next call.
void runPostedFunctions();
size_t postedCount();
// Blocks until the queue holds something or `bound` has passed (real time); true when it holds
// something. Lets a test wait for a worker thread's completion without sleeping.
bool waitForPosted(std::chrono::milliseconds bound);
void clearPosted();

inline void assertMainThread(const char* where) {
#ifndef NDEBUG
    if (!isMainThread())
        reportMainThreadViolation(where);
#else
    (void)where;
#endif
}

} // namespace hostkit
