#pragma once
// A game server for tests: a TCP peer on 127.0.0.1 (ephemeral port) that speaks the packet
// format and can misbehave on command (close mid-packet, send a bad length or a body that does
// not parse, stall). It is driven from the test's own thread; every wait has a deadline.

#include <chrono>
#include <string>
#include <vector>

namespace hktest {

using namespace std::chrono_literals;

// One packet as the peer sees it: header fields and the unscrambled body text (without its NUL).
struct PeerPacket {
    int total = 0;
    std::string name;
    int id = 0;
    int type = 0;
    std::string body;
    bool hasBody = false;
    std::vector<unsigned char> raw; // the bytes as they travelled
};

class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }
    // A port on 127.0.0.1 that nothing listens on.
    static int closedPort();

    // Waits for the next client. True when one was accepted (it replaces the current one).
    bool accept(std::chrono::milliseconds timeout = 20s);
    // Accepts and closes every client already waiting; returns how many.
    int dropWaiting();
    bool connected() const { return client_ >= 0; }

    // A whole packet from the client; false on timeout, end of stream or a broken frame.
    bool receive(PeerPacket& out, std::chrono::milliseconds timeout = 20s);
    // True once the client has closed its side (every byte still coming is discarded).
    bool waitClosed(std::chrono::milliseconds timeout = 20s);
    // Exactly count bytes from the client, as they come; false on timeout or end of stream.
    bool receiveRaw(std::vector<unsigned char>& out, size_t count,
                    std::chrono::milliseconds timeout = 20s);
    // Every byte until the client closes its side; false on timeout.
    bool readUntilClosed(std::vector<unsigned char>& out, std::chrono::milliseconds timeout = 20s);

    // The wire bytes of a packet: long header, then (withBody) text and a NUL, scrambled.
    static std::vector<unsigned char> build(int id, int type, const std::string& name,
                                            const std::string& text, bool withBody = true);
    static std::vector<unsigned char> header(int id, const std::string& name) {
        return build(id, 0, name, "", false);
    }
    static std::vector<unsigned char> lengthField(int total);

    bool sendBytes(const std::vector<unsigned char>& bytes);
    bool sendPacket(int id, int type, const std::string& name, const std::string& text) {
        return sendBytes(build(id, type, name, text));
    }
    // Sends bytes in pieces cut at the given offsets; after each piece, waits until the
    // client descriptor readerFd has no unread bytes, so each piece is a read of its own.
    bool sendInPieces(const std::vector<unsigned char>& bytes, const std::vector<size_t>& cuts,
                      int readerFd);
    // Sends the first count bytes of bytes, then closes the client.
    bool sendPartThenClose(const std::vector<unsigned char>& bytes, size_t count);
    // Closes the client connection (graceful, or with a reset).
    void closeClient(bool reset = false);
    // Ends the peer's sending side only: the client reads end of stream, the connection stays.
    void halfClose();
    // Stops reading: the client's writes pile up in the kernel until they block.
    void shrinkReceiveBuffer();

private:
    bool readExactly(unsigned char* to, size_t count, std::chrono::steady_clock::time_point end);

    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

// Waits until pred is true or the timeout passed, yielding between checks; the answer is
// pred's last value. For state that has no notification of its own.
template <class Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds timeout = 20s);

} // namespace hktest

#include <thread>

template <class Pred>
bool hktest::waitUntil(Pred pred, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return pred();
        std::this_thread::yield();
    }
    return true;
}
