#pragma once
// While one lives, calls off the main thread to main-thread-only entries are recorded (by the
// name of the entry, in order) instead of aborting the test. One at a time.

#include <string>
#include <vector>

namespace hktest {

class ThreadViolations {
public:
    ThreadViolations();
    ~ThreadViolations();
    ThreadViolations(const ThreadViolations&) = delete;
    ThreadViolations& operator=(const ThreadViolations&) = delete;

    // Read once the threads that may report have been joined.
    std::vector<std::string> seen() const;
    void clear();
};

} // namespace hktest
