/*
 * Takes one socket from setup to shutdown: an Init call builds a fresh NKTSocket, Run loops on the
 * receive thread, and Close or shutDown ends it from outside. Each pass of Run lets SetMemcry read
 * and passes a returned buffer to LogicHandle, while receivePacket and receiveExactly do the
 * framed reading. The threads share the atomic closing_, tested at the top of each pass, and
 * socketLock_, held while socket_ is replaced or shut down. Setting closing_ does not wake a
 * blocked read; the shut-down does.
 */
#include "CilentComm/SocketClient/Clinet_Connect.h"

#include "Basic/EncryptKeys.h"
#include "CilentComm/SocketClient/NKTSocket.h"
#include "CilentComm/SocketClient/sMap.h"

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>

Clinet_Connect::Clinet_Connect() = default;

Clinet_Connect::~Clinet_Connect() {
    // Close must precede Join: the thread may be blocked in a read, and Join would then keep
    // waiting for it.
    Close();
    Join();
}

int Clinet_Connect::OnEnd() {
    return 0;
}

std::string Clinet_Connect::GetMsg(const std::string& text) {
    return text;
}

int Clinet_Connect::begin() {
    return Begin(1);
}

bool Clinet_Connect::GetStreamTop(int /*socket*/) {
    return true;
}

void Clinet_Connect::UserDisconnect(int /*socket*/) {}

void Clinet_Connect::GoEnd() {}

