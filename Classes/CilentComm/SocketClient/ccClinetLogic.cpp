#include "CilentComm/SocketClient/ccClinetLogic.h"

#include "CilentComm/SocketClient/ccSendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include <memory>

ccClinetLogic::ccClinetLogic(ccSendLogic* queue)
    : queue_(queue), condition_(std::make_unique<std::condition_variable_any>()) {}

ccClinetLogic::~ccClinetLogic() {
    Stop();
}

int ccClinetLogic::Begin(int n) {
    if (queue_ != nullptr)
        queue_->setCondition(condition_.get());
    stop_.store(false);
    if (ThreadTask::Begin(n) != 0) {
        stop_.store(true);
        if (queue_ != nullptr)
            queue_->setCondition(nullptr);
        return 1;
    }
    return 0;
}

int ccClinetLogic::Run() {
    while (!stop_.load() && queue_ != nullptr) {
        std::unique_ptr<sMap> packet = queue_->waitBuffer(stop_, kIdleWake);
        if (!packet)
            continue;
        // Held while a packet is handled, never while waiting.
        std::lock_guard<std::mutex> working(mutex_);
        // 0: Logic handed the packet on and it is no longer ours.
        if (Logic(packet.get()) == 0)
            packet.release();
    }
    return 0;
}

int ccClinetLogic::OnEnd() {
    return 0;
}

void ccClinetLogic::Stop() {
    if (!isStarted())
        return;
    stop_.store(true);
    if (queue_ != nullptr)
        queue_->wake();
    Join();
    // The queue outlives this consumer; it must not notify a condition that is gone.
    if (queue_ != nullptr)
        queue_->setCondition(nullptr);
}
