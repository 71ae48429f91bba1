// The socket wrapper: resolution order, connect results, one close per descriptor, and the
// interface address list.

#include "CilentComm/SocketClient/NKTSocket.h"
#include "CilentComm/SocketClient/getIpMac.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// A result list made by hand, as getaddrinfo would hand it out.
class ResultList {
public:
    // Builder calls return the list itself, so a row of the table can chain its results in the
    // order the walk should meet them.
    ResultList& v4(const char* text) {
        sockaddr_in& a = v4s_.emplace_back();
        a.sin_family = AF_INET;
        inet_pton(AF_INET, text, &a.sin_addr);
        push(AF_INET, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        return *this;
    }
    ResultList& v6(const char* text) {
        sockaddr_in6& a = v6s_.emplace_back();
        a.sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &a.sin6_addr);
        push(AF_INET6, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        return *this;
    }
    // An entry with no address at all: the walk has to judge it by family before touching ai_addr,
    // which is null here.
    ResultList& other() {
        push(AF_UNIX, nullptr, 0);
        return *this;
    }
    // Links the nodes only when the list is asked for, in the order they were added; the last node
    // keeps the null ai_next it was created with. An empty list gives nullptr, which is how the
    // "no results" row reaches the walk.
    const addrinfo* head() {
        for (size_t i = 0; i + 1 < nodes_.size(); ++i)
            nodes_[i].ai_next = &nodes_[i + 1];
        return nodes_.empty() ? nullptr : &nodes_.front();
    }

private:
    void push(int family, sockaddr* address, socklen_t length) {
        addrinfo& node = nodes_.emplace_back();
        node.ai_family = family;
        node.ai_addr = address;
        node.ai_addrlen = length;
    }
    // Each node points into these containers. A deque leaves existing elements where they are when
    // it grows at the end, so earlier ai_addr and ai_next pointers stay valid; a vector could move
    // them.
    std::deque<sockaddr_in> v4s_;
    std::deque<sockaddr_in6> v6s_;
    std::deque<addrinfo> nodes_;
};

// The count includes the "." and ".." entries and the descriptor opendir itself uses, so only the
// difference between two calls means anything. It returns 0 if the directory cannot be opened.
int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

// A listening socket on an ephemeral loopback port.
struct Listener {
    explicit Listener(int family) {
        fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (family == AF_INET) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        } else {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            // On a machine without IPv6 the socket or the bind fails and ok stays false, which
            // lets the caller skip instead of failing.
            ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        }
        ok = ok && ::listen(fd, 4) == 0;
        // The bind asked for port 0, so the kernel chose one; getsockname reads it back into
        // storage large enough for either family.
        sockaddr_storage s{};
        socklen_t n = sizeof(s);
        getsockname(fd, reinterpret_cast<sockaddr*>(&s), &n);
        port = family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&s)->sin_port)
                                 : ntohs(reinterpret_cast<sockaddr_in6*>(&s)->sin6_port);
    }
    ~Listener() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    int port = 0;
    bool ok = false;
};

TEST(NKTSocketResolve, WalkOrderRules) {
    struct Case {
        const char* name;
        std::string host;
        std::function<void(ResultList&)> fill;
        std::string wantHost;
        bool wantIPv4;
    };
    const std::vector<Case> cases = {
        {"only IPv4: last one wins", "game.example",
         [](ResultList& r) { r.v4("10.0.0.1").v4("10.0.0.2"); }, "10.0.0.2", true},
        {"IPv6 after IPv4 wins", "game.example",
         [](ResultList& r) { r.v4("10.0.0.1").v6("2001:db8::5"); }, "2001:db8::5", false},
        {"first IPv6 ends the walk", "game.example",
         [](ResultList& r) { r.v6("2001:db8::5").v4("10.0.0.9").v6("2001:db8::6"); }, "2001:db8::5",
         false},
        {"literal starting with :: kept", "::ffff:1.2.3.4",
         [](ResultList& r) { r.v6("::ffff:1.2.3.4"); }, "::ffff:1.2.3.4", false},
        {"literal with :: at 4 and 5 kept", "64ff::1.2.3.4",
         [](ResultList& r) { r.v6("64ff::102:304"); }, "64ff::1.2.3.4", false},
        {"short text is not over-read", "ab", [](ResultList& r) { r.v6("2001:db8::7"); },
         "2001:db8::7", false},
        {"other families skipped", "h", [](ResultList& r) { r.other().v4("10.1.1.1").other(); },
         "10.1.1.1", true},
        {"no results keep the text", "h", [](ResultList&) {}, "h", true},
    };
    for (const Case& c : cases) {
        ResultList list;
        c.fill(list);
        std::string host = c.host;
        bool ipv4 = true;
        EXPECT_TRUE(NKTSocket::walkResults(list.head(), host, ipv4)) << c.name;
        EXPECT_EQ(host, c.wantHost) << c.name;
        EXPECT_EQ(ipv4, c.wantIPv4) << c.name;
    }
}

