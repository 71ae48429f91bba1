#pragma once
// The desktop's Java side (desktop/java/, compiled into the build folder): the Java VM started
// with it, the game's native entries bound to its native methods (as a phone's library exports
// them by name), and the launch report of the activity stand-in.

#include "hostkit/java/JniBackend.h"

#include <memory>
#include <string>
#include <vector>

// Starts the VM on `classPath` with `vmOptions`, binds the game's entries and puts the VM
// behind JavaBridge. Null, with `error` saying why, when any step fails (then the bridge stays
// the recording registry and every Java call answers its default).
std::unique_ptr<hostkit::JniBackend> startJavaSide(const std::string& classPath,
                                                   const std::vector<std::string>& vmOptions,
                                                   std::string& error);

// Binds every game entry; false (logged) when a class or method of the Java side does not match.
bool registerGameNatives(hostkit::JniBackend& java);

// The activity's start: Java reports the network state and the battery level, and the launch
// link when not empty; the reports reach the game on the main thread at the next frame.
bool launchJavaSide(const std::string& link);
