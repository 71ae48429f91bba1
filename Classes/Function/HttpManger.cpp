/*
 * Keeps heap-allocated response bodies in a multimap that owns them until takeFirst hands one out;
 * every method holds the same lock for its whole run.
 */
#include "Function/HttpManger.h"

#include "hostkit/base/ThreadSafety.h"

HttpManger::HttpManger() : bodies_(10) {}

HttpManger::~HttpManger() {
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    for (auto& entry : bodies_)
        delete entry.second;
    bodies_.clear();
}

bool HttpManger::insert(const std::string& tag, const std::vector<char>* bytes) {
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    if (bytes == nullptr || bytes->empty())
        return false;
    bodies_.emplace(tag, new Https(bytes->data(), bytes->size()));
    return true;
}

Https* HttpManger::takeFirst(std::string& tag) {
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    if (bodies_.empty())
        return nullptr;
    auto first = bodies_.begin();
    // Tag and pointer are copied out before the erase destroys the entry; afterwards the caller
    // must delete the body.
    tag = first->first;
    Https* body = first->second;
    bodies_.erase(first);
    return body;
}

size_t HttpManger::size() {
    hostkit::LockGuard<NKTMutex> lock(mutex_);
    return bodies_.size();
}
