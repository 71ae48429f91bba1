#pragma once
// Polling sender of the older connection family: looks at its queue every 100 µs and writes
// each packet, trying once more on failure; two failures end it.

#include "CilentComm/SocketClient/ThreadTask.h"

#include <atomic>
#include <memory>

class SendLogic;
class sMap;

class ClinetSend : public ThreadTask {
public:
    explicit ClinetSend(int descriptor);
    // Sender thread.
    int Run() override;
    int OnEnd() override;
    ~ClinetSend() override;
    // Owner's thread: creates the queue when missing, then starts the thread.
    virtual int begin();
    // Any thread. 0 without a queue or packet (the caller keeps it), else 1.
    virtual int insert(sMap* packet);
    // Owner's thread: asks the thread to stop.
    void Close();
    // Owner's thread: stops the thread and waits for its end.
    void Stop();

private:
    int descriptor_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<SendLogic> queue_;
};
