#pragma once
// The engine log and the untitled platform message box. On a phone these go to the system log
// and a native dialog; here both are recorded so tests can read them, and a sink (the desktop
// launcher's terminal) can be attached to see them as they happen. Safe from any thread.

#include <functional>
#include <string>
#include <vector>

namespace hostkit {

// printf-style; one call is one log line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& line);
std::vector<std::string> logLines();
void clearLog();

struct MessageBoxRecord {
    std::string text;
    std::string title;
};
// Shows a platform message box; the game passes "" as the title for its untitled boxes.
void messageBox(const std::string& text, const std::string& title);
std::vector<MessageBoxRecord> messageBoxes();
void clearMessageBoxes();

// Called for every log line and message box as it happens (null detaches).
using LogSink = std::function<void(const std::string& line)>;
using MessageBoxSink = std::function<void(const MessageBoxRecord& box)>;
void setLogSink(LogSink sink);
void setMessageBoxSink(MessageBoxSink sink);

} // namespace hostkit
