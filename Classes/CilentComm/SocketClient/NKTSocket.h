#pragma once
// One BSD TCP socket of the server link: name resolution (IPv4 or IPv6), create, connect, shut
// down. The server-side and datagram operations exist for completeness; the client never uses
// them. All calls come from the thread that owns the connection (main) except Receive and Send,
// which the connection's worker threads use on the working descriptor.

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

class NKTSocket {
public:
    NKTSocket(bool useExceptions, bool ipv4Mode);
    ~NKTSocket();
    NKTSocket(const NKTSocket&) = delete;
    NKTSocket& operator=(const NKTSocket&) = delete;

    // Resolves host for port: the last IPv4 result, or the first IPv6 result, which ends the walk.
    // hostOut starts as host and ipv4Out as true. False on a lookup error.
    bool analysisDNS(const std::string& host, int port, std::string& hostOut, bool& ipv4Out);
    // The walk of analysisDNS over a result list (exposed so the order rules can be checked
    // without a resolver). False when an IPv4 address cannot be formatted.
    static bool walkResults(const addrinfo* results, std::string& hostOut, bool& ipv4Out);

    // Makes a descriptor of the socket's family (IPv4 mode or IPv6); port and localName are kept
    // for a later Bind. True when a descriptor was made.
    bool CreateSocket(int port, int protocol, int type, const char* localName);
    // 1 connected, 0 no text, -1 an IPv6 text that does not parse, -2 the connect failed.
    // Blocks until the system completes or fails the connect.
    int Connect(const std::string& address, int port);
    int Detach() const { return workFd_; }
    // The descriptor CreateSocket made (a listening one in server use), -1 once closed.
    int createdDescriptor() const { return createdFd_; }
    // Once only: shuts the socket down in both directions, which wakes a thread blocked in a
    // receive. The descriptor itself is released by the destructor, exactly once.
    void Close();
    bool getHostName(std::vector<std::string>& list);

    bool isIPv4() const { return ipv4_; }
    void setIPv4(bool ipv4) { ipv4_ = ipv4; }
    bool isConnected() const { return connected_; }

    // Server-side and datagram operations.
    bool Listen(int backlog);
    bool Accept(NKTSocket* client);
    int Accept(sockaddr* address, socklen_t* length);
    bool Bind();
    int Receive(void* buffer, int size, int flags);
    int Send(const void* data, int length, int flags);
    int SendTo(const void* data, int length, const sockaddr* to, socklen_t toLength, int flags);
    int ReceiveFrom(void* buffer, int size, sockaddr* from, socklen_t* fromLength, int flags);
    bool GetPeerName(std::string& address, int& port) const;
    bool GetSockName(std::string& address, int& port) const;
    // Takes over a descriptor: it becomes the working one and is released by this object.
    bool Attach(int fd);
    // Uses a descriptor that someone else keeps and releases.
    bool CAttach(int fd);
    int ShutDown(int how);
    int SetSockOption(int level, int name, const void* value, socklen_t length);
    int GetSockOption(int level, int name, void* value, socklen_t* length) const;
    // The last error text; it becomes the previous one and the last one is reset to "0".
    std::string GetSocketError();
    void SetUsetry(bool useExceptions) { useExceptions_ = useExceptions; }

private:
    // Records a failure; throws it when exceptions are on.
    void fail(const std::string& text);
    void releaseOwned();

    int workFd_ = -1;
    bool ipv4_ = true;
    int createdFd_ = -1;
    sockaddr_in address_{};
    addrinfo hints_{};
    addrinfo* serverInfo_ = nullptr;
    bool useExceptions_ = false;
    bool connected_ = false;
    bool closed_ = false;
    std::string lastError_ = "0";
    std::string previousError_ = "0";
    // The descriptor this object made or was given, closed once by the destructor.
    int ownedFd_ = -1;
};
