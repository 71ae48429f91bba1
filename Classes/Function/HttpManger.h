#pragma once
// Response bodies stored by their request's tag, several per tag, under a recursive lock.
// Completions arrive on the main thread; the lock still guards the map.

#include "Basic/NKTMutex.h"
#include "Function/Https.h"

#include <string>
#include <unordered_map>
#include <vector>

class HttpManger {
public:
    HttpManger();
    // Deletes every stored body.
    ~HttpManger();
    HttpManger(const HttpManger&) = delete;
    HttpManger& operator=(const HttpManger&) = delete;

    // Stores a copy of the bytes under a copy of the tag; false when no bytes are given.
    bool insert(const std::string& tag, const std::vector<char>* bytes);
    // Removes the first stored entry (in the map's order, not the order of insertion), puts
    // its tag into `tag` and hands its body to the caller; null when nothing is stored.
    Https* takeFirst(std::string& tag);
    size_t size();

private:
    NKTMutex mutex_;
    std::unordered_multimap<std::string, Https*> bodies_ HK_GUARDED_BY(mutex_);
};
