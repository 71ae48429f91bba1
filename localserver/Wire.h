#pragma once
// The stand-in servers' own framing and record text. Written apart from the client's coder so
// that a fault shared by both sides cannot hide; only the scrambler itself is the game's.
//
// Packet: [0..4) total length, [4..132) name (NUL-terminated), [132..136) message id,
// [136..140) body type, [140..) record text and one NUL, scrambled with the packet key.
// Every integer is 32-bit little-endian.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace localserver {

constexpr int kHeaderSize = 140;
constexpr int kNameField = 128;
// The longest packet a client may send; a longer length field is a broken stream.
constexpr int kMaxPacket = 256 * 1024;

enum BodyType : int { kNoBody = 0, kManagersBody = 1, kGroupsBody = 2, kFieldsBody = 3 };

// One packet, body as clear record text (without its NUL). An empty body goes out as a bare
// header with body type 0, whatever bodyType says.
struct Packet {
    std::string name;
    int id = 0;
    int bodyType = kNoBody;
    std::string body;
};

struct PacketKey {
    int seed = 0;
    int key = 0;
};

// Record text trees. Key order is free on the wire; these keep the order they were built in.
using Fields = std::vector<std::pair<std::string, std::string>>;
using Groups = std::vector<std::pair<std::string, Fields>>;
using Managers = std::vector<std::pair<std::string, Groups>>;

std::string fieldsText(const Fields& fields);
std::string groupsText(const Groups& groups);
std::string managersText(const Managers& managers);
// Readers of the three forms; false for text the client's reader would refuse as well (a key
// without value, an empty value, a repeated key or group, a broken bracket).
bool parseFields(const std::string& text, Fields& out);
bool parseGroups(const std::string& text, Groups& out);
bool parseManagers(const std::string& text, Managers& out);

// The value of key, or "" when absent.
std::string fieldOf(const Fields& fields, const std::string& key);
// The group named name, or null.
const Fields* groupOf(const Groups& groups, const std::string& name);
const Groups* managerOf(const Managers& managers, const std::string& name);

// A packet without body.
inline Packet bare(int id, const std::string& name = "") {
    return Packet{name, id, kNoBody, ""};
}
// Not empty, and decimal digits only.
bool allDigits(const std::string& text);

// The bytes of a whole packet. An empty string when the name is longer than 127 bytes.
std::string encodePacket(const Packet& packet, const PacketKey& key);

// Reads a payload (the packet without its 4 length bytes). False, with a reason, for a name
// without NUL, an unknown body type, or a body that is unterminated or does not parse.
bool decodePayload(const unsigned char* payload, size_t length, const PacketKey& key, Packet& out,
                   std::string* why);

// A record text of the given body type that the client cannot read (for the malformed hook).
std::string unreadableBody(int bodyType);

} // namespace localserver
