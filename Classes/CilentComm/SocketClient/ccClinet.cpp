#include "CilentComm/SocketClient/ccClinet.h"

#include "Basic/EncryptKeys.h"
#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/ccSendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include <cerrno>
#include <memory>
#include <sys/socket.h>

namespace {

// Reads exactly length bytes; false on end of stream or a failure (interruptions retried).
bool readExactly(int socket, unsigned char* to, int length) {
    int got = 0;
    while (got < length) {
        const ssize_t n = ::recv(socket, to + got, static_cast<size_t>(length - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return true;
}

} // namespace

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
    unsigned char head[4];
    if (!readExactly(socket, head, 4))
        return false;
    const int total = packet::getInt(head);
    if (total < packet::kHeaderSize || total > packet::kMaxTotalLength)
        return false;
    const int payloadLength = total - 4;
    std::unique_ptr<char[]> payload(new char[static_cast<size_t>(payloadLength)]);
    if (!readExactly(socket, reinterpret_cast<unsigned char*>(payload.get()), payloadLength))
        return false;
    if (queue_ == nullptr)
        return false;
    auto received = std::make_unique<sMap>();
    const tool::EncryptData key = keys::packetKey();
    received->fastSet(socket, payload.release(), payloadLength, false, packet::kPayloadHeader, key);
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
