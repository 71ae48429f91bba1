#include "Basic/NKTFormat.h"

#include <cstdio>
#include <vector>

namespace {
constexpr size_t kLimit = 102400; // the result's room, its NUL included
}

std::string logs(const char* format, va_list arguments) {
    if (format == nullptr) {
        return std::string();
    }
    // Most results are short: one pass into a small buffer, a second only for long ones.
    char small[512];
    va_list again;
    va_copy(again, arguments);
    const int needed = std::vsnprintf(small, sizeof small, format, arguments);
    if (needed < 0) {
        va_end(again);
        return std::string();
    }
    if (static_cast<size_t>(needed) < sizeof small) {
        va_end(again);
        return std::string(small, static_cast<size_t>(needed));
    }
    const size_t room = static_cast<size_t>(needed) + 1 < kLimit ? needed + 1 : kLimit;
    std::vector<char> large(room);
    std::vsnprintf(large.data(), room, format, again);
    va_end(again);
    return std::string(large.data(), room - 1);
}

std::string NKTFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = logs(format, arguments);
    va_end(arguments);
    return text;
}
