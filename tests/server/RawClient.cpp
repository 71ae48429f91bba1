/*
 * Exchanges packets with a server over a loopback TCP socket. Outgoing, send has bytes build and
 * scramble a packet, and sendRaw pushes it out; incoming, receive reads a four-byte length, then
 * the rest, and hands that to coder_ for decoding. receiveId and pingBarrier loop over receive,
 * and readExactly does the timed waiting. fd_ is -1 while there is no connection, so connect must
 * succeed before packets can flow.
 */
#include "RawClient.h"
#include "CilentComm/SocketClient/MessageIds.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servertest {

namespace {
// Covers one readExactly call, not a whole packet: receive starts it anew for the payload, and
// receiveId for each packet it skips.
constexpr int kDeadlineMs = 10000;
}

// The accessors cast the record to the type they need, so a body of another shape gives an empty
// string just as a missing name does.
std::string Answer::value(const std::string& manager, const std::string& group,
                          const std::string& key) const {
    const sLevelManage* all = managers();
    const LevelManage* m = all != nullptr ? all->getLevels(manager) : nullptr;
    const Levels* g = m != nullptr ? m->getLevels(group) : nullptr;
    return g != nullptr ? g->getStrValue(key) : "";
}

std::string Answer::value(const std::string& group, const std::string& key) const {
    const LevelManage* m = groups();
    const Levels* g = m != nullptr ? m->getLevels(group) : nullptr;
    return g != nullptr ? g->getStrValue(key) : "";
}

std::string Answer::value(const std::string& key) const {
    const Levels* f = fields();
    return f != nullptr ? f->getStrValue(key) : "";
}

RawClient::~RawClient() {
    close();
}

bool RawClient::connect(int port) {
    // Without this, connecting again would leak the previous descriptor.
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close();
        return false;
    }
    return true;
}

void RawClient::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Lets close run twice, as when the destructor follows an explicit close, without closing a
    // number the system has since given out again.
    fd_ = -1;
}

std::vector<unsigned char> RawClient::bytes(int id, const std::string& name,
                                            const std::string& text, int bodyType) {
    cPack coder;
    char* buffer = nullptr;
    int length = text.empty() ? packet::headerOnly(coder, id, 0, name, buffer)
                              : packet::withText(coder, id, bodyType, name, text, buffer);
    std::vector<unsigned char> out;
    if (length > 0) {
        auto* raw = reinterpret_cast<unsigned char*>(buffer);
        // Only the bytes after the header are scrambled, in place, and this must happen before the
        // copy into out.
        if (length > packet::kHeaderSize)
            coder.EncryptUp(raw + packet::kHeaderSize, raw + packet::kHeaderSize,
                            static_cast<unsigned long>(length - packet::kHeaderSize));
        out.assign(raw, raw + length);
    }
    delete[] buffer;
    return out;
}

bool RawClient::send(int id, const std::string& name, const std::string& text, int bodyType) {
    return sendRaw(bytes(id, name, text, bodyType));
}

bool RawClient::sendRaw(const std::vector<unsigned char>& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a signal that would end the process.
        const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return !data.empty();
}

bool RawClient::readExactly(unsigned char* into, size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    size_t got = 0;
    while (got < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd_, POLLIN, 0};
        // The check on left comes first because poll takes a negative timeout as waiting forever.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        const ssize_t n = ::recv(fd_, into + got, count - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool RawClient::receive(Answer& out) {
    if (fd_ < 0)
        return false;
    unsigned char length[4];
    if (!readExactly(length, 4))
        return false;
    const int total = packet::getInt(length);
    if (total < packet::kHeaderSize || total > packet::kMaxTotalLength)
        return false;
    // The length counts its own four bytes, so a total of 100 leaves 96 to read. The range check
    // above runs first, so a broken length never sizes this buffer.
    std::vector<char> payload(static_cast<size_t>(total - 4));
    if (!readExactly(reinterpret_cast<unsigned char*>(payload.data()), payload.size()))
        return false;
    // Clears what a reused Answer still holds from the packet before.
    out = Answer{};
    out.record.reset(coder_.autoUnPack(payload.data(), static_cast<int>(payload.size()), out.id,
                                       out.bodyType, out.name, true));
    return true;
}

bool RawClient::receiveId(int id, Answer& out) {
    while (receive(out))
        if (out.id == id)
            return true;
    return false;
}

// Discards input until a read fails, which may mean the end of the stream or just the deadline.
// The probe tells them apart: 0 or a reset means closed, while an open idle connection fails with
// another error.
bool RawClient::closedByServer() {
    unsigned char byte;
    while (readExactly(&byte, 1)) {
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    char probe;
    const ssize_t n = ::recv(fd_, &probe, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Packets ahead of the ping's answer are consumed; their ids are appended to before, which may be
// null and is not cleared first.
bool RawClient::pingBarrier(std::vector<int>* before) {
    if (!send(MSG_PING, account))
        return false;
    Answer a;
    while (receive(a)) {
        if (a.id == MSG_PING_ANSWER)
            return true;
        if (before != nullptr)
            before->push_back(a.id);
    }
    return false;
}

} // namespace servertest
