#pragma once
// A FIFO of packets between a producer and one consumer thread; it owns the packets it holds.
// The consumer installs its condition; producers append and notify under the queue's own
// mutex, and the consumer waits on that same mutex with a predicate, so no wake-up is lost.

#include "Basic/NKTMutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>

class sMap;

class ccSendLogic {
public:
    ccSendLogic();
    ~ccSendLogic();
    ccSendLogic(const ccSendLogic&) = delete;
    ccSendLogic& operator=(const ccSendLogic&) = delete;

    // Any thread. Takes ownership and wakes the consumer; without an installed condition the
    // packet waits (and a diagnostic line goes to standard output). Null only creates the list.
    void insert(sMap* packet);
    // Consumer thread. The oldest packet, removed; null when none.
    sMap* getBuffer();
    // Consumer thread. The oldest packet, waiting up to idle for one; null when none came or
    // stop was set.
    std::unique_ptr<sMap> waitBuffer(const std::atomic<bool>& stop, std::chrono::milliseconds idle);
    // Consumer's owner. Installs (or, with null, removes) the consumer's condition.
    void setCondition(std::condition_variable_any* condition);
    // Consumer's owner, after setting the consumer's stop flag: wakes it under the queue lock.
    void wake();
    // Frees every queued packet.
    void clear();
    size_t size();

private:
    std::unique_ptr<NKTMutex> mutex_;
    // Made by the first insert.
    std::unique_ptr<std::list<std::unique_ptr<sMap>>> list_ HK_GUARDED_BY(*mutex_);
    std::condition_variable_any* condition_ HK_GUARDED_BY(*mutex_) = nullptr;
};
