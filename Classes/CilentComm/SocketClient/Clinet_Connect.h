#pragma once
// A connection: owns its socket and runs the receive loop on its own thread (begin). The
// client mode connects out; the server mode (listen, accept one peer) is not used by the game.

#include "CilentComm/SocketClient/ThreadTask.h"
#include "hostkit/base/ThreadSafety.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <string>
#include <vector>

class NKTSocket;
class sMap;

class Clinet_Connect : public ThreadTask {
public:
    Clinet_Connect();
    // Receive thread: reads until the socket fails or the connection is closed.
    int Run() override;
    int OnEnd() override;
    // Main thread: marks the connection closing and shuts the socket down, which wakes the
    // receive thread and frees a write blocked on the socket. The shut-down happens even when
    // the receive loop has already ended by itself (and marked the connection closing).
    virtual void Close();
    ~Clinet_Connect() override;
    virtual std::string GetMsg(const std::string& text);
    // Main thread: starts the receive thread.
    virtual int begin();
    // Receive thread: a partial buffer handed back by SetMemcry; -1 ends the connection.
    virtual int LogicHandle(int socket, char* data, int length) = 0;
    // Receive thread: reads one packet. False ends the connection. A buffer handed back in
    // buffer (new[]) goes to LogicHandle.
    virtual bool SetMemcry(int socket, char*& buffer, int& length) = 0;
    virtual bool GetStreamTop(int socket);
    // Receive thread: the loop ended by itself.
    virtual void UserDisconnect(int socket);
    virtual void GoEnd();
    virtual void setSockopt(int descriptor);

    // Main thread: resolves, creates and connects (blocking). True when connected.
    bool InitClientSocket(const std::string& host, int port);
    int GetSocket() const;
    // Server mode: create, bind and listen (backlog 5) on port.
    bool InitSvrSocket(int port, int protocol, int type, const char* localAddress);
    // The local dotted IPv4 address and port.
    bool GetNameIp(std::string& address, int& port) const;
    bool getHostName(std::vector<std::string>& list);
    bool isClosing() const { return closing_.load(); }
    // Any thread, once per socket: shuts the socket down in both directions without marking
    // the connection closing, so a receive loop woken by it reports the end as a lost stream.
    void shutDown();
    // Main thread: waits until the receive thread has ended.
    void waitEnd() { Join(); }

protected:
    // Receive thread: exactly length bytes; false on end of stream or a failure (interruptions
    // retried).
    static bool receiveExactly(int socket, char* to, int length);
    // Receive thread: one whole packet read from socket, its body unscrambled; null on a read
    // failure or a total length of 4 or less or above the limit (a broken stream).
    static sMap* receivePacket(int socket);

    std::condition_variable_any condition_;
    bool optionsToggled_ = false;
    std::string host_;
    int port_ = 0;
    // Closing: the connection was closed or its receive loop has ended. Shut down: the socket
    // was shut down (under socketLock_). Either can come first.
    std::atomic<bool> closing_{false};
    bool shutDown_ HK_GUARDED_BY(socketLock_) = false;
    bool serverMode_ = false;
    int acceptCount_ = 0;
    int acceptLimit_ = 0;
    std::unique_ptr<NKTSocket> socket_;
    // In server mode the receive thread replaces the listening socket by the accepted one while
    // the owner may close or query it; the replacement and those uses hold this lock.
    mutable hostkit::Mutex socketLock_;
};