// The same host and flag are reused between calls, so the IPv6 literal must overwrite what the
// IPv4 one left behind.
TEST(NKTSocketResolve, LiteralsAndLookupFailure) {
    NKTSocket s(false, true);
    std::string host;
    bool ipv4 = false;
    ASSERT_TRUE(s.analysisDNS("127.0.0.1", 80, host, ipv4));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_TRUE(ipv4);
    ASSERT_TRUE(s.analysisDNS("::1", 80, host, ipv4));
    EXPECT_EQ(host, "::1");
    EXPECT_FALSE(ipv4);
    EXPECT_FALSE(s.analysisDNS("", 0, host, ipv4));
    EXPECT_FALSE(s.analysisDNS("no such host.invalid", 80, host, ipv4));
}

TEST(NKTSocketConnect, LoopbackIPv4AndIPv6) {
    Listener v4(AF_INET);
    ASSERT_TRUE(v4.ok);
    NKTSocket a(false, true);
    ASSERT_TRUE(a.CreateSocket(0, 0, SOCK_STREAM, nullptr));
    // CreateSocket succeeds without a working descriptor; one exists only once Connect has run,
    // hence -1 here and a real number afterwards.
    EXPECT_EQ(a.Detach(), -1);
    EXPECT_EQ(a.Connect("127.0.0.1", v4.port), 1);
    EXPECT_TRUE(a.isConnected());
    EXPECT_GE(a.Detach(), 0);
    std::string peer;
    int port = 0;
    ASSERT_TRUE(a.GetPeerName(peer, port));
    EXPECT_EQ(peer, "127.0.0.1");
    EXPECT_EQ(port, v4.port);

    Listener v6(AF_INET6);
    // The IPv4 checks above have already run by this point; only the IPv6 half is given up.
    if (!v6.ok)
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    NKTSocket b(false, false);
    ASSERT_TRUE(b.CreateSocket(0, 0, SOCK_STREAM, nullptr));
    EXPECT_EQ(b.Connect("::1", v6.port), 1);
}

// Connect answers 1 when connected, 0 for an empty address, -1 for text that is not an address and
// -2 when there is no descriptor or the connection is refused.
TEST(NKTSocketConnect, ResultCodes) {
    NKTSocket s(false, false);
    ASSERT_TRUE(s.CreateSocket(0, 0, SOCK_STREAM, nullptr));
    EXPECT_EQ(s.Connect("", 1), 0);
    EXPECT_EQ(s.Connect("not-an-address", 1), -1);

    NKTSocket none(false, true);
    EXPECT_EQ(none.Connect("127.0.0.1", 1), -2) << "no descriptor made";
    EXPECT_EQ(none.GetSocketError(), "创建网络失败..首先必须创建CreateSocket(0)");
    // Reading the error also clears it, so the second read gives "0".
    EXPECT_EQ(none.GetSocketError(), "0");

    // With the first constructor argument true, the failure that gave -2 above is thrown instead.
    NKTSocket throwing(true, true);
    EXPECT_THROW(throwing.Connect("127.0.0.1", 1), std::runtime_error);
}

TEST(NKTSocketConnect, FailedConnectsLeakNoDescriptor) {
    int closedPort;
    {
        // Takes a port and releases it at the end of the scope, leaving a number nobody listens
        // on, so the connects below are refused.
        Listener gone(AF_INET);
        closedPort = gone.port;
    }
    // One descriptor lost per failed connect would show up as a difference of 100.
    const int before = openDescriptors();
    for (int i = 0; i < 100; ++i) {
        NKTSocket s(false, true);
        ASSERT_TRUE(s.CreateSocket(0, 0, SOCK_STREAM, nullptr));
        EXPECT_EQ(s.Connect("127.0.0.1", closedPort), -2);
        s.Close();
    }
    EXPECT_EQ(openDescriptors(), before);
}

