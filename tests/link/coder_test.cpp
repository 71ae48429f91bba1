// The packet coder: byte-exact headers and bodies, the name limit, and what a received payload
// turns into.

#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CilentComm/SocketClient/cPack.h"
#include "CilentComm/SocketClient/sMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The scrambler written out from its definition, independent of the game's implementation.
Bytes scrambleByFormula(const std::string& text, tool::EncryptData key) {
    // The appended NUL is scrambled along with the text, so the result is one byte longer than the
    // input: "mode,2" gives 7 bytes. State starts from the seed on each call, so no call depends
    // on an earlier one.
    Bytes out;
    uint32_t state = static_cast<uint32_t>(key.seed);
    for (char c : text + std::string(1, '\0')) {
        const auto mask = static_cast<unsigned char>(state ^ (state >> 4));
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ mask);
        out.push_back(b);
        // The next state comes from the scrambled byte, not the plain one, so a reader can rebuild
        // the same sequence from the bytes it receives. One wrong byte therefore also upsets the
        // bytes after it.
        state = b + static_cast<uint32_t>(key.key) + static_cast<uint32_t>(key.key);
    }
    return out;
}

// Shifting an unsigned copy puts the low byte first whatever the host's byte order, and keeps
// negative values well defined: 140 gives 8c 00 00 00 and -1 gives four ff bytes.
Bytes le(int v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
            static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
}

