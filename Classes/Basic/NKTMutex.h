#pragma once
// Recursive mutex: the same thread may lock it again; it is free after as many unlocks as locks.
// lock/try_lock/unlock also make it usable with std::lock_guard, std::unique_lock and
// std::condition_variable_any. It is a capability of the lock analysis (hostkit/base/
// ThreadSafety.h): members it guards are held through hostkit::LockGuard or UniqueLock.

#include "hostkit/base/ThreadSafety.h"

#include <mutex>

class HK_CAPABILITY("mutex") NKTMutex {
public:
    NKTMutex() = default;
    NKTMutex(const NKTMutex&) = delete;
    NKTMutex& operator=(const NKTMutex&) = delete;

    void lock() HK_ACQUIRE() { mutex_.lock(); }
    bool try_lock() HK_TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    void unlock() HK_RELEASE() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};
