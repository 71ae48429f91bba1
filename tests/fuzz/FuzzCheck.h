#pragma once
// Shared by the fuzz targets: a check that aborts (so libFuzzer records the input) and the
// content of record trees compared without regard to hash order.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzzcheck {

using Pairs = std::map<std::string, std::string>;
using Groups = std::map<std::string, Pairs>;
using Managers = std::map<std::string, Groups>;

inline Pairs pairsOf(const Levels& r) {
    Pairs p;
    if (r.entries() != nullptr) {
        for (const auto& e : *r.entries()) {
            p[e.first] = e.second.read();
        }
    }
    return p;
}

// Groups that never had an entry write nothing, so they are left out here as well.
inline Groups groupsOf(const LevelManage& m) {
    Groups g;
    for (const auto& group : m.groups()) {
        if (group.second->entries() != nullptr) {
            g[group.first] = pairsOf(*group.second);
        }
    }
    return g;
}

inline Managers managersOf(const sLevelManage& s) {
    Managers all;
    for (const auto& m : s.managers()) {
        Groups g = groupsOf(*m.second);
        if (!g.empty()) {
            all[m.first] = g;
        }
    }
    return all;
}

inline bool freeOf(const std::string& text, const char* forbidden) {
    return text.find_first_of(forbidden) == std::string::npos;
}

// Content the text writers can put down without ambiguity: no structure characters, nothing
// empty.
inline bool plainPairs(const Pairs& p, const char* forbidden) {
    for (const auto& e : p) {
        if (e.first.empty() || e.second.empty() || !freeOf(e.first, forbidden) ||
            !freeOf(e.second, forbidden)) {
            return false;
        }
    }
    return true;
}

inline bool plainGroups(const Groups& g, const char* forbidden) {
    for (const auto& group : g) {
        if (group.first.empty() || !freeOf(group.first, "=[]^") ||
            !plainPairs(group.second, forbidden)) {
            return false;
        }
    }
    return true;
}

// Every manager with groups is written, also one whose groups are all left out, so its name
// has to be plain as well.
inline bool plainManagers(const sLevelManage& s) {
    for (const auto& m : s.managers()) {
        if (!m.second->groups().empty() && (m.first.empty() || !freeOf(m.first, "=[]^"))) {
            return false;
        }
    }
    for (const auto& m : managersOf(s)) {
        if (!plainGroups(m.second, ",[]^")) {
            return false;
        }
    }
    return true;
}

// Takes a new[] text from a writer; "" for null.
inline std::string take(char* buffer) {
    std::unique_ptr<char[]> owned(buffer);
    return buffer == nullptr ? std::string() : std::string(buffer);
}

// A script manager the script writer can put down so that the reader reads it back the same.
inline bool scriptWritable(const LevelManage& m) {
    for (const auto& group : m.groups()) {
        const std::string& name = group.first;
        if (name.empty() || name == "end" || name == "OVER" || !freeOf(name, "[]\r\n") ||
            name.find('\0') != std::string::npos) {
            return false;
        }
        for (const auto& e : pairsOf(*group.second)) {
            const std::string& key = e.first;
            const std::string& value = e.second;
            if (key.empty() || !freeOf(key, " =;[]\r\n") || key.compare(0, 2, "//") == 0 ||
                !freeOf(value, "=;[]\r\n") || (!value.empty() && value[0] == ' ')) {
                return false;
            }
        }
    }
    return true;
}

} // namespace fuzzcheck
