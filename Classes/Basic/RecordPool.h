#pragma once
// Blocks for the record tree's small objects (records and their maps), kept per thread for reuse:
// a packet body is about thirty of them, made and freed together, which the general heap serves
// slowly once its own small caches overflow.

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RECORD_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECORD_POOL_ASAN 1
#endif
#endif

class RecordPool {
public:
    // Blocks of up to kLargest bytes come from the calling thread's cache, larger ones from the
    // heap. A block may be freed on any thread; each thread keeps at most kKept blocks of a size
    // (kKeptLarge above kLargestSmall) and hands the rest back to the heap, and frees its cache
    // when it ends.
    static void* allocate(std::size_t size) {
#ifndef RECORD_POOL_ASAN
        if (size <= kLargest) {
            const std::size_t c = classOf(size);
            if (Block* block = cache_.head[c]) {
                cache_.head[c] = block->next;
                --cache_.count[c];
                return block;
            }
        }
#endif
        return allocateSlow(size);
    }
    static void deallocate(void* block, std::size_t size) noexcept {
#ifndef RECORD_POOL_ASAN
        if (size <= kLargest && cache_.state == kArmed && block != nullptr) {
            const std::size_t c = classOf(size);
            if (cache_.count[c] < keptMost(c)) {
                auto* kept = static_cast<Block*>(block);
                kept->next = cache_.head[c];
                cache_.head[c] = kept;
                ++cache_.count[c];
                return;
            }
        }
#endif
        deallocateSlow(block, size);
    }

    // Sizes in steps of kGrain up to kLargestSmall (records, small maps), then in steps of
    // kLargeGrain up to kLargest (the map of a packet body's groups).
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargestSmall = 256;
    static constexpr std::size_t kLargeGrain = 128;
    static constexpr std::size_t kLargest = 2048;
    static constexpr unsigned kKept = 512;
    static constexpr unsigned kKeptLarge = 32;
    // The blocks of that size the calling thread keeps now (for tests).
    static unsigned kept(std::size_t size);

private:
    static constexpr std::size_t kSmallClasses = kLargestSmall / kGrain;
    static constexpr std::size_t kClasses =
        kSmallClasses + (kLargest - kLargestSmall) / kLargeGrain;
    // A thread's cache: unused until its first block, armed while it may keep blocks, gone once
    // the thread's destructors have run.
    enum State : uint8_t { kUnused, kArmed, kGone };

    struct Block {
        Block* next;
    };
    // Trivially destructible, so reading it costs no initialisation check and stays possible
    // after the thread's destructors ran: blocks freed after that (by other thread-local or
    // static objects) go straight to the heap.
    struct Cache {
        Block* head[kClasses];
        unsigned count[kClasses];
        State state;
    };
    static inline thread_local Cache cache_ = {};

    static std::size_t classOf(std::size_t size) {
        if (size <= kLargestSmall) {
            return size == 0 ? 0 : (size - 1) / kGrain;
        }
        return kSmallClasses + (size - kLargestSmall - 1) / kLargeGrain;
    }
    // The size of every block of class c.
    static std::size_t sizeOf(std::size_t c) {
        return c < kSmallClasses ? (c + 1) * kGrain
                                 : kLargestSmall + (c - kSmallClasses + 1) * kLargeGrain;
    }
    static unsigned keptMost(std::size_t c) {
        return c < kSmallClasses ? kKept : kKeptLarge;
    }
    static void* allocateSlow(std::size_t size);
    static void deallocateSlow(void* block, std::size_t size) noexcept;
    friend struct RecordPoolRelease;
};
