#pragma once
// Short ways to the static managers the screens use.

#include "CConfig/Singleton.h"
#include "GUI/EventControllerDispatcher.h"

namespace lobbytest {

inline EventControllerDispatcher* bus() {
    return Singleton<EventControllerDispatcher>::mSingleton;
}

} // namespace lobbytest
