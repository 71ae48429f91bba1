/*
 * Cuts pieces out of texts by position, by delimiter or by repeated splitting. The delimiter forms
 * of mid first find their bounds, then hand an int start and count to the positional form, which
 * does the range checks. A count of 0 means the rest of the text there, so a delimiter cut whose
 * bounds coincide also runs to the end: "()" cut exclusively between its brackets gives ")". Texts
 * come in by value, so only jumpString changes the caller's string.
 */
#include "Basic/TextCut.h"

#include <cstring>

std::string mid(std::string text, int start, int count) {
    if (count < 0 || start < 0 || static_cast<size_t>(start) >= text.size()) {
        return std::string();
    }
    if (count == 0) {
        return text.substr(static_cast<size_t>(start));
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

std::string mid2(std::string text, int start, int count) {
    return mid(std::move(text), start, count);
}

namespace {

// Positions in a text fit an int for every text this program cuts; longer ones clamp, and the
// cut then runs to the end.
int clampPos(size_t pos) {
    return pos > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(pos);
}

} // namespace

std::string mid(std::string text, char open, char close, bool exclusive) {
    size_t start = 0;
    if (open != '\0') {
        start = text.find(open);
        if (start == std::string::npos) {
            return std::string();
        }
        if (exclusive) {
            ++start;
        }
    }
    int count = 0;
    if (close != '\0') {
        const size_t end = text.find(close);
        if (end == std::string::npos) {
            return std::string();
        }
        // A close before the start makes the count negative, which the positional form answers
        // with an empty text. For "a=b;" cut exclusively from '=' to ';', start is 2, end is 3 and
        // the count of 1 gives "b".
        if (end != 0) {
            count = clampPos(end) - clampPos(start);
        }
    }
    return mid(std::move(text), clampPos(start), count);
}

std::string mid(std::string text, const char* open, const char* close, bool exclusive) {
    // A null text becomes an empty one, which find places at position 0: without an open text the
    // cut starts at the beginning, and without a close text the count is 0, so it runs to the end.
    const char* o = open != nullptr ? open : "";
    const char* c = close != nullptr ? close : "";
    size_t start = text.find(o);
    const size_t end = text.find(c);
    if (start == std::string::npos || end == std::string::npos) {
        return std::string();
    }
    if (exclusive) {
        start += std::strlen(o);
    }
    const int count = end < start ? clampPos(end) : clampPos(end) - clampPos(start);
    return mid(std::move(text), clampPos(start), count);
}

std::string remove(std::string text, char c) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch != c) {
            out.push_back(ch);
        }
    }
    return out;
}

std::string jumpString(std::string& text, char separator) {
    // Text shrinks on each call, so a loop that splits until it is empty ends. ";a" is not split
    // and comes back whole.
    const size_t at = separator == '\0' ? std::string::npos : text.find(separator);
    if (at == std::string::npos || at == 0) {
        std::string whole;
        whole.swap(text);
        return whole;
    }
    std::string token = text.substr(0, at);
    text.erase(0, at + 1);
    return token;
}
