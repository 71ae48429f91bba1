/*
 * Hands packets from producer threads to a consumer in arrival order, with one mutex over both the
 * list and the borrowed condition pointer. Insert appends and notifies, waitBuffer sleeps on the
 * condition and takes the front, and wake makes a sleeper look at its stop flag again. While no
 * condition is installed, waitBuffer returns at once instead of sleeping.
 */
#include "CilentComm/SocketClient/ccSendLogic.h"

#include "CilentComm/SocketClient/sMap.h"

#include <cstdio>

ccSendLogic::ccSendLogic() : mutex_(std::make_unique<NKTMutex>()) {}

ccSendLogic::~ccSendLogic() {
    clear();
}

void ccSendLogic::insert(sMap* packet) {
    // Owned before the lock is taken, so the packet is freed if making the list or its node
    // throws.
    std::unique_ptr<sMap> owned(packet);
    hostkit::LockGuard<NKTMutex> lock(*mutex_);
    if (!list_)
        list_ = std::make_unique<std::list<std::unique_ptr<sMap>>>();
    if (!owned)
        return;
    list_->push_back(std::move(owned));
    if (condition_ != nullptr)
        condition_->notify_one();
    else
        std::puts("信号灯未传入.服务器开启是失败的.请检查!");
}

sMap* ccSendLogic::getBuffer() {
    hostkit::LockGuard<NKTMutex> lock(*mutex_);
    if (!list_ || list_->empty())
        return nullptr;
    std::unique_ptr<sMap> packet = std::move(list_->front());
    list_->pop_front();
    return packet.release();
}

std::unique_ptr<sMap> ccSendLogic::waitBuffer(const std::atomic<bool>& stop,
                                              std::chrono::milliseconds idle) {
    hostkit::UniqueLock<NKTMutex> lock(*mutex_);
    auto ready = [&]() HK_REQUIRES(*mutex_) { return stop.load() || (list_ && !list_->empty()); };
    if (!ready() && condition_ != nullptr)
        condition_->wait_for(lock.get(), idle, ready);
    // Stop wins over a queued packet, which then stays in the list.
    if (stop.load() || !list_ || list_->empty())
        return nullptr;
    std::unique_ptr<sMap> packet = std::move(list_->front());
    list_->pop_front();
    return packet;
}

void ccSendLogic::setCondition(std::condition_variable_any* condition) {
    hostkit::LockGuard<NKTMutex> lock(*mutex_);
    condition_ = condition;
}

void ccSendLogic::wake() {
    // Under the lock the notify cannot fall between a waiter's check of stop and its going to
    // sleep.
    hostkit::LockGuard<NKTMutex> lock(*mutex_);
    if (condition_ != nullptr)
        condition_->notify_all();
}

void ccSendLogic::clear() {
    hostkit::LockGuard<NKTMutex> lock(*mutex_);
    list_.reset();
}

size_t ccSendLogic::size() {
    hostkit::LockGuard<NKTMutex> lock(*mutex_);
    return list_ ? list_->size() : 0;
}
