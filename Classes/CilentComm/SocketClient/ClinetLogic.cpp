/*
 * Hands packets from a SendLogic queue one by one to the derived class's Logic until stop_ is set;
 * the flag is read between packets, so one in progress is finished first.
 */
#include "CilentComm/SocketClient/ClinetLogic.h"

#include "CilentComm/SocketClient/SendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include <chrono>
#include <memory>
#include <thread>

ClinetLogic::ClinetLogic(SendLogic* queue) : queue_(queue) {}

ClinetLogic::~ClinetLogic() {
    // The derived part is already destroyed here, so a thread still running could no longer call
    // its Logic.
    Stop();
}

int ClinetLogic::Run() {
    while (!stop_.load() && queue_ != nullptr) {
        std::unique_ptr<sMap> packet(queue_->getBuffer());
        if (!packet) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        // 0: Logic kept the packet.
        if (Logic(packet.get()) == 0)
            packet.release();
    }
    return 0;
}

int ClinetLogic::OnEnd() {
    return 0;
}

void ClinetLogic::Close() {
    stop_.store(true);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void ClinetLogic::Stop() {
    stop_.store(true);
    // The thread must be gone before this object is.
    Join();
}
