#include "CilentComm/SocketClient/ccClinetSend.h"

#include "CilentComm/SocketClient/Clinet_Connect.h"
#include "CilentComm/SocketClient/ccClinetLogic.h"
#include "CilentComm/SocketClient/ccSendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

// The queue exists from the start: packets queued by other threads before the first send on
// the main thread wait in it until the thread runs.
ccClinetSend::ccClinetSend()
    : queue_(std::make_unique<ccSendLogic>()),
      condition_(std::make_unique<std::condition_variable_any>()) {}

ccClinetSend::~ccClinetSend() {
    Stop();
    queue_.reset();
}

int ccClinetSend::begin() {
    if (!queue_)
        queue_ = std::make_unique<ccSendLogic>();
    queue_->setCondition(condition_.get());
    stop_.store(false);
    if (Begin(2) != 0) {
        stop_.store(true);
        queue_->setCondition(nullptr);
        return 1;
    }
    return 0;
}

int ccClinetSend::insert(sMap* packet) {
    if (!queue_ || packet == nullptr)
        return 0;
    queue_->insert(packet);
    return 1;
}

int ccClinetSend::Run() {
    while (!stop_.load() && queue_) {
        std::unique_ptr<sMap> packet = queue_->waitBuffer(stop_, kIdleWake);
        if (!packet)
            continue;
        std::lock_guard<std::mutex> working(mutex_);
        std::lock_guard<std::mutex> whole(writeLock_);
        // The second try continues after the bytes already out; then the packet is given up.
        if (packet->Send() || packet->Send())
            continue;
        // Given up part-way: whatever followed would be read as the rest of this packet. The
        // shut-down ends the stream; the receive thread reports it as lost.
        if (packet->written() > 0 && connection_ != nullptr)
            connection_->shutDown();
    }
    return 0;
}

int ccClinetSend::OnEnd() {
    return 0;
}

void ccClinetSend::Stop() {
    if (!isStarted())
        return;
    stop_.store(true);
    if (queue_)
        queue_->wake();
    Join();
    if (queue_)
        queue_->setCondition(nullptr);
}
