/*
 * Writes and reads the packet format. The autoPack overloads fill in a header, autoUnPack turns a
 * received payload into a typed record, and the functions in namespace packet build whole buffers
 * or check incoming payloads on top of them. A builder makes the buffer, has the coder write the
 * header into it, and lets kept decide whether the caller gets it. Integers go through putInt and
 * getInt byte by byte, so the layout does not depend on the machine's byte order.
 */
#include "CilentComm/SocketClient/cPack.h"

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/sLevelManage.h"

#include <cstring>
#include <memory>
#include <vector>

namespace packet {

void putInt(unsigned char* at, int value) {
    // The unsigned copy gives negative values a defined bit pattern, which getInt turns back. The
    // low byte goes first: 140 is stored as 8C 00 00 00.
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
    at[2] = static_cast<unsigned char>(v >> 16);
    at[3] = static_cast<unsigned char>(v >> 24);
}

int getInt(const unsigned char* at) {
    // Each byte is widened to unsigned before the shift, because 0x80 or more shifted left by 24
    // does not fit a signed int.
    const uint32_t v = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                       static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    return static_cast<int>(v);
}

} // namespace packet

cPack::cPack(BUFFERTYPE type) : bufferType_(type) {
    const tool::EncryptData key = keys::packetKey();
    SetNewEncryptKey(key.seed, key.key, 0);
}

int cPack::autoPack(const std::string& name, char* buffer, int messageId, int bodyType,
                    int totalLength) const {
    // A name of 127 bytes still leaves one zero byte in the 128-byte field; 128 bytes would leave
    // no room for the NUL.
    if (buffer == nullptr || name.size() > static_cast<size_t>(packet::kMaxName))
        return 0;
    auto* out = reinterpret_cast<unsigned char*>(buffer);
    packet::putInt(out, totalLength);
    // Zeroing the whole field gives the name its NUL and keeps leftover heap bytes out of the
    // packet, as the builders pass memory that is not cleared.
    std::memset(out + 4, 0, packet::kNameField);
    std::memcpy(out + 4, name.data(), name.size());
    packet::putInt(out + 132, messageId);
    packet::putInt(out + 136, bodyType);
    return 1;
}

int cPack::autoPack(char* buffer, int messageId, int bodyType, int totalLength) const {
    if (buffer == nullptr)
        return 0;
    auto* out = reinterpret_cast<unsigned char*>(buffer);
    packet::putInt(out, totalLength);
    packet::putInt(out + 4, messageId);
    packet::putInt(out + 8, bodyType);
    return 1;
}

def* cPack::autoUnPack(const char* payload, int length, int& messageId, int& bodyType,
                       std::string& name, bool decipher) const {
    if (payload == nullptr || length < packet::kPayloadHeader)
        return nullptr;
    try {
        const auto* in = reinterpret_cast<const unsigned char*>(payload);
        // The bound is the field size, so a name that arrives without a NUL yields at most 128
        // bytes and never runs into the message id.
        name.assign(payload, strnlen(payload, packet::kNameField));
        messageId = packet::getInt(in + packet::kPayloadIdOffset);
        bodyType = packet::getInt(in + packet::kPayloadTypeOffset);

        // A body type with no body bytes at all carries no record.
        const int bodyLength = length - packet::kPayloadHeader;
        // A 136-byte payload of type 2 ends here with null, which checkReceived then treats as a
        // failed parse.
        if (bodyLength == 0)
            return nullptr;
        // The body text ends at its NUL or at the end of the payload, whichever comes first;
        // it is parsed from a copy so the reader never runs past the payload.
        std::vector<unsigned char> body(in + packet::kPayloadHeader, in + length);
        // Works in place on the copy, so the caller's payload keeps the bytes it arrived with.
        if (decipher)
            DecryptUp(body.data(), body.data(), body.size());
        const auto* bodyText = reinterpret_cast<const char*>(body.data());
        const std::string text(bodyText, strnlen(bodyText, body.size()));

        switch (bodyType) {
        case packet::kGroupsBody: {
            auto record = std::make_unique<LevelManage>();
            // Ownership is released only after a successful parse; otherwise the partly filled
            // record is freed here.
            return record->setBuffer(text.c_str(), true, bufferType_) ? record.release() : nullptr;
        }
        case packet::kRecordBody: {
            auto record = std::make_unique<Levels>();
            return record->setBuffer(text.c_str(), bufferType_) ? record.release() : nullptr;
        }
        case packet::kManagersBody: {
            auto record = std::make_unique<sLevelManage>();
            return record->setBuffer(text.c_str(), true) ? record.release() : nullptr;
        }
        // Type 0 also lands here when body bytes follow it. The result is null as for a failed
        // parse, so callers have to look at bodyType to tell the two apart.
        default:
            return nullptr;
        }
    } catch (...) {
        // An exception from an allocation or a parser also becomes null, and outputs set before it
        // keep their new values.
        return nullptr;
    }
}

