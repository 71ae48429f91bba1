/*
 * Converts packets to and from their wire bytes, and record text to and from nested name and value
 * lists. The text forms nest: the managers parser cuts out each bracketed part and hands its
 * inside to the groups parser, which does the same with the fields parser. decodePayload
 * unscrambles a body and runs the parser for its type, so it accepts only text that parses, while
 * encodePacket sends the body it is given unchecked. When a parser returns false, its output may
 * still hold the entries read before the error.
 */
#include "localserver/Wire.h"

#include "Basic/NKTToolsEncrypt.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace localserver {

namespace {

// Writes the lowest byte first whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00.
// The string must already reach at + 4, since nothing is appended.
void putInt(std::string& out, size_t at, int value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFFu);
}

int getInt(const unsigned char* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int>(v);
}

// Builds a new scrambler for each body, so no scrambler state carries over from one packet to the
// next.
NKTToolsEncrypt scramblerFor(const PacketKey& key) {
    NKTToolsEncrypt scrambler;
    scrambler.SetNewEncryptKey(key.seed, key.key, 0);
    return scrambler;
}

} // namespace

// Nothing is escaped, so a comma inside a key or value would read back as a separator.
std::string fieldsText(const Fields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty())
            out += ',';
        out += key;
        out += ',';
        out += value;
    }
    return out;
}

std::string groupsText(const Groups& groups) {
    std::string out;
    for (const auto& [name, fields] : groups)
        out += "[" + name + "=" + fieldsText(fields) + "]";
    return out;
}

std::string managersText(const Managers& managers) {
    std::string out;
    for (const auto& [name, groups] : managers)
        out += "[^" + name + "=" + groupsText(groups) + "^]";
    return out;
}

// Splits at every comma and then pairs the parts up. "a,1,b,2" gives two fields; "a,1," gives
// three parts, the last one empty, and is refused as odd. Empty text is valid and gives no fields,
// which lets a group be empty.
bool parseFields(const std::string& text, Fields& out) {
    out.clear();
    if (text.empty())
        return true;
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() % 2 != 0)
        return false;
    std::set<std::string> seen;
    for (size_t i = 0; i < parts.size(); i += 2) {
        const std::string& key = parts[i];
        const std::string& value = parts[i + 1];
        if (key.empty() || value.empty() || key.find_first_of("[]") != std::string::npos ||
            value.find_first_of("[]") != std::string::npos || !seen.insert(key).second)
            return false;
        out.emplace_back(key, value);
    }
    return true;
}

// Groups must follow each other directly, since each pass expects '[' where the last one ended.
// "[a=k,v][b=]" gives a with one field and b with none.
bool parseGroups(const std::string& text, Groups& out) {
    out.clear();
    std::set<std::string> seen;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '[')
            return false;
        const size_t close = text.find(']', at);
        const size_t equals = text.find('=', at);
        // Both searches run to the end of the text, so the '=' found may belong to a later group:
        // in "[a][b=k,v]" it lies at 5, behind the bracket at 2, and the text is refused.
        if (close == std::string::npos || equals == std::string::npos || equals > close)
            return false;
        const std::string name = text.substr(at + 1, equals - at - 1);
        const std::string inner = text.substr(equals + 1, close - equals - 1);
        if (name.empty() || inner.find('[') != std::string::npos || !seen.insert(name).second)
            return false;
        Fields fields;
        if (!parseFields(inner, fields))
            return false;
        out.emplace_back(name, std::move(fields));
        at = close + 1;
    }
    return true;
}

bool parseManagers(const std::string& text, Managers& out) {
    out.clear();
    std::set<std::string> seen;
    size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, 2, "[^") != 0)
            return false;
        // The first "^]" closes the manager, so its groups cannot contain that pair. For
        // "[^m=[a=k,v]^]" the groups parser receives "[a=k,v]".
        const size_t close = text.find("^]", at + 2);
        const size_t equals = text.find('=', at);
        if (close == std::string::npos || equals == std::string::npos || equals > close)
            return false;
        const std::string name = text.substr(at + 2, equals - at - 2);
        if (name.empty() || !seen.insert(name).second)
            return false;
        Groups groups;
        if (!parseGroups(text.substr(equals + 1, close - equals - 1), groups))
            return false;
        out.emplace_back(name, std::move(groups));
        at = close + 2;
    }
    return true;
}

// parseFields refuses empty values, so for parsed fields "" can only mean the key is absent.
// Fields built in code may hold an empty value, which looks the same here.
std::string fieldOf(const Fields& fields, const std::string& key) {
    for (const auto& [k, v] : fields)
        if (k == key)
            return v;
    return {};
}

