/*
 * Runs a connection as three parts: a receive thread that puts whole packets into a queue of its
 * own, a consumer that takes them out, and a sender for outgoing packets. sBegin makes the parts
 * that are missing and starts them. Close ends the receive thread first, then the workers, and
 * frees the queue last.
 */
#include "CilentComm/SocketClient/XClinet.h"

#include "CilentComm/SocketClient/ClinetSend.h"
#include "CilentComm/SocketClient/SendLogic.h"
#include "CilentComm/SocketClient/cClientRecv.h"
#include "CilentComm/SocketClient/sMap.h"

#include <cstdio>
#include <memory>

XClinet::XClinet() = default;

XClinet::~XClinet() {
    destroyed_ = 1;
    Close();
    Join();
}

void XClinet::stopWorkers() {
    if (consumer_)
        consumer_->Stop();
    if (sender_)
        sender_->Stop();
    sender_.reset();
    consumer_.reset();
}

void XClinet::Close() {
    Clinet_Connect::Close();
    // The receive thread writes into the queue: it must have ended before the queue goes.
    Join();
    // The consumer was built on a raw pointer to the queue, so it is stopped and freed before the
    // queue is.
    stopWorkers();
    queue_.reset();
}

std::string XClinet::GetMsg(const std::string& /*text*/) {
    return std::string();
}

int XClinet::LogicHandle(int /*socket*/, char* /*data*/, int /*length*/) {
    return -1;
}

bool XClinet::GetStreamTop(int socket) {
    return socket > 0;
}

void XClinet::UserDisconnect(int /*socket*/) {
    std::puts("断开连接");
}

int XClinet::sBegin() {
    if (!queue_)
        queue_ = std::make_unique<SendLogic>();
    if (!consumer_)
        consumer_ = std::make_unique<cClientRecv>(queue_.get());
    consumer_->Begin(1);
    begin();
    // The socket is read here, after begin, and only when a new sender is made.
    if (!sender_)
        sender_ = std::make_unique<ClinetSend>(GetSocket());
    sender_->begin();
    return 1;
}

int XClinet::Send(sMap* packet) {
    // Without a sender the result is 0 and the packet is left untouched with the caller.
    return sender_ ? sender_->insert(packet) : 0;
}

bool XClinet::Recv(int socket, char* to, int length) {
    return receiveExactly(socket, to, length);
}

int XClinet::getLength(int socket) {
    unsigned char head[4];
    if (!Recv(socket, reinterpret_cast<char*>(head), 4))
        return -1;
    return packet::getInt(head);
}

char* XClinet::getBuffer(int socket, int length) {
    if (length <= 0)
        return nullptr;
    // Frees the block when the read fails; on success the caller owns it and must use delete[].
    std::unique_ptr<char[]> payload(new char[static_cast<size_t>(length)]);
    if (!Recv(socket, payload.get(), length))
        return nullptr;
    return payload.release();
}

bool XClinet::SetMemcry(int socket, char*& /*buffer*/, int& /*length*/) {
    std::unique_ptr<sMap> received(receivePacket(socket));
    // With no queue to take it, the received packet is freed on return.
    if (!received || !queue_)
        return false;
    queue_->insert(received.release());
    return true;
}
