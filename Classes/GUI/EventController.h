#pragma once
// The listeners of the event bus, by event name, each name's in registration order.

#include "GUI/EventArg.h"

#include <map>
#include <string>
#include <vector>

class EventController {
public:
    EventController() = default;
    EventController(const EventController&) = delete;
    EventController& operator=(const EventController&) = delete;
    virtual ~EventController();

    EventArg AddEventListener(const std::string& name, EventListener listener);
    // Removes exactly the listener the index names; anything else does nothing.
    void RemoveEventListener(const std::string& name, EVENT_TYPE type, int index);
    void RemoveAllEventListener(const std::string& name);
    void TriggerEvent(const std::string& name, const hostkit::Value& value);
    bool ContainsEvent(const std::string& name, EVENT_TYPE type) const;
    void Cleanup();

    // The number of listeners under the name (0 when it has no entry).
    size_t ListenerCount(const std::string& name) const;

private:
    struct Entry {
        int index;
        EventListener listener;
    };
    std::map<std::string, std::vector<Entry>> listeners_;
    // Per name, the next index to give; kept when a name's entry goes so no index comes twice.
    std::map<std::string, int> nextIndex_;
};
