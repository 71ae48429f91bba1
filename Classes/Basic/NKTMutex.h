#pragma once
// Recursive mutex: the same thread may lock it again; it is free after as many unlocks as locks.
// lock/try_lock/unlock also make it usable with std::lock_guard, std::unique_lock and
// std::condition_variable_any.

#include <mutex>

class NKTMutex {
public:
    NKTMutex() = default;
    NKTMutex(const NKTMutex&) = delete;
    NKTMutex& operator=(const NKTMutex&) = delete;

    void lock() { mutex_.lock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};
