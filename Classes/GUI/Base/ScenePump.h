#pragma once
// The steps VX::VXScene and its layer-based twin TypeScene share: the start that schedules the
// pump and builds the message box, one frame of the pump, and the exit's clean-up. Main thread.

#include "hostkit/scene/Node.h"

#include <functional>

namespace VX {

// Forgets DBConfig's dialog root node when it is the exiting node or lies under it: the scene
// goes after its exit, and a later scene that sets no root of its own must not build on it.
void forgetDialogRootWithin(hostkit::Node* exiting);

// Schedules pump every frame on scene under key and builds the message box under the dialog
// root node. False, with the internal-fault box naming line and file (the caller's), when the
// box cannot be built.
bool startScenePump(hostkit::Node* scene, const char* key, hostkit::TimerFn pump, int line,
                    const char* file);

// One frame of the pump: a connection that dropped by itself clears the flag and runs onLost;
// otherwise at most one received packet runs its handler, and release decides from the
// handler's result whether the packet is freed.
void pumpOneMessage(const std::function<void()>& onLost, const std::function<bool(int)>& release);

// Switches to the login scene, when the scene list exists.
void backToLoginScene();

// Stops the pump under key, empties the handler registry, destroys the message box, forgets a
// dialog root within scene and purges the caches; the caller then runs its base's exit.
void exitScenePump(hostkit::Node* scene, const char* key);

} // namespace VX
