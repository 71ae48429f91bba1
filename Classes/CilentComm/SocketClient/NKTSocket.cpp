/*
 * Wraps a BSD socket around three descriptor fields: createdFd_ from CreateSocket, workFd_ for
 * traffic, and ownedFd_, the one this object must close. A client resolves with analysisDNS, sets
 * the family, then calls CreateSocket and Connect, which makes the created descriptor the working
 * one. A server calls CreateSocket, Bind, Listen and Accept, which fills a second NKTSocket. Close
 * only shuts down; the descriptor number stays reserved until releaseOwned, so a thread still
 * using it cannot hit a reused number. Failures that go through fail are recorded and, if enabled,
 * thrown.
 */
#include "CilentComm/SocketClient/NKTSocket.h"

#include "CilentComm/SocketClient/getIpMac.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {

const char* const kConnectFailed = "创建网络失败..首先必须创建CreateSocket(0)";
const char* const kListenFailed = "监听失败..";
const char* const kAcceptNull = "传入的实例化对象为空,接受socket失败.";
const char* const kBindFailed = "绑定失败..";

// Text forms of IPv6 that networks translating IPv6 to IPv4 hand out: kept as given.
bool keepsIPv6Text(const std::string& text) {
    if (text.compare(0, 2, "::") == 0)
        return true;
    // Matches four characters followed by a double colon. The size test keeps indexes 4 and 5 in
    // range.
    return text.size() >= 6 && text[4] == ':' && text[5] == ':';
}

bool addressText(const sockaddr_in& address, std::string& text, int& port) {
    char buffer[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address.sin_addr, buffer, sizeof(buffer)) == nullptr)
        return false;
    text = buffer;
    port = ntohs(address.sin_port);
    return true;
}

} // namespace

NKTSocket::NKTSocket(bool useExceptions, bool ipv4Mode)
    : ipv4_(ipv4Mode), useExceptions_(useExceptions) {}

NKTSocket::~NKTSocket() {
    if (serverInfo_ != nullptr)
        freeaddrinfo(serverInfo_);
    releaseOwned();
}

void NKTSocket::releaseOwned() {
    if (ownedFd_ >= 0)
        ::close(ownedFd_);
    ownedFd_ = -1;
}

void NKTSocket::fail(const std::string& text) {
    // Stored before the throw, so GetSocketError has the text in both modes.
    lastError_ = text;
    if (useExceptions_)
        throw std::runtime_error(text);
}

// With results IPv4 A, IPv4 B, IPv6 C, hostOut becomes A, then B, then C, and the walk stops with
// ipv4Out false. Without the IPv6 entry it ends with B and true. An empty list leaves both outputs
// as they were.
bool NKTSocket::walkResults(const addrinfo* results, std::string& hostOut, bool& ipv4Out) {
    for (const addrinfo* it = results; it != nullptr; it = it->ai_next) {
        if (it->ai_family == AF_INET && it->ai_addr != nullptr) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in4 = reinterpret_cast<const sockaddr_in*>(it->ai_addr);
            if (inet_ntop(AF_INET, &in4->sin_addr, text, sizeof(text)) == nullptr)
                return false;
            hostOut = text;
            ipv4Out = true;
        } else if (it->ai_family == AF_INET6 && it->ai_addr != nullptr) {
            // hostOut is input as well here: it holds the caller's host or an IPv4 text from an
            // earlier entry. An IPv4 text never matches, so the IPv6 one replaces it.
            if (!keepsIPv6Text(hostOut)) {
                char text[INET6_ADDRSTRLEN] = {};
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(it->ai_addr);
                if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text)) != nullptr)
                    hostOut = text;
            }
            ipv4Out = false;
            return true;
        }
    }
    return true;
}

bool NKTSocket::analysisDNS(const std::string& host, int port, std::string& hostOut,
                            bool& ipv4Out) {
    // Preset because walkResults reads hostOut and may leave it unchanged.
    hostOut = host;
    ipv4Out = true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Fixing type and protocol avoids getting the same address once per socket type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char service[16];
    std::snprintf(service, sizeof(service), "%d", port);
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), service, &hints, &results) != 0) {
        fail("getaddrinfo");
        return false;
    }
    const bool ok = walkResults(results, hostOut, ipv4Out);
    freeaddrinfo(results);
    return ok;
}

