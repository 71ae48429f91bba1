#pragma once
// The named event bus between screens: synchronous, main thread only, listeners called in
// registration order. Separate from the engine's custom events.

#include "CConfig/Singleton.h"
#include "GUI/EventController.h"

#include <memory>
#include <string>

class EventControllerDispatcher : public Singleton<EventControllerDispatcher> {
public:
    EventControllerDispatcher();
    ~EventControllerDispatcher();
    EventControllerDispatcher(const EventControllerDispatcher&) = delete;
    EventControllerDispatcher& operator=(const EventControllerDispatcher&) = delete;

    EventArg AddEventListener(const std::string& name, EventListener listener);
    void RemoveEventListener(const std::string& name, EVENT_TYPE type, int index);
    void RemoveAllEventListener(const std::string& name);
    void TriggerEvent(const std::string& name, const hostkit::Value& value);
    // Does nothing: the listeners go with the controller.
    void Cleanup();

    EventController* getController() const { return controller_.get(); }

private:
    std::unique_ptr<EventController> controller_;
};
