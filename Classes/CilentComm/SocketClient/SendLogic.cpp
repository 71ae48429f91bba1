#include "CilentComm/SocketClient/SendLogic.h"

#include "CilentComm/SocketClient/sMap.h"

#include <mutex>

SendLogic::SendLogic() : Singleton<SendLogic>(this, IfVacant{}) {}

SendLogic::~SendLogic() {
    clear();
}

void SendLogic::insert(sMap* packet) {
    std::lock_guard<NKTMutex> lock(mutex_);
    if (!list_)
        list_ = std::make_unique<std::list<sMap*>>();
    if (packet != nullptr)
        list_->push_back(packet);
}

sMap* SendLogic::getBuffer() {
    std::lock_guard<NKTMutex> lock(mutex_);
    if (!list_ || list_->empty())
        return nullptr;
    sMap* packet = list_->front();
    list_->pop_front();
    return packet;
}

void SendLogic::clear() {
    std::lock_guard<NKTMutex> lock(mutex_);
    if (!list_)
        return;
    for (sMap* packet : *list_)
        delete packet;
    list_.reset();
}
