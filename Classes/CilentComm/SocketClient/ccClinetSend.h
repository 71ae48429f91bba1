#pragma once
// The send thread of a connection: writes the packets of its send queue in order. It also
// holds the connection's write lock, under which every whole packet is written, so a direct
// write on another thread never splits one. A packet given up after part of it went out leaves
// the peer mid-packet: the connection is then shut down and its end reported as a lost one.

#include "CilentComm/SocketClient/ThreadTask.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class Clinet_Connect;
class ccSendLogic;
class sMap;

class ccClinetSend : public ThreadTask {
public:
    ccClinetSend();
    int Run() override;
    int OnEnd() override;
    // Stops and joins the thread, then drops every unsent packet with the queue.
    ~ccClinetSend() override;
    // Owner's thread (main): creates the queue when missing, installs the condition, starts.
    virtual int begin();
    // Any thread. 0 when there is no queue or no packet (the caller keeps the packet), else 1.
    virtual int insert(sMap* packet);
    void Close() {}
    // Owner's thread: sets the stop flag, wakes the thread and waits for its end.
    void Stop();

    // Owner's thread, before the thread starts: the connection whose stream it writes.
    void setConnection(Clinet_Connect* connection) { connection_ = connection; }

    std::mutex& writeLock() { return writeLock_; }
    ccSendLogic* queue() const { return queue_.get(); }

private:
    std::atomic<bool> stop_{true};
    std::unique_ptr<ccSendLogic> queue_;
    std::mutex mutex_;
    std::unique_ptr<std::condition_variable_any> condition_;
    std::mutex writeLock_;
    // Not owned; outlives the thread (the link stops the thread before it deletes the
    // connection).
    Clinet_Connect* connection_ = nullptr;
};
