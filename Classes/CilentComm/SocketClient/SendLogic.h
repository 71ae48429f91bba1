#pragma once
// Packet queue of the older, polling connection family: like ccSendLogic, but its consumer
// polls instead of waiting on a condition. Nothing in the game creates a consumer for it.

#include "Basic/NKTMutex.h"
#include "CConfig/Singleton.h"

#include <list>
#include <memory>

class sMap;

// The static theSendLogic is the one in Singleton<SendLogic>::mSingleton; the queues the older
// connection classes make for themselves leave it alone.
class SendLogic : public Singleton<SendLogic> {
public:
    SendLogic();
    ~SendLogic();
    SendLogic(const SendLogic&) = delete;
    SendLogic& operator=(const SendLogic&) = delete;

    // Any thread. Takes ownership; null only creates the list.
    void insert(sMap* packet);
    // Any thread. The oldest packet, removed; null when none.
    sMap* getBuffer();
    // Frees every queued packet.
    void clear();

private:
    NKTMutex mutex_;
    // Made by the first insert.
    std::unique_ptr<std::list<std::unique_ptr<sMap>>> list_ HK_GUARDED_BY(mutex_);
};
