/*
 * Keeps typed settings in a map and stores them as an escaped text file through Files. The first
 * access of a value loads the file, and later ones work on memory until reload. Setters change
 * memory only, so a value survives a restart only after flush. The mutex is held during file work
 * too, which fixes the lock order: Settings first, then Files.
 */
#include "hostkit/files/Settings.h"

#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace hostkit {
namespace {

// File layout: a header line, then one line per key: kind ('b', 'i' or 's'), a space, the key,
// a space, the value. Key and value escape '%', spaces and control bytes as %XX.
const char* const kHeader = "hostkit-settings 1";

std::string escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        // Spaces and line breaks separate fields and lines, so they must not appear raw, and '%'
        // must not look like an escape. "a b%" becomes "a%20b%25". Bytes from 0x80 up pass
        // through, so UTF-8 text stays as it is.
        if (c <= 0x20 || c == '%' || c == 0x7f) {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // Two digits must follow the '%': in "%4", i + 2 equals the size 2 and the text is
        // refused. On failure out may hold the part decoded so far.
        if (i + 2 >= s.size())
            return false;
        int hi = hexValue(s[i + 1]);
        int lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

bool parseInt(const std::string& s, int& out) {
    if (s.empty())
        return false;
    // strtol reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The whole text must be a number, so "12x" fails at 'x'. The int limits matter where long is
    // wider than int.
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

Settings& Settings::get() {
    static Settings* settings = new Settings; // never destroyed: flushes may come during exit
    return *settings;
}

bool Settings::getBool(const std::string& key, bool def) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    auto it = values_.find(key);
    // A key stored as another kind counts as absent; nothing is converted between kinds.
    if (it == values_.end() || it->second.kind != Kind::Bool)
        return def;
    return it->second.text == "1";
}

void Settings::setBool(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // The whole entry is replaced, so setting a key also changes its kind.
    values_[key] = Entry{Kind::Bool, value ? "1" : "0"};
}

int Settings::getInt(const std::string& key, int def) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    auto it = values_.find(key);
    int v = 0;
    if (it == values_.end() || it->second.kind != Kind::Int || !parseInt(it->second.text, v))
        return def;
    return v;
}

void Settings::setInt(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    values_[key] = Entry{Kind::Int, std::to_string(value)};
}

std::string Settings::getString(const std::string& key, const std::string& def) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != Kind::Text)
        return def;
    return it->second.text;
}

void Settings::setString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    values_[key] = Entry{Kind::Text, value};
}

void Settings::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // Counted after loading, because loading resets the counter, and before writing, so failed
    // flushes count too.
    ++flushes_;
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [key, entry] : values_) {
        // The kind's character is written as is: the int 12 under "high score" gives the line "i
        // high%20score 12".
        text.push_back(static_cast<char>(entry.kind));
        text += " " + escape(key) + " " + escape(entry.text) + "\n";
    }
    Files& files = Files::get();
    if (!files.writeWhole(files.writablePath() + kFileName, text.data(), text.size()))
        log("Settings: flush failed, the stored settings are unchanged");
}

void Settings::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
    loadLocked();
}

int Settings::flushCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushes_;
}

void Settings::loadLocked() {
    if (loaded_)
        return;
    // Set before the file is looked at, so a missing or foreign file is not tried again until
    // reload(), and values set meanwhile are not cleared by another load.
    loaded_ = true;
    values_.clear();
    flushes_ = 0;
    Files& files = Files::get();
    std::string path = files.writablePath() + kFileName;
    if (!files.exists(path))
        return;
    std::istringstream in(files.readText(path));
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        log("Settings: %s is not a settings file, starting empty", path.c_str());
        return;
    }
    int bad = 0;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        // Position 2 skips the kind and its space, so this finds the space after the key. Escaping
        // keeps raw spaces out of both fields. An empty value still leaves that space, and substr
        // then returns "".
        size_t sp = line.find(' ', 2);
        std::string key, value;
        bool kindOk = line.size() >= 2 && line[1] == ' ' &&
                      (line[0] == 'b' || line[0] == 'i' || line[0] == 's');
        // kindOk comes first because substr(2) would throw on a line shorter than two characters.
        if (!kindOk || sp == std::string::npos || !unescape(line.substr(2, sp - 2), key) ||
            !unescape(line.substr(sp + 1), value) || key.empty()) {
            ++bad;
            continue;
        }
        // The cast is valid because kindOk admitted just the three letters of Kind. When a key
        // appears twice, the later line wins.
        values_[key] = Entry{static_cast<Kind>(line[0]), value};
    }
    if (bad > 0)
        log("Settings: skipped %d damaged lines in %s", bad, path.c_str());
}

} // namespace hostkit