// The result points into groups and is valid only while that list lives and is not changed.
const Fields* groupOf(const Groups& groups, const std::string& name) {
    for (const auto& [n, fields] : groups)
        if (n == name)
            return &fields;
    return nullptr;
}

const Groups* managerOf(const Managers& managers, const std::string& name) {
    for (const auto& [n, groups] : managers)
        if (n == name)
            return &groups;
    return nullptr;
}

bool allDigits(const std::string& text) {
    // all_of is true for an empty range, hence the separate test. The cast matters because isdigit
    // is undefined for negative char values.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

std::string encodePacket(const Packet& packet, const PacketKey& key) {
    if (packet.name.size() >= static_cast<size_t>(kNameField))
        return {};
    const bool withBody = !packet.body.empty();
    // The extra byte is the body's NUL: a body of "a,1" makes 140 + 3 + 1 = 144 bytes.
    const size_t total = kHeaderSize + (withBody ? packet.body.size() + 1 : 0);
    // The zero fill supplies the NUL and padding after the name and the NUL after the body; the
    // copies below write neither.
    std::string out(total, '\0');
    putInt(out, 0, static_cast<int>(total));
    std::memcpy(&out[4], packet.name.data(), packet.name.size());
    putInt(out, 132, packet.id);
    putInt(out, 136, withBody ? packet.bodyType : kNoBody);
    if (withBody) {
        std::memcpy(&out[kHeaderSize], packet.body.data(), packet.body.size());
        auto* body = reinterpret_cast<unsigned char*>(&out[kHeaderSize]);
        // The length includes the closing NUL, so it is scrambled too. decodePayload relies on
        // this when it looks for the NUL after unscrambling.
        scramblerFor(key).EncryptUp(body, body, total - kHeaderSize);
    }
    return out;
}

// Offsets are four lower than in the whole packet, because the length field is already stripped:
// the id at 132 is read at 128. Once the name is found, out keeps name, id and body type even on
// failure, with an empty body.
bool decodePayload(const unsigned char* payload, size_t length, const PacketKey& key, Packet& out,
                   std::string* why) {
    auto fail = [why](const char* reason) {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (length < static_cast<size_t>(kHeaderSize - 4))
        return fail("payload shorter than a header");
    const auto* nameEnd = static_cast<const unsigned char*>(std::memchr(payload, 0, kNameField));
    if (nameEnd == nullptr)
        return fail("name without NUL");
    out.name.assign(reinterpret_cast<const char*>(payload), static_cast<size_t>(nameEnd - payload));
    out.id = getInt(payload + 128);
    out.bodyType = getInt(payload + 132);
    out.body.clear();
    const size_t bodyLength = length - (kHeaderSize - 4);
    if (out.bodyType == kNoBody)
        return true;
    if (out.bodyType < kManagersBody || out.bodyType > kFieldsBody)
        return fail("unknown body type");
    if (bodyLength == 0)
        return fail("body type without body");
    std::string body(reinterpret_cast<const char*>(payload + kHeaderSize - 4), bodyLength);
    auto* bytes = reinterpret_cast<unsigned char*>(&body[0]);
    scramblerFor(key).DecryptUp(bytes, bytes, bodyLength);
    // The first NUL must also be the last byte, so text with a NUL inside or a second one at the
    // end is refused.
    if (body.back() != '\0' || body.find('\0') != bodyLength - 1)
        return fail("body not a single NUL-terminated text");
    body.pop_back();
    // The parsers accept empty text, so the empty() tests are what refuse a body made of a single
    // NUL. The parsed tree is dropped; callers get the text.
    bool readable = false;
    if (out.bodyType == kFieldsBody) {
        Fields fields;
        readable = parseFields(body, fields) && !fields.empty();
    } else if (out.bodyType == kGroupsBody) {
        Groups groups;
        readable = parseGroups(body, groups) && !groups.empty();
    } else {
        Managers managers;
        readable = parseManagers(body, managers) && !managers.empty();
    }
    if (!readable)
        return fail("body does not parse");
    out.body = std::move(body);
    return true;
}

// Each text breaks a rule of its own parser: the inner group lacks its ']', the group holds a key
// without a value, and the field list has three parts.
std::string unreadableBody(int bodyType) {
    switch (bodyType) {
    case kManagersBody:
        return "[^broken=[group=key^]";
    case kGroupsBody:
        return "[broken=key]";
    default:
        return "key,value,dangling";
    }
}

} // namespace localserver
