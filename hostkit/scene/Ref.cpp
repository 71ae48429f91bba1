#include "hostkit/scene/Ref.h"

#include "hostkit/base/Log.h"

namespace hostkit {
namespace {

std::vector<Ref*>& pool() {
    static std::vector<Ref*>* p = new std::vector<Ref*>;
    return *p;
}

} // namespace

Ref::~Ref() = default;

void Ref::retain() {
    ++count_;
}

void Ref::release() {
    if (count_ == 0) {
        logText("Ref::release on an object with no references left");
        return;
    }
    if (--count_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    pool().push_back(this);
    return this;
}

void drainReleasePool() {
    // Destructors may autorelease more objects; those go in the next round of this drain.
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* r : batch)
            r->release();
    }
}

size_t releasePoolSize() {
    return pool().size();
}

} // namespace hostkit
