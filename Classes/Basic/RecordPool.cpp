#include "Basic/RecordPool.h"

#if defined(__SANITIZE_ADDRESS__)
#define RECORD_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECORD_POOL_ASAN 1
#endif
#endif

#ifdef RECORD_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr std::size_t kClasses = RecordPool::kLargest / RecordPool::kGrain;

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

struct Block {
    Block* next;
};

// Trivially destructible, so reading them costs no initialisation check and stays possible
// after the thread's destructors ran: blocks freed after that (by other thread-local or static
// objects) go straight to the heap.
struct Cache {
    Block* head[kClasses];
    unsigned count[kClasses];
};
thread_local Cache cache = {};
thread_local bool cacheGone = false;
thread_local bool releaseArmed = false;

// Hands the thread's kept blocks back to the heap when the thread ends.
struct Release {
    ~Release() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            const std::size_t size = (c + 1) * RecordPool::kGrain;
            while (cache.head[c] != nullptr) {
                Block* block = cache.head[c];
                unpoison(block, size);
                cache.head[c] = block->next;
                ::operator delete(block);
            }
            cache.count[c] = 0;
        }
        cacheGone = true;
    }
    void arm() { releaseArmed = true; }
};
thread_local Release release;

std::size_t classOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / RecordPool::kGrain;
}

} // namespace

void* RecordPool::allocate(std::size_t size) {
    if (size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t c = classOf(size);
    const std::size_t rounded = (c + 1) * kGrain;
    if (cacheGone || cache.head[c] == nullptr) {
        if (!releaseArmed && !cacheGone) {
            // Made on the thread's first block, so it is gone before any static object that
            // holds records is destroyed.
            release.arm();
        }
        return ::operator new(rounded);
    }
    Block* block = cache.head[c];
    unpoison(block, rounded);
    cache.head[c] = block->next;
    --cache.count[c];
    return block;
}

void RecordPool::deallocate(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    // A thread that never took a block keeps none (its release may not run any more).
    if (size > kLargest || cacheGone || !releaseArmed) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = classOf(size);
    if (cache.count[c] >= kKept) {
        ::operator delete(block);
        return;
    }
    Block* kept = static_cast<Block*>(block);
    kept->next = cache.head[c];
    cache.head[c] = kept;
    ++cache.count[c];
    poison(kept, (c + 1) * kGrain);
}

unsigned RecordPool::kept(std::size_t size) {
    return size > kLargest || cacheGone ? 0 : cache.count[classOf(size)];
}
