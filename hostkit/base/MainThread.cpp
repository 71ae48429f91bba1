#include "hostkit/base/MainThread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace hostkit {
namespace {

std::atomic<std::thread::id>& mainId() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// Taken at load time, which runs on the thread that loads the program.
[[maybe_unused]] const bool kRecordedAtLoad = (mainId(), true);

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> fns;
};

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

void postToMain(std::function<void()> fn) {
    if (!fn)
        return;
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.fns.push_back(std::move(fn));
}

void runPostedFunctions() {
    std::deque<std::function<void()>> batch;
    {
        Queue& q = queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        batch.swap(q.fns);
    }
    for (auto& fn : batch)
        fn();
}

size_t postedCount() {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.fns.size();
}

void clearPosted() {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.fns.clear();
}

} // namespace hostkit