// The layout is 4 bytes of total length, 128 of zero-padded name, 4 of id and 4 of type, 140 in
// all. The name must not exceed 128 bytes, because the copy into the field has no check of its
// own.
Bytes expectedHeader(int total, const std::string& name, int id, int type) {
    Bytes out = le(total);
    Bytes field(128, 0);
    std::memcpy(field.data(), name.data(), name.size());
    out.insert(out.end(), field.begin(), field.end());
    for (int v : {id, type}) {
        const Bytes b = le(v);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// Builds a packet the way every long-header send does: builder, scramble from 140, header.
Bytes sendForm(CClineConfig& link, int id, const std::string& name, Levels* record) {
    char* buffer = nullptr;
    // The record pointer picks the overload: with a record the builder appends its text, and
    // without one it writes a bare header of type 0.
    const int length =
        record ? link.getBuffer(id, name, record, buffer) : link.getBuffer(id, 0, name, buffer);
    if (length == 0)
        return {};
    sMap packet;
    // Offset 140 keeps the header out of the scrambling, so the peer can read length, name, id and
    // type before it touches the body. The buffer is handed to the packet here and not freed by
    // this function, whereas tests that call getBuffer directly use delete[] themselves.
    packet.fastSet(-1, buffer, length, true, 140, keys::packetKey());
    EXPECT_EQ(packet.autoPack(id, record ? 3 : 0, name), 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(packet.data());
    // The bytes are copied out because the packet is local and ends with this function.
    return Bytes(bytes, bytes + packet.length());
}

TEST(PacketCoder, HeaderOnlyKeepAliveIsExactly140Bytes) {
    CClineConfig link;
    // "NULL" is an ordinary four-character name here, not a null pointer.
    const Bytes built = sendForm(link, MSG_HEARTBEAT_PING, "NULL", nullptr);
    EXPECT_EQ(built, expectedHeader(140, "NULL", MSG_HEARTBEAT_PING, 0));
    EXPECT_EQ(sendForm(link, MSG_HEARTBEAT_PING, "NULL", nullptr), built)
        << "built twice, same bytes";
}

TEST(PacketCoder, LevelsBodyIsRecordTextScrambled) {
    CClineConfig link;
    Levels record;
    record.insert("mode", 2);
    const Bytes built = sendForm(link, MSG_LOGIN, "abc", &record);
    // 140 header bytes, 6 for "mode,2" and 1 for the NUL. This has to be an ASSERT, since the copy
    // further down reads 143 bytes starting at offset 4.
    ASSERT_EQ(built.size(), 147u);
    Bytes want = expectedHeader(147, "abc", MSG_LOGIN, 3);
    const Bytes body = scrambleByFormula("mode,2", keys::kPacketKeyDefault);
    want.insert(want.end(), body.begin(), body.end());
    EXPECT_EQ(built, want);
    EXPECT_EQ(sendForm(link, MSG_LOGIN, "abc", &record), built)
        << "fresh scrambler state per packet";

    // Read back as the receive side does: payload from byte 4, body unscrambled from 136.
    char* payload = new char[143];
    // Dropping the 4-byte length moves every offset down by four: 147 becomes 143 bytes, and the
    // body starts at 136 instead of 140.
    std::memcpy(payload, built.data() + 4, 143);
    sMap received;
    received.fastSet(7, payload, 143, false, 136, keys::packetKey());
    int id = 0, type = 0;
    std::string name;
    std::unique_ptr<def> parsed(received.autounPack(id, type, name));
    EXPECT_EQ(id, MSG_LOGIN);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(name, "abc");
    // The parser returns the base type, so the cast also checks that type 3 really produced a
    // Levels.
    auto* levels = dynamic_cast<Levels*>(parsed.get());
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getIntValue("mode"), 2);
}

TEST(PacketCoder, NameLimitAndRecordsWithoutText) {
    CClineConfig link;
    // 127 characters plus a NUL exactly fill the 128-byte name field, so 128 is the first length
    // the builders refuse.
    const std::string longest(127, 'n');
    EXPECT_EQ(sendForm(link, 5, longest, nullptr).size(), 140u);
    EXPECT_EQ(sendForm(link, 5, "", nullptr).size(), 140u);
    for (size_t tooLong : {128u, 200u}) {
        // A non-null junk value, never dereferenced, shows that a refused build sets the output
        // pointer to null instead of leaving it as it was.
        char* buffer = reinterpret_cast<char*>(0x1);
        EXPECT_EQ(link.getBuffer(5, 0, std::string(tooLong, 'n'), buffer), 0);
        EXPECT_EQ(buffer, nullptr);
        char header[140];
        std::memset(header, 0x5a, sizeof(header));
        EXPECT_EQ(link.autoPack(std::string(tooLong, 'n'), header, 5, 0, 140), 0);
        EXPECT_EQ(header[0], 0x5a) << "nothing written";
    }
    EXPECT_EQ(link.autoPack("x", nullptr, 5, 0, 140), 0);

    // The two empty records differ: one that never held an entry builds nothing and returns 0,
    // while one whose last entry was deleted still has an empty text, sent as 140 header bytes
    // plus a NUL.
    Levels never;
    char* buffer = nullptr;
    EXPECT_EQ(link.getBuffer(5, "x", &never, buffer), 0) << "a record that never had an entry";
    Levels emptied;
    emptied.insert("k", "v");
    emptied.delnode("k");
    EXPECT_EQ(link.getBuffer(5, "x", &emptied, buffer), 141) << "an emptied record: lone NUL";
    delete[] buffer;
}

TEST(PacketCoder, BuilderLengthsAndShortHeader) {
    CClineConfig link;
    Levels record;
    record.insert("a", "1");
    LevelManage groups;
    auto* group = new Levels;
    group->insert("b", "2");
    groups.insert("g", group);
    sLevelManage managers;
    auto* inner = new LevelManage;
    auto* g2 = new Levels;
    g2->insert("c", "3");
    inner->insert("h", g2);
    managers.insert("m", inner);

    // typeAt is where the type field starts: 136 in the long header (4 + 128 + 4), 8 in the short
    // one, which has no name (4 + 4). In both the id sits in the four bytes just before it.
    struct Row {
        const char* name;
        std::function<int(char*&)> build;
        int length;
        int typeAt;
        int type;
    };
    // Each length is header, text and NUL. "a,1" gives 140 + 3 + 1 = 144 long and 12 + 3 + 1 = 16
    // short; "[g=b,2]" is 7 characters and "[^m=[h=c,3]^]" is 13. Types 3, 2 and 1 stand for
    // Levels, LevelManage and sLevelManage, and 0 for no body.
    const std::vector<Row> rows = {
        {"long header only", [&](char*& b) { return link.getBuffer(7, 0, "n", b); }, 140, 136, 0},
        {"short header only", [&](char*& b) { return link.getBuffer(7, 0, b); }, 12, 8, 0},
        {"long text", [&](char*& b) { return link.getLevelBuffer(7, 3, "n", "a,1", b); }, 144, 136,
         3},
        {"short text", [&](char*& b) { return link.getLevelBuffer(7, 3, "a,1", b); }, 16, 8, 3},
        {"long Levels", [&](char*& b) { return link.getBuffer(7, "n", &record, b); }, 144, 136, 3},
        {"long LevelManage", [&](char*& b) { return link.getBuffer(7, "n", &groups, b); }, 141 + 7,
         136, 2},
        {"long sLevelManage", [&](char*& b) { return link.getBuffer(7, "n", &managers, b); },
         141 + 13, 136, 1},
        {"short Levels", [&](char*& b) { return link.getBuffer(7, &record, b); }, 16, 8, 3},
        {"short LevelManage", [&](char*& b) { return link.getBuffer(7, &groups, b); }, 13 + 7, 8,
         2},
    };
    for (const Row& row : rows) {
        char* buffer = nullptr;
        EXPECT_EQ(row.build(buffer), row.length) << row.name;
        ASSERT_NE(buffer, nullptr) << row.name;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
        EXPECT_EQ(packet::getInt(bytes), row.length) << row.name;
        EXPECT_EQ(packet::getInt(bytes + row.typeAt - 4), 7) << row.name;
        EXPECT_EQ(packet::getInt(bytes + row.typeAt), row.type) << row.name;
        // In rows with a body this is the text's terminator; in the header-only rows it is the
        // high byte of type 0, which is zero as well.
        EXPECT_EQ(buffer[row.length - 1], '\0') << row.name;
        delete[] buffer;
    }
}

// A payload as the receive thread hands it on: name field, id, type, then the plain body.
std::vector<char> payload(const std::string& name, int id, int type, const std::string& body,
                          bool nul = true) {
    std::vector<char> out(136, 0);
    // The cap lets a 128-character name fill the whole field with no NUL and cuts anything longer
    // before it could run into the id.
    std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 128));
    packet::putInt(reinterpret_cast<unsigned char*>(out.data()) + 128, id);
    packet::putInt(reinterpret_cast<unsigned char*>(out.data()) + 132, type);
    out.insert(out.end(), body.begin(), body.end());
    // An empty body gets no NUL, so a header-only payload stays at exactly 136 bytes. The lone-NUL
    // case passes the NUL as its body with nul set to false, which makes 137.
    if (nul && !body.empty())
        out.push_back('\0');
    return out;
}

