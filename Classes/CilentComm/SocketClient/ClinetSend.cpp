/*
 * Writes queued packets in order from its own thread. begin has to come before insert, because the
 * queue does not exist until then, and a descriptor of 0 or less ends the thread at once.
 */
#include "CilentComm/SocketClient/ClinetSend.h"

#include "CilentComm/SocketClient/SendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include <chrono>
#include <memory>
#include <thread>

ClinetSend::ClinetSend(int descriptor) : descriptor_(descriptor) {}

ClinetSend::~ClinetSend() {
    Stop();
}

int ClinetSend::begin() {
    if (!queue_)
        queue_ = std::make_unique<SendLogic>();
    return Begin(1);
}

int ClinetSend::insert(sMap* packet) {
    if (!queue_ || packet == nullptr)
        return 0;
    queue_->insert(packet);
    return 1;
}

int ClinetSend::Run() {
    while (!stop_.load() && descriptor_ > 0) {
        // Owned here from now on, so the packet is freed whether it was written or failed twice.
        std::unique_ptr<sMap> packet(queue_ ? queue_->getBuffer() : nullptr);
        if (!packet) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        // A retry continues after the bytes already out; two failures end the sender.
        if (!packet->Send() && !packet->Send())
            return 0;
    }
    return 0;
}

int ClinetSend::OnEnd() {
    return 0;
}

// Returns after the pause even if the thread is still running; only Stop waits for its end.
void ClinetSend::Close() {
    stop_.store(true);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void ClinetSend::Stop() {
    stop_.store(true);
    Join();
}