namespace packet {

namespace {

// A buffer of headerRoom zero bytes, then text and its NUL.
std::unique_ptr<char[]> textBuffer(const std::string& text, int headerRoom, int& length) {
    // The NUL is counted: text "abc" after a 140-byte header gives 140 + 3 + 1 = 144.
    length = headerRoom + static_cast<int>(text.size()) + 1;
    std::unique_ptr<char[]> made(new char[static_cast<size_t>(length)]);
    std::memset(made.get(), 0, static_cast<size_t>(headerRoom));
    std::memcpy(made.get() + headerRoom, text.c_str(), text.size() + 1);
    return made;
}

// Hands the buffer to the caller when its header was written; else frees it.
int kept(int packed, int length, std::unique_ptr<char[]> made, char*& buffer) {
    buffer = packed != 0 ? made.release() : nullptr;
    return buffer != nullptr ? length : 0;
}

} // namespace

int headerOnly(const cPack& coder, int messageId, int bodyType, const std::string& name,
               char*& buffer) {
    buffer = nullptr;
    if (name.size() > static_cast<size_t>(kMaxName))
        return 0;
    std::unique_ptr<char[]> made(new char[kHeaderSize]);
    const int packed = coder.autoPack(name, made.get(), messageId, bodyType, kHeaderSize);
    return kept(packed, kHeaderSize, std::move(made), buffer);
}

int shortHeaderOnly(const cPack& coder, int messageId, int bodyType, char*& buffer) {
    std::unique_ptr<char[]> made(new char[kShortHeaderSize]);
    const int packed = coder.autoPack(made.get(), messageId, bodyType, kShortHeaderSize);
    return kept(packed, kShortHeaderSize, std::move(made), buffer);
}

int withText(const cPack& coder, int messageId, int bodyType, const std::string& name,
             const std::string& text, char*& buffer) {
    buffer = nullptr;
    // autoPack refuses such a name too; testing it first saves copying a text that would only be
    // thrown away.
    if (name.size() > static_cast<size_t>(kMaxName))
        return 0;
    int length = 0;
    std::unique_ptr<char[]> made = textBuffer(text, kHeaderSize, length);
    const int packed = coder.autoPack(name, made.get(), messageId, bodyType, length);
    return kept(packed, length, std::move(made), buffer);
}

int shortWithText(const cPack& coder, int messageId, int bodyType, const std::string& text,
                  char*& buffer) {
    int length = 0;
    std::unique_ptr<char[]> made = textBuffer(text, kShortHeaderSize, length);
    const int packed = coder.autoPack(made.get(), messageId, bodyType, length);
    return kept(packed, length, std::move(made), buffer);
}

bool checkReceived(const cPack& coder, const char* payload, int length, int& messageId,
                   int& bodyType, std::string& name, def*& record) {
    // Only the record is reset before the length check, so after a too short payload the id, type
    // and name still hold their earlier values and must not be used.
    record = nullptr;
    // Too short to carry a header: never let it reach a handler with an earlier packet's id.
    if (payload == nullptr || length < kPayloadHeader)
        return false;
    messageId = 0;
    bodyType = kNoBody;
    name.clear();
    // Deciphering is off, so the body has to be plain text by the time it gets here.
    record = coder.autoUnPack(payload, length, messageId, bodyType, name, false);
    // Type 0 passes without a record, while type 3 with text that does not parse, or an unknown
    // type such as 7, is refused.
    return record != nullptr || bodyType == kNoBody;
}

} // namespace packet
