#pragma once
// The key-value settings store for per-device flags, kept in memory and persisted as the file
// "settings.db" in the writable folder. Absent keys read false, 0, "" (or the given default).
// Safe from any thread.

#include <map>
#include <mutex>
#include <string>

namespace hostkit {

class Settings {
public:
    static Settings& get();

    bool getBool(const std::string& key, bool def = false);
    void setBool(const std::string& key, bool value);
    int getInt(const std::string& key, int def = 0);
    void setInt(const std::string& key, int value);
    std::string getString(const std::string& key, const std::string& def = "");
    void setString(const std::string& key, const std::string& value);

    // Writes every value to the file in the current writable folder, whole or not at all.
    void flush();
    // Drops what is in memory and reads the file of the current writable folder: a relaunch.
    void reload();
    // How many times flush was called since the last reload, so tests can check "set, then flush".
    int flushCount() const;

    static constexpr const char* kFileName = "settings.db";

private:
    Settings() = default;
    enum class Kind : char { Bool = 'b', Int = 'i', Text = 's' };
    struct Entry {
        Kind kind;
        std::string text; // "1"/"0" for booleans, decimal for integers
    };
    void loadLocked();

    mutable std::mutex mutex_;
    std::map<std::string, Entry> values_;
    bool loaded_ = false;
    int flushes_ = 0;
};

} // namespace hostkit