bool NKTSocket::CreateSocket(int port, int protocol, int type, const char* localName) {
    address_ = sockaddr_in{};
    address_.sin_family = AF_INET;
    address_.sin_port = htons(static_cast<uint16_t>(port));
    // Stays the bind address when no local name is given or when neither the parse nor the lookup
    // below yields one.
    address_.sin_addr.s_addr = htonl(INADDR_ANY);
    if (localName != nullptr && *localName != '\0' &&
        inet_pton(AF_INET, localName, &address_.sin_addr) != 1) {
        // A local name that is not a dotted address: the server-side lookup.
        if (serverInfo_ != nullptr)
            freeaddrinfo(serverInfo_);
        // Cleared so that a failed lookup cannot leave a freed list for the destructor to free
        // again.
        serverInfo_ = nullptr;
        hints_ = addrinfo{};
        hints_.ai_family = AF_INET;
        hints_.ai_socktype = type;
        hints_.ai_flags = AI_PASSIVE;
        if (getaddrinfo(localName, nullptr, &hints_, &serverInfo_) == 0 && serverInfo_ &&
            serverInfo_->ai_addr != nullptr)
            address_.sin_addr =
                reinterpret_cast<const sockaddr_in*>(serverInfo_->ai_addr)->sin_addr;
    }

    const int fd = ::socket(ipv4_ ? AF_INET : AF_INET6, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        fail(std::strerror(errno));
        return false;
    }
    // The old descriptor is released only once the new one exists, so a failed creation leaves the
    // earlier one in place.
    releaseOwned();
    ownedFd_ = fd;
    createdFd_ = fd;
    closed_ = false;
    connected_ = false;
    return true;
}

int NKTSocket::Connect(const std::string& address, int port) {
    if (address.empty())
        return 0;
    int rc = -1;
    if (ipv4_) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        // In IPv4 mode an unparsable text leaves rc at -1 and ends as -2, unlike the IPv6 branch,
        // which returns -1 without recording an error.
        if (createdFd_ >= 0 && inet_pton(AF_INET, address.c_str(), &to.sin_addr) == 1)
            rc = ::connect(createdFd_, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    } else {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET6, address.c_str(), &to.sin6_addr) != 1)
            return -1;
        if (createdFd_ >= 0)
            rc = ::connect(createdFd_, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    if (rc != 0) {
        fail(kConnectFailed);
        return -2;
    }
    connected_ = true;
    // Set only on success, so Detach gives -1 on a new object until it is connected.
    workFd_ = createdFd_;
    return 1;
}

void NKTSocket::Close() {
    if (closed_)
        return;
    closed_ = true;
    if (createdFd_ >= 0)
        ::shutdown(createdFd_, SHUT_RDWR);
    createdFd_ = -1;
    // A connected socket keeps workFd_, so Detach still returns the descriptor and a reader sees
    // the end of the stream. Otherwise the working descriptor, possibly one borrowed through
    // CAttach, is shut down and forgotten.
    if (!connected_) {
        if (workFd_ >= 0)
            ::shutdown(workFd_, SHUT_RDWR);
        workFd_ = -1;
    }
}

bool NKTSocket::getHostName(std::vector<std::string>& list) {
    getIpMac lister;
    return lister.GetIPAddresses(list);
}

bool NKTSocket::Listen(int backlog) {
    // Server calls prefer the created descriptor; workFd_ serves an object that only borrowed a
    // listening one through CAttach.
    const int fd = createdFd_ >= 0 ? createdFd_ : workFd_;
    if (fd < 0 || ::listen(fd, backlog) != 0) {
        ShutDown(SHUT_RDWR);
        // Comes after the shut-down because fail may throw.
        fail(kListenFailed);
        return false;
    }
    return true;
}

bool NKTSocket::Accept(NKTSocket* client) {
    if (client == nullptr) {
        fail(kAcceptNull);
        return false;
    }
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    const int fd = Accept(reinterpret_cast<sockaddr*>(&from), &length);
    if (fd < 0)
        return false;
    // Attach makes the client the owner, so its destructor closes the accepted descriptor.
    client->Attach(fd);
    // The accepted descriptor is the client's created one too, so its Close shuts it down.
    client->createdFd_ = fd;
    client->connected_ = true;
    return true;
}

int NKTSocket::Accept(sockaddr* address, socklen_t* length) {
    const int fd = createdFd_ >= 0 ? createdFd_ : workFd_;
    if (fd < 0)
        return -1;
    int client;
    do {
        // A signal can interrupt the wait without any fault of the socket, so EINTR just waits
        // again.
        client = ::accept4(fd, address, length, SOCK_CLOEXEC);
    } while (client < 0 && errno == EINTR);
    if (client < 0)
        fail(std::strerror(errno));
    return client;
}

