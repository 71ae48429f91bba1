#pragma once
// Reference-counted objects of the scene (main thread only).
//
// A new Ref starts with one reference that its creator owns. The create idiom hands that
// reference to the release pool: create<T>(args...) constructs a T, calls its init(args...) and
// on success autoreleases it, so it dies at the end of the current frame unless something
// retained it meanwhile (a parent, a running action, a RefPtr); on failure it deletes it and
// answers null.

#include <cstddef>
#include <utility>
#include <vector>

namespace hostkit {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Deletes the object when the count reaches 0.
    void release();
    // Hands one reference to the release pool: released at the end of the frame.
    Ref* autorelease();
    unsigned referenceCount() const { return count_; }

private:
    unsigned count_ = 1;
};

// Releases what was autoreleased; the director calls it at the end of every frame.
void drainReleasePool();
size_t releasePoolSize();

template <class T, class... Args>
T* create(Args&&... initArgs) {
    T* object = new T();
    if (!object->init(std::forward<Args>(initArgs)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Holds one reference for as long as it lives.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_)
            p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        T* p = p_;
        p_ = nullptr;
        if (p)
            p->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator!=(const RefPtr& o) const { return p_ != o.p_; }

private:
    T* p_ = nullptr;
};

} // namespace hostkit
