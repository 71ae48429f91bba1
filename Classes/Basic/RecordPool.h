#pragma once
// Blocks for the record tree's small objects (records, values, map nodes and buckets), kept per
// thread for reuse: a packet body is about a hundred of them, made and freed together, which
// the general heap serves slowly once its own small caches overflow.

#include <cstddef>
#include <limits>
#include <new>

class RecordPool {
public:
    // Blocks of up to kLargest bytes come from the calling thread's cache, larger ones from the
    // heap. A block may be freed on any thread; each thread keeps at most kKept blocks of a size
    // and hands the rest back to the heap, and frees its cache when it ends.
    static void* allocate(std::size_t size);
    static void deallocate(void* block, std::size_t size) noexcept;

    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargest = 256;
    static constexpr unsigned kKept = 512;
    // The blocks of that size the calling thread keeps now (for tests).
    static unsigned kept(std::size_t size);
};

// The standard allocator form of the pool, for the record maps.
template <class T>
class RecordAllocator {
public:
    using value_type = T;

    RecordAllocator() noexcept = default;
    template <class U>
    RecordAllocator(const RecordAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(RecordPool::allocate(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept {
        RecordPool::deallocate(block, n * sizeof(T));
    }

    template <class U>
    bool operator==(const RecordAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const RecordAllocator<U>&) const noexcept {
        return false;
    }
};
