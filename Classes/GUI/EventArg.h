#pragma once
// A listener token of the event bus: what registration answers and what removal takes.

#include "hostkit/base/Value.h"

#include <functional>
#include <string>

// Listener kind; the bus acts only on kind 0, the one every token carries.
enum EVENT_TYPE : int { EVENT_TYPE_NORMAL = 0 };

// A bus listener gets its own copy of the raised value.
using EventListener = std::function<void(hostkit::Value)>;

class EventArg {
public:
    EventArg(std::string name, EVENT_TYPE type, int index)
        : type(type), index(index), name(std::move(name)) {}

    EVENT_TYPE type;
    // The listener's number under its name: given in registration order from 0, never twice.
    int index;
    std::string name;
};
