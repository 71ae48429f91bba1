#pragma once
// Polling consumer of the older connection family: looks at its queue every 100 µs.

#include "CilentComm/SocketClient/ThreadTask.h"

#include <atomic>

class SendLogic;
class sMap;

class ClinetLogic : public ThreadTask {
public:
    explicit ClinetLogic(SendLogic* queue);
    // Consumer thread: until stopped; a packet Logic answers non-zero for is freed.
    int Run() override;
    int OnEnd() override;
    // Consumer thread. Non-zero when the packet is done with.
    virtual int Logic(sMap* packet) = 0;
    ~ClinetLogic() override;
    // Owner's thread: asks the thread to stop.
    void Close();
    // Owner's thread: stops the thread and waits for its end; derived classes call it first.
    void Stop();

protected:
    SendLogic* queue_;
    std::atomic<bool> stop_{false};
};
