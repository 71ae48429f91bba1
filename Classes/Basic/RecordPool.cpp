#include "Basic/RecordPool.h"

#ifdef RECORD_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Kept blocks stay poisoned under AddressSanitizer, so a record used after it was freed is still
// reported.
void poison(void* block, std::size_t size) {
#ifdef RECORD_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(block, size);
#else
    (void)block;
    (void)size;
#endif
}

void unpoison(void* block, std::size_t size) {
#ifdef RECORD_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
    (void)block;
    (void)size;
#endif
}

} // namespace

// Hands the thread's kept blocks back to the heap when the thread ends.
struct RecordPoolRelease {
    ~RecordPoolRelease() {
        RecordPool::Cache& cache = RecordPool::cache_;
        for (std::size_t c = 0; c < RecordPool::kClasses; ++c) {
            const std::size_t size = RecordPool::sizeOf(c);
            while (cache.head[c] != nullptr) {
                RecordPool::Block* block = cache.head[c];
                unpoison(block, size);
                cache.head[c] = block->next;
                ::operator delete(block);
            }
            cache.count[c] = 0;
        }
        cache.state = RecordPool::kGone;
    }
    void arm() { RecordPool::cache_.state = RecordPool::kArmed; }
};

namespace {
thread_local RecordPoolRelease release;
} // namespace

void* RecordPool::allocateSlow(std::size_t size) {
    if (size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t c = classOf(size);
    const std::size_t rounded = sizeOf(c);
    if (cache_.state == kGone || cache_.head[c] == nullptr) {
        if (cache_.state == kUnused) {
            // Made on the thread's first block, so it is gone before any static object that
            // holds records is destroyed.
            release.arm();
        }
        return ::operator new(rounded);
    }
    Block* block = cache_.head[c];
    unpoison(block, rounded);
    cache_.head[c] = block->next;
    --cache_.count[c];
    return block;
}

void RecordPool::deallocateSlow(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    // A thread that never took a block keeps none (its release may not run any more).
    if (size > kLargest || cache_.state != kArmed) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = classOf(size);
    if (cache_.count[c] >= keptMost(c)) {
        ::operator delete(block);
        return;
    }
    Block* kept = static_cast<Block*>(block);
    kept->next = cache_.head[c];
    cache_.head[c] = kept;
    ++cache_.count[c];
    poison(kept, sizeOf(c));
}

unsigned RecordPool::kept(std::size_t size) {
    return size > kLargest || cache_.state == kGone ? 0 : cache_.count[classOf(size)];
}