bool NKTSocket::Bind() {
    const int fd = createdFd_ >= 0 ? createdFd_ : workFd_;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof(address_)) != 0) {
        ShutDown(SHUT_RDWR);
        fail(kBindFailed);
        return false;
    }
    return true;
}

int NKTSocket::Receive(void* buffer, int size, int flags) {
    if (workFd_ < 0 || buffer == nullptr || size < 0)
        return -1;
    const ssize_t n = ::recv(workFd_, buffer, static_cast<size_t>(size), flags);
    // 0 means the peer ended the stream, -1 a failure. An interrupted call also gives -1, as there
    // is no retry here.
    return n < 0 ? -1 : static_cast<int>(n);
}

int NKTSocket::Send(const void* data, int length, int flags) {
    if (workFd_ < 0 || data == nullptr || length < 0)
        return -1;
    // MSG_NOSIGNAL turns a write to a broken connection into an error return instead of a SIGPIPE,
    // which by default ends the process. The result can be less than length, so the caller must
    // send the rest.
    const ssize_t n = ::send(workFd_, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    return n < 0 ? -1 : static_cast<int>(n);
}

int NKTSocket::SendTo(const void* data, int length, const sockaddr* to, socklen_t toLength,
                      int flags) {
    // A datagram socket needs no Connect and may have no working descriptor, hence the fallback to
    // the created one.
    const int fd = workFd_ >= 0 ? workFd_ : createdFd_;
    if (fd < 0 || data == nullptr || length < 0)
        return -1;
    const ssize_t n =
        ::sendto(fd, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL, to, toLength);
    return n < 0 ? -1 : static_cast<int>(n);
}

int NKTSocket::ReceiveFrom(void* buffer, int size, sockaddr* from, socklen_t* fromLength,
                           int flags) {
    const int fd = workFd_ >= 0 ? workFd_ : createdFd_;
    if (fd < 0 || buffer == nullptr || size < 0)
        return -1;
    const ssize_t n = ::recvfrom(fd, buffer, static_cast<size_t>(size), flags, from, fromLength);
    return n < 0 ? -1 : static_cast<int>(n);
}

bool NKTSocket::GetPeerName(std::string& address, int& port) const {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    // An IPv6 peer address does not fit sockaddr_in and is cut off, but its family field is still
    // filled in, so the family test rejects it.
    if (workFd_ < 0 || ::getpeername(workFd_, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sin_family != AF_INET)
        return false;
    return addressText(peer, address, port);
}

bool NKTSocket::GetSockName(std::string& address, int& port) const {
    const int fd = workFd_ >= 0 ? workFd_ : createdFd_;
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        local.sin_family != AF_INET)
        return false;
    return addressText(local, address, port);
}

bool NKTSocket::Attach(int fd) {
    if (fd < 0)
        return false;
    // Attaching the descriptor already owned must not release it, or workFd_ would name a closed
    // one.
    if (fd != ownedFd_)
        releaseOwned();
    ownedFd_ = fd;
    workFd_ = fd;
    closed_ = false;
    return true;
}

bool NKTSocket::CAttach(int fd) {
    if (fd < 0)
        return false;
    // ownedFd_ is left alone, so the destructor does not close the borrowed descriptor.
    workFd_ = fd;
    closed_ = false;
    return true;
}

int NKTSocket::ShutDown(int how) {
    const int fd = workFd_ >= 0 ? workFd_ : createdFd_;
    return fd < 0 ? -1 : ::shutdown(fd, how);
}

int NKTSocket::SetSockOption(int level, int name, const void* value, socklen_t length) {
    const int fd = workFd_ >= 0 ? workFd_ : createdFd_;
    return fd < 0 ? -1 : ::setsockopt(fd, level, name, value, length);
}

int NKTSocket::GetSockOption(int level, int name, void* value, socklen_t* length) const {
    const int fd = workFd_ >= 0 ? workFd_ : createdFd_;
    return fd < 0 ? -1 : ::getsockopt(fd, level, name, value, length);
}

std::string NKTSocket::GetSocketError() {
    // Reading clears the error: after one failure the first call returns its text and the next
    // returns "0".
    previousError_ = lastError_;
    lastError_ = "0";
    return previousError_;
}
