// Server bytes through what the link runs on them, on one thread: the receive thread's framing
// of a stream read from a socket and its body unscramble, the logic thread's check (the live and
// the older one) and the main thread's parse by body type. The input is also taken as one
// payload past its length field, for payloads the framing never produces. Oracle: no crash, UB or
// leak; a packet handed on parses the same again on the main thread, its record writes back to
// text that reads back the same, and sent through the game's own builders it arrives the same.

#include "FuzzCheck.h"

#include "Basic/EncryptKeys.h"
#include "CilentComm/SocketClient/CClineConfig.h"
#include "CilentComm/SocketClient/cClientRecv.h"
#include "CilentComm/SocketClient/cPack.h"
#include "CilentComm/SocketClient/ccClientRecv.h"
#include "CilentComm/SocketClient/ccClinet.h"
#include "CilentComm/SocketClient/ccSendLogic.h"
#include "CilentComm/SocketClient/sMap.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace fuzzcheck;

namespace {

// A stream this long fits in the socket buffer, so writing it all before reading never blocks.
constexpr size_t kStreamCap = 64 * 1024;

using Bytes = std::vector<unsigned char>;

// What the main thread got from one packet, with its record's content.
struct Delivered {
    int id = 0;
    int type = 0;
    std::string name;
    Pairs pairs;
    Groups groups;
    Managers managers;
    // The content can be written and read back without ambiguity.
    bool plain = true;
    // The game's own long-header packet for the record, scrambled as it goes on the wire;
    // empty when it cannot be built.
    Bytes resent;
};

// The one link, as the game has it: no connection, but its message list and parse.
CClineConfig& link() {
    static CClineConfig config;
    return config;
}

// Scrambles the body and writes the header, as every long-header send does.
Bytes wireForm(char* buffer, int length, int id, int type, const std::string& name) {
    if (length == 0)
        return {};
    sMap built;
    built.fastSet(-1, buffer, length, true, packet::kHeaderSize, keys::packetKey());
    FUZZ_CHECK(built.autoPack(id, type, name) == 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(built.data());
    return Bytes(bytes, bytes + built.length());
}

void levels(Levels& record, int id, const std::string& name, Delivered& out) {
    out.pairs = pairsOf(record);
    if (record.entries() == nullptr) {
        FUZZ_CHECK(record.getBuffer(BUFFER_TEXT) == nullptr);
        return;
    }
    const std::string once = take(record.getBuffer(BUFFER_TEXT));
    out.plain = plainPairs(out.pairs, ",");
    if (out.plain) {
        Levels again;
        FUZZ_CHECK(again.setBuffer(once.c_str(), BUFFER_TEXT));
        FUZZ_CHECK(pairsOf(again) == out.pairs);
        FUZZ_CHECK(take(again.getBuffer(BUFFER_TEXT)).size() == once.size());
    }
    char* buffer = nullptr;
    const int length = link().getBuffer(id, name, &record, buffer);
    out.resent = wireForm(buffer, length, id, packet::kRecordBody, name);
}

void groups(LevelManage& record, int id, const std::string& name, Delivered& out) {
    out.groups = groupsOf(record);
    int length = 0;
    char* buffer = record.getBuffer(length, 0, BUFFER_TEXT);
    if (buffer == nullptr) {
        FUZZ_CHECK(record.groups().empty());
        return;
    }
    const std::string once = take(buffer);
    FUZZ_CHECK(length == static_cast<int>(once.size()) + 1);
    out.plain = !out.groups.empty() && plainGroups(out.groups, ",[]^");
    if (out.plain) {
        LevelManage again;
        FUZZ_CHECK(again.setBuffer(once.c_str(), true, BUFFER_TEXT));
        FUZZ_CHECK(groupsOf(again) == out.groups);
    }
    buffer = nullptr;
    length = link().getBuffer(id, name, &record, buffer);
    out.resent = wireForm(buffer, length, id, packet::kGroupsBody, name);
}

void managers(sLevelManage& record, int id, const std::string& name, Delivered& out) {
    out.managers = managersOf(record);
    int length = 0;
    char* buffer = record.getBuffer(length, 0);
    if (buffer == nullptr) {
        FUZZ_CHECK(record.managers().empty());
        return;
    }
    const std::string once = take(buffer);
    out.plain = !out.managers.empty() && plainManagers(record);
    if (out.plain) {
        sLevelManage again;
        FUZZ_CHECK(again.setBuffer(once.c_str(), true));
        FUZZ_CHECK(managersOf(again) == out.managers);
    }
    buffer = nullptr;
    length = link().getBuffer(id, name, &record, buffer);
    out.resent = wireForm(buffer, length, id, packet::kManagersBody, name);
}

// Main thread: every packet on the link's message list, parsed as the message handlers do.
std::vector<Delivered> mainThread() {
    std::vector<Delivered> all;
    while (sMap* received = link().getContainer()) {
        std::unique_ptr<sMap> owned(received);
        FUZZ_CHECK(received->length() >= packet::kPayloadHeader);
        Delivered d;
        def* record = link().getPack(received, d.id, d.type, d.name);
        FUZZ_CHECK(d.id == received->messageId());
        FUZZ_CHECK(d.name.size() <= static_cast<size_t>(packet::kNameField));
        // The logic thread let it through, so the same parse finds a record again.
        const bool hasBody = d.type >= packet::kManagersBody && d.type <= packet::kRecordBody;
        FUZZ_CHECK(hasBody == (record != nullptr));
        FUZZ_CHECK(hasBody || d.type == packet::kNoBody);
        switch (d.type) {
        case packet::kRecordBody:
            levels(*static_cast<Levels*>(record), d.id, d.name, d);
            break;
        case packet::kGroupsBody:
            groups(*static_cast<LevelManage*>(record), d.id, d.name, d);
            break;
        case packet::kManagersBody:
            managers(*static_cast<sLevelManage*>(record), d.id, d.name, d);
            break;
        default: {
            char* buffer = nullptr;
            const int length = link().getBuffer(d.id, packet::kNoBody, d.name, buffer);
            d.resent = wireForm(buffer, length, d.id, packet::kNoBody, d.name);
            break;
        }
        }
        FUZZ_CHECK(link().del(record, d.type) == (hasBody ? 1 : 0));
        all.push_back(std::move(d));
    }
    return all;
}

// Logic threads: the older check on a copy, then the live one, which hands on to the link.
std::vector<Delivered> logicThread(ccSendLogic& queue) {
    ccClientRecv logic(&queue, &link());
    cClientRecv older(nullptr);
    while (sMap* received = queue.getBuffer()) {
        auto* copy = new char[static_cast<size_t>(received->length())];
        std::memcpy(copy, received->data(), static_cast<size_t>(received->length()));
        sMap twin;
        twin.fastSet(received->socket(), copy, received->length(), false, -1, keys::packetKey());
        FUZZ_CHECK(older.Logic(&twin) == 1);
        if (logic.Logic(received) != 0)
            delete received;
    }
    return mainThread();
}

// The receive thread's reads of one stream, up to the first break; the packets it read.
std::vector<Delivered> receive(const unsigned char* data, size_t size) {
    size = std::min(size, kStreamCap);
    int ends[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::write(ends[0], data + sent, size - sent);
        FUZZ_CHECK(n > 0);
        sent += static_cast<size_t>(n);
    }
    ::shutdown(ends[0], SHUT_WR);

    ccSendLogic queue;
    std::condition_variable_any consumer;
    queue.setCondition(&consumer);
    size_t reads = 0;
    {
        ccClinet connection(&queue, &link());
        char* buffer = nullptr;
        int length = 0;
        while (connection.SetMemcry(ends[1], buffer, length)) {
            FUZZ_CHECK(buffer == nullptr);
            ++reads;
            // Every frame takes its length field and at least one byte more off the stream.
            FUZZ_CHECK(reads * 5 <= size);
        }
    }
    ::close(ends[0]);
    ::close(ends[1]);
    FUZZ_CHECK(queue.size() == reads);
    std::vector<Delivered> delivered = logicThread(queue);
    queue.setCondition(nullptr);
    return delivered;
}

// One payload as the receive thread would have made it: body unscrambled from 136.
std::vector<Delivered> payload(const unsigned char* data, size_t size) {
    ccSendLogic queue;
    std::condition_variable_any consumer;
    queue.setCondition(&consumer);
    auto* bytes = new char[size];
    std::memcpy(bytes, data, size);
    auto received = std::make_unique<sMap>();
    received->fastSet(-1, bytes, static_cast<int>(size), false, packet::kPayloadHeader,
                      keys::packetKey());
    queue.insert(received.release());
    std::vector<Delivered> delivered = logicThread(queue);
    queue.setCondition(nullptr);
    // Too short for a header: dropped, never handed on.
    if (size < static_cast<size_t>(packet::kPayloadHeader))
        FUZZ_CHECK(delivered.empty());
    return delivered;
}

bool sameContent(const Delivered& a, const Delivered& b) {
    return a.pairs == b.pairs && a.groups == b.groups && a.managers == b.managers;
}

// Each packet handed on, sent again through the builders, arrives again as one packet with the
// same header and, when its content is plain, the same content.
void resend(const std::vector<Delivered>& delivered) {
    for (const Delivered& d : delivered) {
        if (d.resent.empty()) {
            // Only an over-long name or a record without text stops the builders.
            FUZZ_CHECK(d.name.size() > static_cast<size_t>(packet::kMaxName) || d.type != 0);
            continue;
        }
        if (d.resent.size() > kStreamCap)
            continue;
        const std::vector<Delivered> again = receive(d.resent.data(), d.resent.size());
        // Content the writer cannot put down plainly may not read back at all.
        FUZZ_CHECK(again.size() == 1 || (!d.plain && again.empty()));
        if (again.empty())
            continue;
        FUZZ_CHECK(again[0].id == d.id && again[0].type == d.type && again[0].name == d.name);
        if (d.plain)
            FUZZ_CHECK(sameContent(again[0], d));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resend(receive(data, size));
    if (size >= 4)
        resend(payload(data + 4, size - 4));
    return 0;
}
