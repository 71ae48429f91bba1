#include "CilentComm/SocketClient/ccClinet.h"

#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/ccSendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include <memory>

ccClinet::ccClinet(ccSendLogic* queue, CClineConfig* link) : queue_(queue), link_(link) {}

ccClinet::~ccClinet() {
    destroyed_ = 1;
    // The receive thread calls back into this object: it must end before this part goes.
    Close();
    Join();
}

std::string ccClinet::GetMsg(const std::string& /*text*/) {
    return std::string();
}

int ccClinet::LogicHandle(int /*socket*/, char* /*data*/, int /*length*/) {
    return -1;
}

bool ccClinet::GetStreamTop(int socket) {
    return socket > 0;
}

void ccClinet::GoEnd() {}

bool ccClinet::SetMemcry(int socket, char*& /*buffer*/, int& /*length*/) {
    std::unique_ptr<sMap> received(receivePacket(socket));
    if (!received || queue_ == nullptr)
        return false;
    queue_->insert(received.release());
    return true;
}

void ccClinet::UserDisconnect(int /*socket*/) {
    if (link_ == nullptr)
        return;
    bool expected = true;
    if (!link_->requestedCloseFlag().compare_exchange_strong(expected, false))
        link_->disconnectedFlag().store(true);
}
