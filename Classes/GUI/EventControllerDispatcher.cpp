/*
 * Gives the program one shared event bus by registering itself as the singleton and forwarding its
 * calls to the EventController it owns. The token from a registration holds the name, type and
 * index that removal needs.
 */
#include "GUI/EventControllerDispatcher.h"

EventControllerDispatcher::EventControllerDispatcher()
    : Singleton<EventControllerDispatcher>(this), controller_(std::make_unique<EventController>()) {
}

EventControllerDispatcher::~EventControllerDispatcher() = default;

EventArg EventControllerDispatcher::AddEventListener(const std::string& name,
                                                     EventListener listener) {
    return controller_->AddEventListener(name, std::move(listener));
}

void EventControllerDispatcher::RemoveEventListener(const std::string& name, EVENT_TYPE type,
                                                    int index) {
    controller_->RemoveEventListener(name, type, index);
}

void EventControllerDispatcher::RemoveAllEventListener(const std::string& name) {
    controller_->RemoveAllEventListener(name);
}

// Returns after the listeners have run, so a slow one holds up the code that raised the event.
void EventControllerDispatcher::TriggerEvent(const std::string& name, const hostkit::Value& value) {
    controller_->TriggerEvent(name, value);
}

void EventControllerDispatcher::Cleanup() {}
