/*
 * Remembers which thread counts as main and holds the queue of functions for it. Any thread adds
 * with postToMain(), which wakes waitForPosted(); the main thread then takes the whole queue in
 * runPostedFunctions(). The thread id and the violation handler are atomics, read without the
 * queue's mutex.
 */
#include "hostkit/base/MainThread.h"

#include "hostkit/base/Log.h"
#include "hostkit/base/ThreadSafety.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>

namespace hostkit {
namespace {

// A static inside a function is set on first use, so the id is ready even if another file's
// start-up code asks for it first.
std::atomic<std::thread::id>& mainId() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// Taken at load time, which runs on the thread that loads the program.
[[maybe_unused]] const bool kRecordedAtLoad = (mainId(), true);

struct Queue {
    Mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> fns HK_GUARDED_BY(mutex);
};

std::atomic<MainThreadViolationHandler>& violationHandler() {
    static std::atomic<MainThreadViolationHandler> handler{nullptr};
    return handler;
}

Queue& queue() {
    static Queue* q = new Queue; // never destroyed: other threads may post during exit
    return *q;
}

} // namespace

bool isMainThread() {
    return mainId().load() == std::this_thread::get_id();
}

void markMainThread() {
    mainId().store(std::this_thread::get_id());
}

MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler) {
    // exchange swaps in one step, so the handler returned is exactly the one replaced.
    return violationHandler().exchange(handler);
}

void reportMainThreadViolation(const char* where) {
    if (MainThreadViolationHandler handler = violationHandler().load()) {
        handler(where);
        return;
    }
    log("%s: called off the main thread", where);
    std::fprintf(stderr, "%s: called off the main thread\n", where); // the log dies with us
    std::abort();
}

void postToMain(std::function<void()> fn) {
    if (!fn)
        return;
    Queue& q = queue();
    {
        LockGuard<Mutex> lock(q.mutex);
        q.fns.push_back(std::move(fn));
    }
    // Notified after the unlock, so a woken thread does not run straight into a held mutex.
    q.posted.notify_all();
}

void runPostedFunctions() {
    std::deque<std::function<void()>> batch;
    {
        Queue& q = queue();
        LockGuard<Mutex> lock(q.mutex);
        // Swapping empties the queue under the lock, and the functions then run without it. They
        // may therefore post: if A posts B, B lands in the new queue and runs on the next call.
        batch.swap(q.fns);
    }
    for (auto& fn : batch)
        fn();
}

size_t postedCount() {
    Queue& q = queue();
    LockGuard<Mutex> lock(q.mutex);
    return q.fns.size();
}

bool waitForPosted(std::chrono::milliseconds bound) {
    Queue& q = queue();
    UniqueLock<Mutex> lock(q.mutex);
    // The condition is tested before waiting, so functions already queued give true at once. They
    // stay queued; nothing is run here.
    return q.posted.wait_for(lock.get(), bound,
                             [&q]() HK_REQUIRES(q.mutex) { return !q.fns.empty(); });
}

void clearPosted() {
    Queue& q = queue();
    LockGuard<Mutex> lock(q.mutex);
    q.fns.clear();
}

} // namespace hostkit