// Close only shuts the connection down; the descriptor is released by the destructor. Its number
// therefore cannot be reused by another socket while a thread may still be receiving on it.
TEST(NKTSocketClose, ShutsDownOnceAndClosesOnce) {
    Listener l(AF_INET);
    ASSERT_TRUE(l.ok);
    const int before = openDescriptors();
    int fd;
    {
        NKTSocket s(false, true);
        ASSERT_TRUE(s.CreateSocket(0, 0, SOCK_STREAM, nullptr));
        ASSERT_EQ(s.Connect("127.0.0.1", l.port), 1);
        fd = s.Detach();
        s.Close();
        EXPECT_EQ(s.Detach(), fd) << "a connected socket keeps its working descriptor";
        char byte;
        // The listener neither accepts nor closes this connection, so the end of stream can come
        // only from the local shutdown.
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "shut down wakes a receive";
        s.Close();
        // The count before was taken with the listener already open, so the one extra is this
        // socket.
        EXPECT_EQ(openDescriptors(), before + 1) << "still open until destruction";
    }
    EXPECT_EQ(openDescriptors(), before);

    NKTSocket unconnected(false, true);
    ASSERT_TRUE(unconnected.CreateSocket(0, 0, SOCK_STREAM, nullptr));
    unconnected.Close();
    EXPECT_EQ(unconnected.Detach(), -1);
}

TEST(NKTSocketServer, ListenAcceptAndNames) {
    NKTSocket server(false, true);
    ASSERT_TRUE(server.CreateSocket(0, 0, SOCK_STREAM, "127.0.0.1"));
    ASSERT_TRUE(server.Bind());
    ASSERT_TRUE(server.Listen(5));
    std::string address;
    int port = 0;
    ASSERT_TRUE(server.GetSockName(address, port));
    EXPECT_EQ(address, "127.0.0.1");

    NKTSocket client(false, true);
    ASSERT_TRUE(client.CreateSocket(0, 0, SOCK_STREAM, nullptr));
    ASSERT_EQ(client.Connect("127.0.0.1", port), 1);
    // The client is already waiting in the backlog. Refusing the null target must leave that
    // connection there, since the next Accept takes it.
    EXPECT_FALSE(server.Accept(nullptr));
    EXPECT_EQ(server.GetSocketError(), "传入的实例化对象为空,接受socket失败.");
    NKTSocket accepted(false, true);
    ASSERT_TRUE(server.Accept(&accepted));
    EXPECT_EQ(client.Send("hi", 2, 0), 2);
    char in[2] = {};
    // MSG_WAITALL holds the call until both bytes are in, as a stream may deliver them separately.
    EXPECT_EQ(accepted.Receive(in, 2, MSG_WAITALL), 2);
    EXPECT_EQ(std::string(in, 2), "hi");
    // Closing an accepted socket shuts it down like a connected one, waking a receive.
    accepted.Close();
    EXPECT_EQ(accepted.Receive(in, 1, 0), 0);
    // The shutdown reaches the other end too, which reads end of stream.
    EXPECT_EQ(client.Receive(in, 1, 0), 0);
}

// The address is written in IPv4 form whatever the family, so an entry marked AF_INET6 can be
// rejected only by its family. The zeroed struct keeps the name terminated after a copy of at most
// IFNAMSIZ - 1 characters.
ifreq entry(const char* name, const char* address, int family = AF_INET) {
    ifreq e{};
    std::strncpy(e.ifr_name, name, IFNAMSIZ - 1);
    auto* a = reinterpret_cast<sockaddr_in*>(&e.ifr_addr);
    a->sin_family = static_cast<sa_family_t>(family);
    inet_pton(AF_INET, address, &a->sin_addr);
    return e;
}

// Of seven entries four are listed: eth0:1 is an alias of eth0, eth2 has the wrong family and
// wlan0 is reported down.
TEST(GetIpMac, AliasesOnceDownSkippedOrderKept) {
    const std::vector<ifreq> entries = {
        entry("lo", "127.0.0.1"),       entry("eth0", "192.168.1.5"),
        entry("eth0:1", "192.168.1.6"), entry("eth1", "10.0.0.2"),
        entry("wlan0", "10.9.9.9"),     entry("eth2", "10.0.0.3", AF_INET6),
        entry("eth3", "172.16.0.1"),
    };
    std::vector<std::string> asked;
    std::vector<std::string> list;
    getIpMac::collect(
        entries.data(), static_cast<int>(entries.size()),
        [&](const ifreq& e) {
            asked.emplace_back(e.ifr_name);
            return std::strcmp(e.ifr_name, "wlan0") != 0;
        },
        list);
    EXPECT_EQ(list,
              (std::vector<std::string>{"127.0.0.1", "192.168.1.5", "10.0.0.2", "172.16.0.1"}));
    // The callback is asked only about entries that survive the family and alias checks, so eth0:1
    // and eth2 are absent, while wlan0 is asked about and then dropped.
    EXPECT_EQ(asked, (std::vector<std::string>{"lo", "eth0", "eth1", "wlan0", "eth3"}));
}

TEST(GetIpMac, SystemListHasLoopback) {
    std::vector<std::string> list;
    NKTSocket s(false, true);
    ASSERT_TRUE(s.getHostName(list));
    EXPECT_NE(std::find(list.begin(), list.end(), "127.0.0.1"), list.end());
}

} // namespace
