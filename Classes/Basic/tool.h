#pragma once
// Free functions shared by the whole program: paths, whole-file save and load, display names,
// flag texts, script error reports. The scrambler entry points live in NKTToolsEncrypt.h.

#include "Basic/NKTToolsEncrypt.h"
#include "hostkit/base/Data.h"

#include <string>

namespace tool {

// True for a plain file name that stays inside the folder it is joined to: not empty, not
// absolute, no "/" or "\", no "..", no control characters. Every name built from outside input
// (an account, a room number, a mode) goes through this before it reaches a path.
bool isSafeFileName(const std::string& name);
// The same for a name that may lead through subfolders ("Script/Config.txt"): every part
// between the "/" separators must pass isSafeFileName.
bool isSafeRelativePath(const std::string& name);

// Replaces name with its full path: the writable folder followed by name, or the lookup along
// the resource search paths ("" when missing).
void getPath(std::string& name, bool writable);
// Writes length bytes as the writable folder's file name, whole or not at all, and releases data
// (delete[]) in every case. False for an unsafe name, a negative length or a failed write; the
// old file then stays as it was.
bool saveToFlie(std::string name, unsigned char* data, int length);
// The whole file at getPath's path; true when it holds any bytes.
bool LoadToFlie(std::string name, hostkit::Data& out, bool writable);

// A player name for display: cut at the first "#", then at most six characters and "...".
std::string getReallyString(std::string name);
// False only for exactly "false".
bool sFalseTofalse(std::string text);

// Logs "error = <message>\r\nLine = <line> " and shows the message in an untitled message box.
void Anerror(std::string message, std::string line);

} // namespace tool
