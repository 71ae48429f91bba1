#include "CilentComm/SocketClient/cClientRecv.h"

#include "Basic/EncryptKeys.h"
#include "CilentComm/SocketClient/sMap.h"

#include <cstring>
#include <mutex>

cClientRecv::cClientRecv(SendLogic* queue) : ClinetLogic(queue), cPack(BUFFER_TEXT) {}

cClientRecv::~cClientRecv() {
    Stop();
}

int cClientRecv::Logic(sMap* packet) {
    if (packet == nullptr)
        return 0;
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
    if (reply != nullptr) {
        // A reply replaces the packet's bytes and goes straight back on its socket.
        packet->fastSet(packet->socket(), reply, replyLength, true, packet::kHeaderSize,
                        keys::packetKey());
        packet->Send();
    }
    del(record);
    // Nothing keeps the packet after the check, so it is always freed.
    return 1;
}

int cClientRecv::Run(sMap* /*packet*/, int /*socket*/, def* /*record*/, char*& buffer, int& length,
                     bool& flag) {
    buffer = nullptr;
    length = 0;
    flag = false;
    return 1;
}

void cClientRecv::del(def* record) {
    if (bodyType_ >= packet::kManagersBody && bodyType_ <= packet::kRecordBody)
        delete record;
}

namespace {

int withText(const std::string& text, int headerRoom, char*& buffer) {
    const int length = headerRoom + static_cast<int>(text.size()) + 1;
    buffer = new char[static_cast<size_t>(length)];
    std::memset(buffer, 0, static_cast<size_t>(headerRoom));
    std::memcpy(buffer + headerRoom, text.c_str(), text.size() + 1);
    return length;
}

int dropped(char*& buffer) {
    delete[] buffer;
    buffer = nullptr;
    return 0;
}

} // namespace

int cClientRecv::getLevelBuffer(int messageId, int bodyType, const std::string& text,
                                char*& buffer) {
    const int length = withText(text, packet::kShortHeaderSize, buffer);
    return cPack::autoPack(buffer, messageId, bodyType, length) ? length : dropped(buffer);
}

int cClientRecv::getLevelBuffer(int messageId, int bodyType, const std::string& name,
                                const std::string& text, char*& buffer) {
    const int length = withText(text, packet::kHeaderSize, buffer);
    return cPack::autoPack(name, buffer, messageId, bodyType, length) ? length : dropped(buffer);
}

int cClientRecv::getBuffer(int messageId, int bodyType, const std::string& name, char*& buffer) {
    buffer = new char[packet::kHeaderSize];
    return cPack::autoPack(name, buffer, messageId, bodyType, packet::kHeaderSize)
               ? packet::kHeaderSize
               : dropped(buffer);
}

int cClientRecv::getBuffer(int messageId, int bodyType, char*& buffer) {
    buffer = new char[packet::kShortHeaderSize];
    return cPack::autoPack(buffer, messageId, bodyType, packet::kShortHeaderSize)
               ? packet::kShortHeaderSize
               : dropped(buffer);
}
