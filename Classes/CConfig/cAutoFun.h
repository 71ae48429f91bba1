#pragma once
// The registry from message id to handler. Screens and the room logic register the handlers of
// the messages they expect; the running scene's pump calls the handler of each received packet;
// every scene exit empties the registry. Main thread only.

#include "CConfig/Singleton.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>

class sMap;

class cAutoFun : public Singleton<cAutoFun> {
public:
    // Takes the packet (which stays the pump's) and answers 1 handled, 0 not handled, -1 back to
    // the login scene.
    using Handler = std::function<int(sMap*)>;

    cAutoFun();
    ~cAutoFun();

    // 1. A handler already registered for the id is removed first: the latest one wins.
    int insert(int messageId, Handler handler);
    // The handler's result; 0 when none is registered, it is empty or it throws.
    int exec(int messageId, sMap* packet);
    // Removes the id's handler; 0 when there was none. Safe while that handler runs.
    int erase(int messageId);
    // Removes every handler; the map itself stays for the program's life.
    void clear();

    size_t size() const { return handlers_ ? handlers_->size() : 0; }
    bool has(int messageId) const { return handlers_ && handlers_->count(messageId) != 0; }

private:
    std::unique_ptr<std::unordered_map<int, Handler>> handlers_;
};