TEST(PacketCoder, ReceivedPayloads) {
    cPack coder;
    // record says whether a parsed record is expected. The id, type and name are checked in every
    // case, because they must be filled in even when the body is rejected.
    struct Case {
        const char* name;
        std::vector<char> bytes;
        bool record;
        int id;
        int type;
    };
    // Type 0 ignores bytes after the header. For type 3 a key without a value or a repeated key
    // rejects the whole body, but a missing NUL does not, so the given length has to bound the
    // parse.
    const std::vector<Case> cases = {
        {"header only", payload("acc", 1001, 0, ""), false, 1001, 0},
        {"header only, bytes after", payload("acc", 1001, 0, "junk"), false, 1001, 0},
        {"type 3 without body bytes", payload("acc", 1002, 3, ""), false, 1002, 3},
        {"type 3 lone NUL is an empty record", payload("acc", 1003, 3, std::string(1, '\0'), false),
         true, 1003, 3},
        {"type 3", payload("acc", 1004, 3, "a,1,b,2"), true, 1004, 3},
        {"type 3 odd fields", payload("acc", 1005, 3, "a,1,b"), false, 1005, 3},
        {"type 3 repeated key", payload("acc", 1006, 3, "a,1,a,2"), false, 1006, 3},
        {"type 3 body without NUL", payload("acc", 1007, 3, "a,1", false), true, 1007, 3},
        {"type 2", payload("acc", 1008, 2, "[g=a,1][h=b,2]"), true, 1008, 2},
        {"type 2 broken", payload("acc", 1009, 2, "[g=a,1"), false, 1009, 2},
        {"type 1", payload("acc", 1010, 1, "[^m=[g=a,1]^]"), true, 1010, 1},
        {"type 7", payload("acc", 1011, 7, "a,1"), false, 1011, 7},
        {"type -1", payload("acc", 1012, -1, "a,1"), false, 1012, -1},
    };
    for (const Case& c : cases) {
        int id = 0, type = 0;
        std::string name;
        std::unique_ptr<def> record(coder.autoUnPack(
            c.bytes.data(), static_cast<int>(c.bytes.size()), id, type, name, false));
        EXPECT_EQ(record != nullptr, c.record) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(name, "acc") << c.name;
    }

    // Too short to be a packet: nothing read, outputs untouched.
    const std::vector<char> shortOne = payload("acc", 1, 0, "");
    // Values no successful read would leave here, so any write by the refused call shows up. 135
    // is one byte short of the 136-byte header.
    int id = -5, type = -6;
    std::string name = "before";
    EXPECT_EQ(coder.autoUnPack(shortOne.data(), 135, id, type, name, false), nullptr);
    EXPECT_EQ(id, -5);
    EXPECT_EQ(type, -6);
    EXPECT_EQ(name, "before");

    // A name field without a NUL is all 128 bytes.
    std::vector<char> full = payload(std::string(128, 'z'), 9, 0, "");
    // The id follows the name field directly, so the read has to stop at the field width; looking
    // for a NUL would run on into the id bytes.
    EXPECT_EQ(coder.autoUnPack(full.data(), 136, id, type, name, false), nullptr);
    EXPECT_EQ(name, std::string(128, 'z'));

    // With the decipher flag the coder unscrambles the body itself.
    std::vector<char> scrambled = payload("acc", 3, 3, "k,v");
    NKTToolsEncrypt scrambler;
    const tool::EncryptData key = keys::packetKey();
    scrambler.SetNewEncryptKey(key.seed, key.key, 0);
    auto* body = reinterpret_cast<unsigned char*>(scrambled.data()) + 136;
    // Scrambles in place from the body start, 4 bytes for "k,v" and its NUL. The header before
    // offset 136 stays plain, as autoUnPack reads it without unscrambling.
    scrambler.EncryptUp(body, body, scrambled.size() - 136);
    std::unique_ptr<def> deciphered(coder.autoUnPack(
        scrambled.data(), static_cast<int>(scrambled.size()), id, type, name, true));
    auto* levels = dynamic_cast<Levels*>(deciphered.get());
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getStrValue("k"), "v");
}

TEST(PacketCoder, DelAndGetPack) {
    CClineConfig link;
    // The second argument has to name the object's real class, using the same numbers as the
    // packet type: 3, 2 and 1.
    EXPECT_EQ(link.del(new Levels, 3), 1);
    EXPECT_EQ(link.del(new LevelManage, 2), 1);
    EXPECT_EQ(link.del(new sLevelManage, 1), 1);
    // This record lives on the stack, so types 0 and 4 must return 0 without deleting it; a delete
    // here would be undefined behaviour.
    Levels kept;
    EXPECT_EQ(link.del(&kept, 0), 0);
    EXPECT_EQ(link.del(&kept, 4), 0);
    EXPECT_EQ(link.getPack(nullptr), nullptr);
}

} // namespace
