#include "CilentComm/SocketClient/ccClientRecv.h"

#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/sMap.h"

#include <cstdio>

ccClientRecv::ccClientRecv(ccSendLogic* queue, CClineConfig* link)
    : ccClinetLogic(queue), cPack(BUFFER_TEXT), link_(link) {}

ccClientRecv::~ccClientRecv() {
    Stop();
}

int ccClientRecv::Logic(sMap* packet) {
    if (packet == nullptr)
        return 0;
    // Too short to carry a header: never let it reach a handler with an earlier packet's id.
    if (packet->length() < packet::kPayloadHeader || packet->data() == nullptr)
        return 1;
    messageId_ = 0;
    bodyType_ = packet::kNoBody;
    name_.clear();
    def* record = autoUnPack(packet->data(), packet->length(), messageId_, bodyType_, name_, false);
    if (record == nullptr && bodyType_ != packet::kNoBody)
        return 1;
    bodyTypeCopy_ = bodyType_;
    char* reply = nullptr;
    int replyLength = 0;
    bool flag = false;
    Run(packet, packet->socket(), record, reply, replyLength, flag);
    del(record);
    return 0;
}

int ccClientRecv::Run(sMap* packet, int socket, def* record, char*& buffer, int& length,
                      bool& flag) {
    buffer = nullptr;
    length = 0;
    flag = false;
    packet->setMessageId(messageId_);
    if (link_ == nullptr) {
        std::fputs("CClineConfig is false , check out !\r", stdout);
        delete packet;
        return 0;
    }
    link_->insertContainer(packet);
    return 1;
}

void ccClientRecv::del(def* record) {
    if (bodyType_ >= packet::kManagersBody && bodyType_ <= packet::kRecordBody)
        delete record;
}
