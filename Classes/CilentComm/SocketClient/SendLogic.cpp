/*
 * A mutex-guarded first-in, first-out list of owned packets: insert appends, getBuffer moves the
 * oldest one out to the caller, and clear drops the whole list, which the next insert makes again.
 */
#include "CilentComm/SocketClient/SendLogic.h"

#include "CilentComm/SocketClient/sMap.h"

SendLogic::SendLogic() : Singleton<SendLogic>(this, IfVacant{}) {}

SendLogic::~SendLogic() {
    clear();
}

void SendLogic::insert(sMap* packet) {
    // Owned before anything can throw, so a failed allocation below frees the packet.
    std::unique_ptr<sMap> owned(packet);
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    if (!list_)
        list_ = std::make_unique<std::list<std::unique_ptr<sMap>>>();
    if (owned)
        list_->push_back(std::move(owned));
}

sMap* SendLogic::getBuffer() {
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    if (!list_ || list_->empty())
        return nullptr;
    std::unique_ptr<sMap> packet = std::move(list_->front());
    list_->pop_front();
    return packet.release();
}

void SendLogic::clear() {
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    list_.reset();
}
