#pragma once
// The packet coder: header writer and reader, and the body parser.
//
// Long header, all integers 32-bit little-endian (a packet to send starts at offset 0):
//   [0..4)     total length, the 4 bytes included: 140, or 140 + body length
//   [4..132)   name: at most 127 bytes, a NUL, zero bytes to the end of the field
//   [132..136) message id
//   [136..140) body type: 0 none, 1 sLevelManage text, 2 LevelManage text, 3 Levels text
//   [140..)    body: record text and one NUL (counted), scrambled with the packet key
// Short header (built, never sent or read): total length, message id, body type; body from 12.
// A received payload is the packet without its 4 length bytes, so every offset is 4 lower.

#include "Basic/Levels.h"
#include "Basic/NKTToolsEncrypt.h"
#include "Basic/def.h"

#include <string>

namespace packet {
constexpr int kHeaderSize = 140;
constexpr int kShortHeaderSize = 12;
constexpr int kNameField = 128;
constexpr int kMaxName = 127;
// Payload offsets (packet offset - 4).
constexpr int kPayloadIdOffset = 128;
constexpr int kPayloadTypeOffset = 132;
constexpr int kPayloadHeader = 136;
// The largest total length the receiving side takes (room for a 1 MiB body and more); anything
// longer is a broken stream.
constexpr int kMaxTotalLength = 4 << 20;

enum BodyType : int { kNoBody = 0, kManagersBody = 1, kGroupsBody = 2, kRecordBody = 3 };

void putInt(unsigned char* at, int value);
int getInt(const unsigned char* at);
} // namespace packet

class cPack;

namespace packet {
// The builders the link and the older logic class share: a new[] buffer with the header written
// by coder and the body (text and its NUL) plain. The total length, or 0 and a null buffer.
int headerOnly(const cPack& coder, int messageId, int bodyType, const std::string& name,
               char*& buffer);
int shortHeaderOnly(const cPack& coder, int messageId, int bodyType, char*& buffer);
int withText(const cPack& coder, int messageId, int bodyType, const std::string& name,
             const std::string& text, char*& buffer);
int shortWithText(const cPack& coder, int messageId, int bodyType, const std::string& text,
                  char*& buffer);
// The check of a received payload: outputs reset, then read. False when the packet is to be
// dropped (too short for a header, or a body type other than 0 without a record); record is
// the parsed body or null.
bool checkReceived(const cPack& coder, const char* payload, int length, int& messageId,
                   int& bodyType, std::string& name, def*& record);
} // namespace packet

class cPack : public NKTToolsEncrypt {
public:
    explicit cPack(BUFFERTYPE type = BUFFER_TEXT);

    // Long header into buffer[0..140). 0 (nothing written) for a null buffer or a name of more
    // than 127 bytes.
    int autoPack(const std::string& name, char* buffer, int messageId, int bodyType,
                 int totalLength) const;
    // Short header into buffer[0..12); 0 for a null buffer.
    int autoPack(char* buffer, int messageId, int bodyType, int totalLength) const;
    // Reads the header of a received payload and parses its body: a new sLevelManage,
    // LevelManage or Levels by body type, owned by the caller; null for body type 0, any other
    // type, a body that does not parse, or a payload shorter than 136 bytes (then the outputs
    // are left untouched). The outputs are set before the body is looked at.
    def* autoUnPack(const char* payload, int length, int& messageId, int& bodyType,
                    std::string& name, bool decipher) const;

    BUFFERTYPE bufferType() const { return bufferType_; }

protected:
    BUFFERTYPE bufferType_;
};
