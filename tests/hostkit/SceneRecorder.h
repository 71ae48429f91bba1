/*
 * Wraps a node type so that its lifecycle calls leave a trace such as "a.onEnter@b", where b is
 * the running scene at that moment. The overrides note the call first and then pass it to the base
 * class, so an entry stands before whatever that base call sets off. The event list is borrowed
 * and must outlive the nodes, since their destructors write to it too.
 */
#pragma once
// Nodes that write every lifecycle call into one shared list, with the running scene's name as
// seen from inside the call.

#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"

#include <string>
#include <vector>

namespace hktest {

inline std::string runningName() {
    hostkit::Scene* s = hostkit::Director::get().runningScene();
    return s ? s->name() : "-";
}

template <class Base>
class Recorded : public Base {
public:
    static Recorded* make(const std::string& name, std::vector<std::string>* events) {
        auto* n = new Recorded();
        n->setName(name);
        n->events_ = events;
        n->autorelease();
        // Written by hand rather than through note(), so this entry has no "@" part.
        events->push_back(name + ".init");
        return n;
    }
    ~Recorded() override { note("dtor"); }
    void onEnter() override {
        note("onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("didFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExit() override {
        note("onExit");
        Base::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Base::cleanup();
    }

private:
    void note(const std::string& what) {
        events_->push_back(this->name() + "." + what + "@" + runningName());
    }
    std::vector<std::string>* events_ = nullptr;
};

using RecScene = Recorded<hostkit::Scene>;
using RecLayer = Recorded<hostkit::Layer>;
using RecNode = Recorded<hostkit::Node>;

} // namespace hktest
