/*
 * Keeps listeners for touches, keys and named events and calls them synchronously. Touch and key
 * listeners share one list bound to nodes, which is sorted afresh for each began or key event from
 * the running scene's drawing order. A began fills the claimed list, later moves read it, and an
 * end or cancel empties it. Dispatch loops work on copies of the lists, so callbacks may add or
 * remove listeners; the removed flag on the shared entries tells a running loop to skip them.
 */
#include "hostkit/scene/Events.h"

#include "hostkit/base/Log.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Node.h"
#include "hostkit/scene/Scene.h"

#include <algorithm>
#include <unordered_map>

namespace hostkit {
namespace {

// Numbers the nodes of a tree in drawing order.
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, size_t>& order) {
    // Children below z 0 come first, then the node, then the rest. With children at z -1, 0 and 2
    // and no deeper nodes, the child at -1 gets 0, the node 1 and the others 2 and 3.
    std::vector<Node*> kids = node->childrenInDrawOrder();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZ() < 0; ++i)
        numberInDrawOrder(kids[i], order);
    // The right side is evaluated before the map inserts the key (C++17), so numbering starts at
    // 0.
    order[node] = order.size();
    for (; i < kids.size(); ++i)
        numberInDrawOrder(kids[i], order);
}

// Marks the entry with id removed and takes it out of entries; false when none has it.
template <typename Entry>
bool unfile(std::vector<std::shared_ptr<Entry>>& entries, ListenerId id) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->removed = true;
            // Erasing alone would not stop a dispatch in progress, whose copy of the list still
            // holds the entry; the mark set above does.
            entries.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace

std::shared_ptr<EventDispatcher::NodeEntry> EventDispatcher::addNodeEntry(Node* node, bool touch,
                                                                          const char* what) {
    if (!node) {
        logText(std::string(what) + ": null node ignored");
        return nullptr;
    }
    auto e = std::make_shared<NodeEntry>();
    // Node and custom listeners draw ids from the same counter, so an id names one listener across
    // both lists.
    e->id = nextId_++;
    e->node = node;
    e->isTouch = touch;
    nodeListeners_.push_back(e);
    return e;
}

ListenerId EventDispatcher::addTouchListener(Node* node, TouchListener listener) {
    std::shared_ptr<NodeEntry> e = addNodeEntry(node, true, "addTouchListener");
    if (!e)
        return 0;
    e->touch = std::move(listener);
    return e->id;
}

ListenerId EventDispatcher::addKeyListener(Node* node, KeyListener listener) {
    std::shared_ptr<NodeEntry> e = addNodeEntry(node, false, "addKeyListener");
    if (!e)
        return 0;
    e->key = std::move(listener);
    return e->id;
}

ListenerId EventDispatcher::addCustomListener(const std::string& name, CustomListenerFn fn) {
    auto e = std::make_shared<CustomEntry>();
    e->id = nextId_++;
    e->name = name;
    e->fn = std::move(fn);
    customListeners_.push_back(e);
    return e->id;
}

void EventDispatcher::removeListener(ListenerId id) {
    // A claimed entry stays in the claimed list, where its removed mark makes moves and the finish
    // pass over it.
    if (!unfile(nodeListeners_, id))
        unfile(customListeners_, id);
}

void EventDispatcher::removeListenersOf(const Node* node) {
    auto gone = [&](const std::shared_ptr<NodeEntry>& e) {
        // Entries hold a plain node pointer. The node's destructor comes through here, and the
        // mark keeps running loops from touching that pointer afterwards.
        if (e->node != node)
            return false;
        e->removed = true;
        return true;
    };
    nodeListeners_.erase(std::remove_if(nodeListeners_.begin(), nodeListeners_.end(), gone),
                         nodeListeners_.end());
    claimed_.erase(
        std::remove_if(claimed_.begin(), claimed_.end(), [&](auto& e) { return e->node == node; }),
        claimed_.end());
}

void EventDispatcher::removeCustomListeners(const std::string& name) {
    auto gone = [&](const std::shared_ptr<CustomEntry>& e) {
        if (e->name != name)
            return false;
        e->removed = true;
        return true;
    };
    customListeners_.erase(std::remove_if(customListeners_.begin(), customListeners_.end(), gone),
                           customListeners_.end());
}

size_t EventDispatcher::customListenerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(customListeners_.begin(), customListeners_.end(),
                                             [&](auto& e) { return e->name == name; }));
}

size_t EventDispatcher::listenerCountOf(const Node* node) const {
    return static_cast<size_t>(std::count_if(nodeListeners_.begin(), nodeListeners_.end(),
                                             [&](auto& e) { return e->node == node; }));
}

void EventDispatcher::clear() {
    // Marking comes before emptying the lists, as a loop further up the stack may still hold these
    // entries.
    for (auto& e : nodeListeners_)
        e->removed = true;
    for (auto& e : customListeners_)
        e->removed = true;
    nodeListeners_.clear();
    customListeners_.clear();
    claimed_.clear();
    touchActive_ = false;
}

