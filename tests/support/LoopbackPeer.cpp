/*
 * Plays the far end of the game's socket link: it listens on a loopback port, keeps one accepted
 * client at a time, and reads or writes packets whole, in pieces or cut off. A packet has a
 * 140-byte head, made of total length, 128-byte name, id and type, followed by an optional
 * scrambled body. receive() and build() are the two sides of that layout and must change together.
 * A timed read turns its timeout into one deadline that spans all its partial reads.
 */
#include "support/LoopbackPeer.h"

#include "Basic/EncryptKeys.h"
#include "Basic/NKTToolsEncrypt.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hktest {

namespace {

// Lowest byte first, whatever the host's order: 300 becomes 2C 01 00 00. The unsigned copy keeps
// the shifts well defined for negative values.
void putInt(unsigned char* at, int value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

int getInt(const unsigned char* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int>(v);
}

int remainingMs(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    // Never negative, because poll() takes a negative timeout as no limit.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

bool waitReadable(int fd, std::chrono::steady_clock::time_point end) {
    pollfd p{fd, POLLIN, 0};
    while (true) {
        // The time left is worked out anew on each pass, so a signal does not lengthen the wait. A
        // closed connection also counts as readable; the recv() that follows tells the difference.
        const int rc = ::poll(&p, 1, remainingMs(end));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

LoopbackPeer::LoopbackPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free one, and getsockname() reads it back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 512);
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

LoopbackPeer::~LoopbackPeer() {
    closeClient();
    if (listener_ >= 0)
        ::close(listener_);
}

// Binds a port to learn a free number, then closes it without ever listening, so a connect there
// is refused unless another socket takes the port meanwhile.
int LoopbackPeer::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool LoopbackPeer::accept(std::chrono::milliseconds timeout) {
    if (!waitReadable(listener_, std::chrono::steady_clock::now() + timeout))
        return false;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    // The former client is dropped only once a new one is in hand; a timeout leaves it connected.
    closeClient();
    client_ = fd;
    // Turns off Nagle's algorithm, so small pieces go out at once and are not gathered into larger
    // segments.
    const int one = 1;
    ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return true;
}

int LoopbackPeer::dropWaiting() {
    int dropped = 0;
    while (true) {
        pollfd p{listener_, POLLIN, 0};
        // The zero timeout takes only connections already waiting. The accepted client is not
        // touched.
        if (::poll(&p, 1, 0) != 1)
            return dropped;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return dropped;
        ::close(fd);
        ++dropped;
    }
}

void LoopbackPeer::closeClient(bool reset) {
    if (client_ < 0)
        return;
    if (reset) {
        // Lingering for zero seconds makes close() send a reset, where a plain close ends the
        // stream in order.
        linger hard{1, 0};
        ::setsockopt(client_, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    }
    ::close(client_);
    client_ = -1;
}

void LoopbackPeer::halfClose() {
    // The other side reads the end of the stream but can still send, and this side can still
    // receive.
    if (client_ >= 0)
        ::shutdown(client_, SHUT_WR);
}

void LoopbackPeer::shrinkReceiveBuffer() {
    // The kernel raises this to its own minimum. With so little room, a sender whose data is not
    // read soon has to stop.
    const int smallest = 1;
    if (client_ >= 0)
        ::setsockopt(client_, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof(smallest));
}

bool LoopbackPeer::readExactly(unsigned char* to, size_t count,
                               std::chrono::steady_clock::time_point end) {
    size_t got = 0;
    while (got < count) {
        if (!waitReadable(client_, end))
            return false;
        const ssize_t n = ::recv(client_, to + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // An end of stream before count bytes is a failure, even when some have arrived.
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool LoopbackPeer::receive(PeerPacket& out, std::chrono::milliseconds timeout) {
    if (client_ < 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    unsigned char head[4];
    if (!readExactly(head, 4, end))
        return false;
    const int total = getInt(head);
    // The length counts its own four bytes, so a packet without a body is exactly 140. The upper
    // bound of 1 MiB keeps a garbled length from asking for a huge buffer.
    if (total < 140 || total > (1 << 20))
        return false;
    out = PeerPacket{};
    out.raw.assign(head, head + 4);
    out.raw.resize(static_cast<size_t>(total));
    if (!readExactly(out.raw.data() + 4, static_cast<size_t>(total) - 4, end))
        return false;
    out.total = total;
    const char* name = reinterpret_cast<const char*>(out.raw.data() + 4);
    // A name that fills all 128 bytes has no terminator, hence the bounded length.
    out.name.assign(name, strnlen(name, 128));
    out.id = getInt(out.raw.data() + 132);
    out.type = getInt(out.raw.data() + 136);
    if (total > 140) {
        // Unscrambled in a copy, so raw keeps the bytes as they came over the wire.
        std::vector<unsigned char> body(out.raw.begin() + 140, out.raw.end());
        const tool::EncryptData key = keys::packetKey();
        NKTToolsEncrypt scrambler;
        // Keyed afresh for each packet, just as build() does, so a body can be read without those
        // before it.
        scrambler.SetNewEncryptKey(key.seed, key.key, 0);
        scrambler.DecryptUp(body.data(), body.data(), body.size());
        const char* text = reinterpret_cast<const char*>(body.data());
        out.body.assign(text, strnlen(text, body.size()));
        out.hasBody = true;
    }
    return true;
}

bool LoopbackPeer::waitClosed(std::chrono::milliseconds timeout) {
    std::vector<unsigned char> discarded;
    return readUntilClosed(discarded, timeout);
}

bool LoopbackPeer::receiveRaw(std::vector<unsigned char>& out, size_t count,
                              std::chrono::milliseconds timeout) {
    if (client_ < 0)
        return false;
    // The size is set before reading, so after a failure the length of out does not tell how much
    // arrived.
    out.resize(count);
    return readExactly(out.data(), count, std::chrono::steady_clock::now() + timeout);
}

bool LoopbackPeer::readUntilClosed(std::vector<unsigned char>& out,
                                   std::chrono::milliseconds timeout) {
    if (client_ < 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    unsigned char chunk[4096];
    while (true) {
        if (!waitReadable(client_, end))
            return false;
        const ssize_t n = ::recv(client_, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A reset or other error counts as closed too. Only running out of time answers false, and
        // bytes read until then stay in out.
        if (n <= 0)
            return true;
        out.insert(out.end(), chunk, chunk + n);
    }
}

std::vector<unsigned char> LoopbackPeer::build(int id, int type, const std::string& name,
                                               const std::string& text, bool withBody) {
    // The body carries a closing zero: "abc" makes 144 bytes, and an empty text with a body 141.
    // Without a body the text is ignored and the total is 140.
    const size_t total = 140 + (withBody ? text.size() + 1 : 0);
    std::vector<unsigned char> bytes(total, 0);
    putInt(bytes.data(), static_cast<int>(total));
    // A longer name is cut at 128 bytes; a shorter one is padded by the zeros already there.
    std::memcpy(bytes.data() + 4, name.data(), std::min<size_t>(name.size(), 128));
    putInt(bytes.data() + 132, id);
    putInt(bytes.data() + 136, type);
    if (withBody) {
        std::memcpy(bytes.data() + 140, text.data(), text.size());
        const tool::EncryptData key = keys::packetKey();
        NKTToolsEncrypt scrambler;
        scrambler.SetNewEncryptKey(key.seed, key.key, 0);
        // Covers the closing zero as well, while the head stays readable.
        scrambler.EncryptUp(bytes.data() + 140, bytes.data() + 140, total - 140);
    }
    return bytes;
}

// Takes any total unchecked, so it can also make lengths that receive() refuses.
std::vector<unsigned char> LoopbackPeer::lengthField(int total) {
    std::vector<unsigned char> bytes(4);
    putInt(bytes.data(), total);
    return bytes;
}

bool LoopbackPeer::sendBytes(const std::vector<unsigned char>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the other side has closed would raise
        // SIGPIPE and end the test program. A short write continues from where it stopped.
        const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool LoopbackPeer::sendInPieces(const std::vector<unsigned char>& bytes,
                                const std::vector<size_t>& cuts, int readerFd) {
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    // Cuts are offsets from the start: 10 bytes with cuts 4 and 7 go out as 4, 3 and 3. A cut that
    // does not move forward or lies past the end is skipped.
    ends.push_back(bytes.size());
    for (size_t to : ends) {
        if (to <= from || to > bytes.size())
            continue;
        if (!sendBytes(std::vector<unsigned char>(bytes.begin() + static_cast<long>(from),
                                                  bytes.begin() + static_cast<long>(to))))
            return false;
        // Arrived and taken: the reader's socket holds nothing unread.
        const bool taken = waitUntil([&] {
            int unread = 0;
            int queued = 0;
            ::ioctl(client_, TIOCOUTQ, &queued);
            // Both tests are needed: bytes still under way also leave the reader with nothing
            // unread, so the send queue must be empty first. readerFd has to be the other end of
            // this connection, open in this process.
            return queued == 0 && ::ioctl(readerFd, FIONREAD, &unread) == 0 && unread == 0;
        });
        if (!taken)
            return false;
        from = to;
    }
    return true;
}

// count must not exceed the size of bytes. The client is closed even when the send fails.
bool LoopbackPeer::sendPartThenClose(const std::vector<unsigned char>& bytes, size_t count) {
    const bool ok = sendBytes(
        std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(count)));
    closeClient();
    return ok;
}

} // namespace hktest
