/*
 * Installs a violation handler that appends to a process-wide list and restores the former one at
 * destruction. The handler is a free function with no object to reach, so the list, its mutex and
 * the saved handler are function-local statics.
 */
#include "support/ThreadViolations.h"

#include "hostkit/base/MainThread.h"

#include <mutex>

namespace hktest {
namespace {

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& recorded() {
    static std::vector<std::string> seen;
    return seen;
}

void record(const char* where) {
    // Reports arrive on whichever thread made the call, so the list needs the lock.
    std::lock_guard<std::mutex> lock(mutex());
    recorded().push_back(where);
}

hostkit::MainThreadViolationHandler& previous() {
    static hostkit::MainThreadViolationHandler handler = nullptr;
    return handler;
}

} // namespace

ThreadViolations::ThreadViolations() {
    // Emptied before the handler goes in, so no report of this scope is lost.
    clear();
    previous() = hostkit::setMainThreadViolationHandler(record);
}

ThreadViolations::~ThreadViolations() {
    hostkit::setMainThreadViolationHandler(previous());
}

std::vector<std::string> ThreadViolations::seen() const {
    std::lock_guard<std::mutex> lock(mutex());
    return recorded();
}

void ThreadViolations::clear() {
    std::lock_guard<std::mutex> lock(mutex());
    recorded().clear();
}

} // namespace hktest
