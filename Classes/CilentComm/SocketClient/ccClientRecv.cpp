/*
 * Logic parses each payload only as a check; Run then stamps the packet with its message id and
 * gives it to the link, and del frees the record. A result of 1 leaves the packet with the caller,
 * while 0 means that Run has consumed it or that there was none.
 */
#include "CilentComm/SocketClient/ccClientRecv.h"

#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/sMap.h"

#include <cstdio>
#include <memory>

ccClientRecv::ccClientRecv(ccSendLogic* queue, CClineConfig* link)
    : ccClinetLogic(queue), cPack(BUFFER_TEXT), link_(link) {}

ccClientRecv::~ccClientRecv() {
    Stop();
}

int ccClientRecv::Logic(sMap* packet) {
    if (packet == nullptr)
        return 0;
    def* record = nullptr;
    if (!packet::checkReceived(*this, packet->data(), packet->length(), messageId_, bodyType_,
                               name_, record))
        return 1;
    bodyTypeCopy_ = bodyType_;
    char* reply = nullptr;
    int replyLength = 0;
    bool flag = false;
    // The packet must not be touched after this call: Run has either freed it or passed it to the
    // link.
    Run(packet, packet->socket(), record, reply, replyLength, flag);
    del(record);
    return 0;
}

int ccClientRecv::Run(sMap* packet, int socket, def* record, char*& buffer, int& length,
                      bool& flag) {
    buffer = nullptr;
    length = 0;
    flag = false;
    // Taken over at once, so the packet is freed when there is no link.
    std::unique_ptr<sMap> owned(packet);
    owned->setMessageId(messageId_);
    if (link_ == nullptr) {
        std::fputs("CClineConfig is false , check out !\r", stdout);
        return 0;
    }
    link_->insertContainer(owned.release());
    return 1;
}

void ccClientRecv::del(def* record) {
    if (bodyType_ >= packet::kManagersBody && bodyType_ <= packet::kRecordBody)
        delete record;
}
