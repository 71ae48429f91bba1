/*
 * Handles one packet at a time: Logic parses it through packet::checkReceived, offers the record
 * to Run, sends back a reply if Run made one, and frees the record with del. Run makes none here,
 * so the reply branch matters only to an overriding class. The header fields are members that the
 * next packet overwrites, so Logic must not run on two threads at once.
 */
#include "CilentComm/SocketClient/cClientRecv.h"

#include "Basic/EncryptKeys.h"
#include "CilentComm/SocketClient/sMap.h"

cClientRecv::cClientRecv(SendLogic* queue) : ClinetLogic(queue), cPack(BUFFER_TEXT) {}

cClientRecv::~cClientRecv() {
    // The consumer thread uses this class's fields through Logic, so it has to end before they are
    // destroyed.
    Stop();
}

int cClientRecv::Logic(sMap* packet) {
    if (packet == nullptr)
        return 0;
    def* record = nullptr;
    // False comes only with a null record, so this early return leaves nothing for del.
    if (!packet::checkReceived(*this, packet->data(), packet->length(), messageId_, bodyType_,
                               name_, record))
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
    // Types 1 to 3 are the ones autoUnPack makes a record for. This reads the member, so bodyType_
    // must not change between the check and this call.
    if (bodyType_ >= packet::kManagersBody && bodyType_ <= packet::kRecordBody)
        delete record;
}

int cClientRecv::getLevelBuffer(int messageId, int bodyType, const std::string& text,
                                char*& buffer) {
    // For the text "abc" the result is 16: 12 header bytes, 3 of text and the NUL.
    return packet::shortWithText(*this, messageId, bodyType, text, buffer);
}

int cClientRecv::getLevelBuffer(int messageId, int bodyType, const std::string& name,
                                const std::string& text, char*& buffer) {
    return packet::withText(*this, messageId, bodyType, name, text, buffer);
}

int cClientRecv::getBuffer(int messageId, int bodyType, const std::string& name, char*& buffer) {
    return packet::headerOnly(*this, messageId, bodyType, name, buffer);
}

int cClientRecv::getBuffer(int messageId, int bodyType, char*& buffer) {
    return packet::shortHeaderOnly(*this, messageId, bodyType, buffer);
}
