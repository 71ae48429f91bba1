#pragma once
// The bindings the game's registrars make once, when the program is loaded. A test's CCConfig
// takes the room logic, and these bindings with it, when it goes; a fixture that opens a table
// makes them again through the registrar itself, so each test starts as a loaded program does.

#include "GameTable/GPoker/ObjGPoker.h"

namespace hktest {

inline void bindGamesAsLoaded() {
    const ObjGPoker registrar;
    static_cast<void>(registrar);
}

} // namespace hktest
