#include "GUI/EventController.h"

EventController::~EventController() {
    Cleanup();
}

EventArg EventController::AddEventListener(const std::string& name, EventListener listener) {
    int index = nextIndex_[name]++;
    listeners_[name].push_back(Entry{index, std::move(listener)});
    return EventArg(name, EVENT_TYPE_NORMAL, index);
}

void EventController::RemoveEventListener(const std::string& name, EVENT_TYPE type, int index) {
    if (type != EVENT_TYPE_NORMAL)
        return;
    auto it = listeners_.find(name);
    if (it == listeners_.end())
        return;
    auto& entries = it->second;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        if (e->index == index) {
            entries.erase(e);
            return;
        }
    }
}

void EventController::RemoveAllEventListener(const std::string& name) {
    listeners_.erase(name);
}

void EventController::TriggerEvent(const std::string& name, const hostkit::Value& value) {
    // Walk by position and look the name up again after each call: a listener may add or remove
    // listeners, or empty the bus, while it runs. It is called through a copy, so removing
    // itself does not destroy the function that is executing.
    for (size_t position = 0;; ++position) {
        auto it = listeners_.find(name);
        if (it == listeners_.end() || position >= it->second.size())
            return;
        EventListener listener = it->second[position].listener;
        if (listener)
            listener(value);
    }
}

bool EventController::ContainsEvent(const std::string& name, EVENT_TYPE type) const {
    return type == EVENT_TYPE_NORMAL && listeners_.count(name) != 0;
}

void EventController::Cleanup() {
    listeners_.clear();
}

size_t EventController::ListenerCount(const std::string& name) const {
    auto it = listeners_.find(name);
    return it == listeners_.end() ? 0 : it->second.size();
}