bool Clinet_Connect::receiveExactly(int socket, char* to, int length) {
    int got = 0;
    while (got < length) {
        // TCP may deliver fewer bytes than asked, so a 4-byte head can arrive as 1 and then 3; got
        // moves the target and shrinks the request.
        const ssize_t n = ::recv(socket, to + got, static_cast<size_t>(length - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return true;
}

sMap* Clinet_Connect::receivePacket(int socket) {
    unsigned char head[4];
    if (!receiveExactly(socket, reinterpret_cast<char*>(head), 4))
        return nullptr;
    // Checked before anything is subtracted or allocated: the length comes from the peer. A
    // frame shorter than a header is still read whole, so the stream stays in step; the logic
    // thread drops it.
    const int total = packet::getInt(head);
    if (total <= 4 || total > packet::kMaxTotalLength)
        return nullptr;
    // The total counts its own 4 bytes: a total of 20 leaves 16 to read.
    const int payloadLength = total - 4;
    std::unique_ptr<char[]> payload(new char[static_cast<size_t>(payloadLength)]);
    if (!receiveExactly(socket, payload.get(), payloadLength))
        return nullptr;
    auto received = std::make_unique<sMap>();
    // release() gives up the payload here, so this function no longer frees it. The returned sMap
    // likewise belongs to the caller.
    received->fastSet(socket, payload.release(), payloadLength, false, packet::kPayloadHeader,
                      keys::packetKey());
    return received.release();
}

int Clinet_Connect::GetSocket() const {
    hostkit::LockGuard<hostkit::Mutex> lock(socketLock_);
    // Detach only reports the working descriptor; ownership stays with socket_. The result is -1
    // until a connect or accept has succeeded.
    return socket_ ? socket_->Detach() : -1;
}

void Clinet_Connect::Close() {
    // Set before the shut-down, so a receive thread woken by it already finds the connection
    // marked closing.
    closing_.store(true);
    shutDown();
}

void Clinet_Connect::shutDown() {
    hostkit::LockGuard<hostkit::Mutex> lock(socketLock_);
    if (shutDown_ || !socket_)
        return;
    shutDown_ = true;
    socket_->Close();
}

void Clinet_Connect::setSockopt(int descriptor) {
    // A large receive buffer, so big answers arrive at loopback speed; results are ignored.
    const unsigned char reuse = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    int size = 5242880;
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    size = 32768;
    setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    linger off{};
    off.l_onoff = 0;
    off.l_linger = 0;
    setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
    optionsToggled_ = !optionsToggled_;
}

bool Clinet_Connect::InitClientSocket(const std::string& host, int port) {
    host_ = host;
    port_ = port;
    closing_.store(false);
    {
        hostkit::LockGuard<hostkit::Mutex> lock(socketLock_);
        // Replacing socket_ destroys the previous NKTSocket and closes its descriptor, so an
        // earlier receive thread must have ended by now.
        socket_ = std::make_unique<NKTSocket>(false, true);
        shutDown_ = false;
    }
    std::string address;
    bool ipv4 = true;
    if (!socket_->analysisDNS(host, port, address, ipv4))
        return false;
    // The family must be set before CreateSocket, which picks IPv4 or IPv6 from it.
    socket_->setIPv4(ipv4);
    if (!socket_->CreateSocket(0, 0, SOCK_STREAM, nullptr))
        return false;
    if (socket_->Connect(address, port) != 1)
        return false;
    // Only a successful Connect sets the descriptor Detach returns; before that it is -1.
    setSockopt(socket_->Detach());
    serverMode_ = false;
    return true;
}

bool Clinet_Connect::InitSvrSocket(int port, int protocol, int type, const char* localAddress) {
    closing_.store(false);
    {
        hostkit::LockGuard<hostkit::Mutex> lock(socketLock_);
        socket_ = std::make_unique<NKTSocket>(false, true);
        shutDown_ = false;
    }
    if (!socket_->CreateSocket(port, protocol, type, localAddress) || !socket_->Bind() ||
        !socket_->Listen(5))
        return false;
    serverMode_ = true;
    acceptCount_ = 0;
    acceptLimit_ = 1;
    return true;
}

bool Clinet_Connect::GetNameIp(std::string& address, int& port) const {
    hostkit::LockGuard<hostkit::Mutex> lock(socketLock_);
    return socket_ && socket_->GetSockName(address, port);
}

bool Clinet_Connect::getHostName(std::vector<std::string>& list) {
    NKTSocket lister(false, true);
    return lister.getHostName(list);
}

int Clinet_Connect::Run() {
    if (serverMode_ && socket_) {
        // Server mode: take one peer, then read from it like a client. The accept works on the
        // listening descriptor alone, so a close meanwhile only shuts it down (waking it).
        NKTSocket listener(false, true);
        bool listening;
        {
            hostkit::LockGuard<hostkit::Mutex> lock(socketLock_);
            listening = !closing_.load() && listener.CAttach(socket_->createdDescriptor());
        }
        auto peer = std::make_unique<NKTSocket>(false, true);
        bool taken = listening && listener.Accept(peer.get());
        {
            hostkit::LockGuard<hostkit::Mutex> lock(socketLock_);
            // Tested again under the lock: Close sets closing_ before it takes this lock, so
            // either the flag is seen here or Close finds the accepted socket in socket_ and shuts
            // that down.
            taken = taken && !closing_.load();
            if (taken) {
                ++acceptCount_;
                // This destroys the listening socket, so no second peer can be accepted.
                socket_ = std::move(peer);
            }
        }
        if (!taken) {
            closing_.store(true);
            GoEnd();
            return 0;
        }
    }
    while (true) {
        if (closing_.load()) {
            GoEnd();
            return 0;
        }
        const int socket = GetSocket();
        if (!GetStreamTop(socket)) {
            UserDisconnect(socket);
            closing_.store(true);
            GoEnd();
            return 0;
        }
        char* handed = nullptr;
        int length = 0;
        bool ok;
        try {
            ok = SetMemcry(socket, handed, length);
            // Frees the new[] buffer on every way out, including a throw from LogicHandle. A null
            // buffer with ok true skips LogicHandle and goes on to the next pass.
            std::unique_ptr<char[]> buffer(handed);
            if (ok && buffer)
                ok = LogicHandle(socket, buffer.get(), length) != -1;
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            if (!socket_)
                return 0;
            // Runs before closing_ is set here, so an override can use isClosing() to tell a lost
            // stream (false) from a read ended by Close (true).
            UserDisconnect(socket);
            closing_.store(true);
            GoEnd();
            return 0;
        }
    }
}
