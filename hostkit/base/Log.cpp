/*
 * Stores log lines and message boxes in one shared record under a mutex and passes each new entry
 * to the attached sink. log() formats its text and hands it to logText(), which does the storing;
 * messageBox() follows the same pattern with its own list and sink. Entries stay until their clear
 * function is called.
 */
#include "hostkit/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace hostkit {
namespace {

struct Records {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<MessageBoxRecord> boxes;
    LogSink logSink;
    MessageBoxSink boxSink;
};

Records& records() {
    static Records* r = new Records; // never destroyed: threads may log during exit
    return *r;
}

} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its va_list, so it gets a copy and the writing pass keeps args.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        // One extra byte for the terminator vsnprintf writes: "id=7" measures 4, is written into 5
        // and cut back to 4.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(n));
    }
    va_end(args);
    logText(line);
}

void logText(const std::string& line) {
    Records& r = records();
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.lines.push_back(line);
        // The sink is copied under the lock but called after it, so a sink may itself log or read
        // logLines() without deadlock.
        sink = r.logSink;
    }
    if (sink)
        sink(line);
}

std::vector<std::string> logLines() {
    Records& r = records();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.lines;
}

void clearLog() {
    Records& r = records();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.lines.clear();
}

void messageBox(const std::string& text, const std::string& title) {
    Records& r = records();
    MessageBoxSink sink;
    MessageBoxRecord box{text, title};
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.boxes.push_back(box);
        sink = r.boxSink;
    }
    if (sink)
        sink(box);
}

std::vector<MessageBoxRecord> messageBoxes() {
    Records& r = records();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.boxes;
}

void clearMessageBoxes() {
    Records& r = records();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.boxes.clear();
}

// A thread that copied the old sink just before this change may still call it after this returns.
void setLogSink(LogSink sink) {
    Records& r = records();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.logSink = std::move(sink);
}

void setMessageBoxSink(MessageBoxSink sink) {
    Records& r = records();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.boxSink = std::move(sink);
}

} // namespace hostkit
