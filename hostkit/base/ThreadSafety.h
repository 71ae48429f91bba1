#pragma once
// Lock contracts the compiler checks. The macros are Clang's thread-safety attributes (built
// with -Wthread-safety in the clang preset) and expand to nothing elsewhere:
//   HK_GUARDED_BY(m)       a member read or written only while m is held
//   HK_PT_GUARDED_BY(m)    what a pointer member points to, likewise
//   HK_REQUIRES(m...)      a function called with m held (and a lambda run under m)
//   HK_EXCLUDES(m...)      a function that takes m itself, so it must not be held
//   HK_ACQUIRE, HK_RELEASE, HK_TRY_ACQUIRE  what a lock type's own members do
// std::mutex carries no attributes in libstdc++, so a lock the analysis follows is a Mutex (or
// another capability such as NKTMutex) held through LockGuard or UniqueLock.

#include <mutex>

#if defined(__clang__) && defined(__has_attribute)
#if __has_attribute(capability)
#define HK_THREAD_ATTRIBUTE(x) __attribute__((x))
#endif
#endif
#ifndef HK_THREAD_ATTRIBUTE
#define HK_THREAD_ATTRIBUTE(x)
#endif

#define HK_CAPABILITY(name) HK_THREAD_ATTRIBUTE(capability(name))
#define HK_SCOPED_CAPABILITY HK_THREAD_ATTRIBUTE(scoped_lockable)
#define HK_GUARDED_BY(m) HK_THREAD_ATTRIBUTE(guarded_by(m))
#define HK_PT_GUARDED_BY(m) HK_THREAD_ATTRIBUTE(pt_guarded_by(m))
#define HK_REQUIRES(...) HK_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define HK_EXCLUDES(...) HK_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define HK_ACQUIRE(...) HK_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define HK_RELEASE(...) HK_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define HK_TRY_ACQUIRE(...) HK_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define HK_RETURN_CAPABILITY(m) HK_THREAD_ATTRIBUTE(lock_returned(m))
#define HK_NO_THREAD_SAFETY_ANALYSIS HK_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace hostkit {

// A std::mutex the analysis knows.
class HK_CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() HK_ACQUIRE() { mutex_.lock(); }
    bool try_lock() HK_TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    void unlock() HK_RELEASE() { mutex_.unlock(); }
    // The mutex itself, for std::condition_variable (UniqueLock hands it over).
    std::mutex& native() { return mutex_; }

private:
    std::mutex mutex_;
};

// std::lock_guard for any capability with lock() and unlock().
template <class M>
class HK_SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(M& m) HK_ACQUIRE(m) : mutex_(m) { mutex_.lock(); }
    ~LockGuard() HK_RELEASE() { mutex_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    M& mutex_;
};

// The std::unique_lock a condition wait needs; a Mutex is held through its std::mutex, so a
// plain std::condition_variable waits on it. The analysis counts the lock as held across the
// wait, as the wait gives it back before it returns.
template <class M>
struct WaitTarget {
    using Type = M;
    static M& of(M& m) { return m; }
};
template <>
struct WaitTarget<Mutex> {
    using Type = std::mutex;
    static std::mutex& of(Mutex& m) { return m.native(); }
};

template <class M>
class HK_SCOPED_CAPABILITY UniqueLock {
public:
    using Lock = std::unique_lock<typename WaitTarget<M>::Type>;

    explicit UniqueLock(M& m) HK_ACQUIRE(m) : lock_(WaitTarget<M>::of(m)) {}
    ~UniqueLock() HK_RELEASE() {}
    UniqueLock(const UniqueLock&) = delete;
    UniqueLock& operator=(const UniqueLock&) = delete;

    void lock() HK_ACQUIRE() { lock_.lock(); }
    void unlock() HK_RELEASE() { lock_.unlock(); }
    // For condition_variable::wait and Clock::waitFor.
    Lock& get() { return lock_; }

private:
    Lock lock_;
};

} // namespace hostkit