std::vector<std::shared_ptr<EventDispatcher::NodeEntry>>
EventDispatcher::frontFirst(bool touch) const {
    std::vector<std::shared_ptr<NodeEntry>> result;
    Scene* scene = Director::get().runningScene();
    if (!scene)
        return result;
    std::unordered_map<const Node*, size_t> order;
    numberInDrawOrder(scene, order);
    std::vector<std::pair<size_t, size_t>> keyed; // (draw number, index of adding)
    for (size_t i = 0; i < nodeListeners_.size(); ++i) {
        const auto& e = nodeListeners_[i];
        if (e->isTouch != touch || !e->node->isRunning())
            continue;
        auto it = order.find(e->node);
        // A node can run without being in the scene's tree of children, as a clipping node's
        // stencil does. It has no draw number, so its listeners are left out.
        if (it == order.end())
            continue;
        keyed.emplace_back(it->second, i);
    }
    // Descending pairs put the highest draw number first and, on one node, the latest added.
    // (3,0), (5,1), (5,2) becomes (5,2), (5,1), (3,0).
    std::sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a > b; });
    for (auto& k : keyed)
        result.push_back(nodeListeners_[k.second]);
    return result;
}

bool EventDispatcher::touchBegan(const Point& location) {
    // One touch is tracked at a time, so a touch still active is cancelled at its last location
    // before the new one replaces it.
    if (touchActive_)
        touchCancelled(touch_.location);
    touch_ = Touch{location, location, location};
    touchActive_ = true;
    claimed_.clear();
    for (auto& e : frontFirst(true)) {
        // Checked again for each entry because a listener called earlier in this loop may have
        // removed this one or stopped its node.
        if (e->removed || !e->node->isRunning() || !e->touch.onBegan)
            continue;
        auto keep = keepWithAncestors(e->node);
        bool claims = e->touch.onBegan(touch_);
        // A listener that removes itself during its began gets no claim, even if it answers true,
        // and swallows nothing.
        if (!claims || e->removed)
            continue;
        claimed_.push_back(e);
        if (e->touch.swallows)
            break;
    }
    // With no claim the touch is dropped, and its later moves and end return at once.
    if (claimed_.empty())
        touchActive_ = false;
    return !claimed_.empty();
}

void EventDispatcher::touchMoved(const Point& location) {
    if (!touchActive_)
        return;
    touch_.previousLocation = touch_.location;
    touch_.location = location;
    // A callback may change the claimed list, for example by destroying a node, so the loop walks
    // a copy.
    std::vector<std::shared_ptr<NodeEntry>> targets = claimed_;
    for (auto& e : targets) {
        if (e->removed || !e->touch.onMoved)
            continue;
        auto keep = keepWithAncestors(e->node);
        e->touch.onMoved(touch_);
    }
}

void EventDispatcher::touchEnded(const Point& location) {
    finishTouch(location, true);
}

void EventDispatcher::touchCancelled(const Point& location) {
    finishTouch(location, false);
}

void EventDispatcher::finishTouch(const Point& location, bool ended) {
    if (!touchActive_)
        return;
    touch_.previousLocation = touch_.location;
    touch_.location = location;
    // The state is reset before any callback runs, so a callback can begin a new touch without
    // this one being cancelled or finished twice.
    touchActive_ = false;
    std::vector<std::shared_ptr<NodeEntry>> targets;
    targets.swap(claimed_);
    // A new touch begun in a callback overwrites the member, so the listeners get this copy.
    Touch t = touch_;
    for (auto& e : targets) {
        auto& fn = ended ? e->touch.onEnded : e->touch.onCancelled;
        if (e->removed || !fn)
            continue;
        auto keep = keepWithAncestors(e->node);
        auto call = fn; // the listener may remove itself while it runs
        call(t);
    }
}

void EventDispatcher::keyPressed(int keyCode) {
    for (auto& e : frontFirst(false)) {
        if (e->removed || !e->node->isRunning() || !e->key.onPressed)
            continue;
        auto keep = keepWithAncestors(e->node);
        auto call = e->key.onPressed;
        call(keyCode);
    }
}

void EventDispatcher::keyReleased(int keyCode) {
    for (auto& e : frontFirst(false)) {
        if (e->removed || !e->node->isRunning() || !e->key.onReleased)
            continue;
        auto keep = keepWithAncestors(e->node);
        auto call = e->key.onReleased;
        call(keyCode);
    }
}

void EventDispatcher::dispatchCustom(const std::string& name, void* userData) {
    // Holding the matching entries apart keeps the loop valid while callbacks change the list.
    std::vector<std::shared_ptr<CustomEntry>> snapshot;
    for (auto& e : customListeners_) {
        if (e->name == name)
            snapshot.push_back(e);
    }
    // The listeners share this event by reference, so a change one makes is seen by those after
    // it.
    CustomEvent event{name, userData};
    for (auto& e : snapshot) {
        if (e->removed || !e->fn)
            continue;
        auto call = e->fn;
        call(event);
    }
}

} // namespace hostkit
