#include "CilentComm/SocketClient/ClinetLogic.h"

#include "CilentComm/SocketClient/SendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include <chrono>
#include <thread>

ClinetLogic::ClinetLogic(SendLogic* queue) : queue_(queue) {}

ClinetLogic::~ClinetLogic() {
    Stop();
}

int ClinetLogic::Run() {
    while (!stop_.load() && queue_ != nullptr) {
        sMap* packet = queue_->getBuffer();
        if (packet == nullptr) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        if (Logic(packet) != 0)
            delete packet;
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
