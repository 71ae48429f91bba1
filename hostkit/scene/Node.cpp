/*
 * Implements the scene tree: ownership of children, life-cycle calls, lookup and transforms. A
 * parent holds one reference to each child, while the child's parent pointer is plain. Enter,
 * transition-finished, exit and cleanup calls pass down the tree, walking copies of the child list
 * because callbacks may add or remove nodes. Timers and actions are kept by the Director's
 * scheduler and action manager under the node's address, so cleanup and the destructor both take
 * them out.
 */
#include "hostkit/scene/Node.h"

#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Events.h"
#include "hostkit/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace hostkit {
namespace {

// A global rising number that orders siblings of equal z by when they were added.
unsigned long nextArrival() {
    static unsigned long counter = 0;
    return ++counter;
}

} // namespace

// A child does not keep its parent alive, so holding the node alone would let a callback free the
// ancestors above it.
std::vector<RefPtr<Node>> keepWithAncestors(Node* node) {
    std::vector<RefPtr<Node>> kept;
    for (Node* n = node; n; n = n->parent())
        kept.emplace_back(n);
    return kept;
}

Node::Node() = default;

Node::~Node() {
    Director& d = Director::get();
    // These three refer to the node by plain pointer and must forget it before its memory goes.
    d.scheduler().unscheduleAll(this);
    d.actionManager().removeAllFor(this);
    d.events().removeListenersOf(this);
    for (Node* child : children_) {
        // A child someone else still holds outlives this node, so its parent pointer must not be
        // left dangling.
        child->parent_ = nullptr;
        child->release();
    }
}

bool Node::init() {
    return true;
}

void Node::add(Node* child) {
    // The child keeps the z it already has.
    insertChild(child, child ? child->localZ_ : 0);
}

void Node::add(Node* child, int localZ) {
    insertChild(child, localZ);
}

void Node::add(Node* child, int localZ, int tag) {
    // The tag is set even when insertChild then refuses the child; the name overload works the
    // same way.
    if (child)
        child->tag_ = tag;
    insertChild(child, localZ);
}

void Node::add(Node* child, int localZ, const std::string& name) {
    if (child)
        child->name_ = name;
    insertChild(child, localZ);
}

void Node::insertChild(Node* child, int localZ) {
    assertMainThread("Node::add");
    if (!child) {
        logText("Node::add: null child ignored");
        return;
    }
    if (child->parent_) {
        logText("Node::add: the child already has a parent; ignored");
        return;
    }
    // Starts at this node, so adding a node to itself is refused too. A cycle would make the walks
    // up the parents endless.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            logText("Node::add: a node cannot be added below itself; ignored");
            return;
        }
    }
    // This is the parent's reference, given back by remove or the destructor.
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = nextArrival();
    children_.push_back(child);
    if (running_) {
        // onEnter may remove the child from this node, which could drop its last reference while
        // it is still being used here.
        RefPtr<Node> keep(child);
        child->onEnter();
        // The second call is due only if this node has had its own, and only if the child is still
        // here and running after onEnter.
        if (transitionDone_ && child->parent_ == this && child->running_)
            child->onEnterTransitionDidFinish();
    }
}

void Node::remove(Node* child, bool cleanup) {
    assertMainThread("Node::remove");
    if (!child || child->parent_ != this)
        return;
    RefPtr<Node> keep(child);
    // The child exits and cleans up while still attached, so its callbacks can reach the parent
    // and the scene.
    if (child->running_)
        child->onExit();
    if (cleanup)
        child->cleanup();
    // onExit may already have detached it.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    children_.erase(it);
    child->parent_ = nullptr;
    // Memory stays valid until keep goes out of scope, even if this was the last counted
    // reference.
    child->release();
}

void Node::removeByTag(int tag, bool cleanup) {
    // Takes out the first direct child with the tag. With no match remove gets null and does
    // nothing.
    remove(childByTag(tag), cleanup);
}

void Node::removeByName(const std::string& name, bool cleanup) {
    remove(childByName(name), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_)
        parent_->remove(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    // A child that a callback has already detached fails the parent check in remove and is
    // skipped.
    for (auto& child : copy)
        remove(child.get(), cleanup);
}

Node* Node::childByTag(int tag) const {
    for (Node* c : children_) {
        if (c->tag_ == tag)
            return c;
    }
    return nullptr;
}

Node* Node::childByName(const std::string& name) const {
    for (Node* c : children_) {
        if (c->name_ == name)
            return c;
    }
    return nullptr;
}

Node* Node::findByTag(int tag) const {
    for (Node* c : children_) {
        if (c->tag_ == tag)
            return c;
        // The search goes depth first, so a match deep below the first child wins over the second
        // child itself.
        if (Node* below = c->findByTag(tag))
            return below;
    }
    return nullptr;
}

Node* Node::findByName(const std::string& name) const {
    for (Node* c : children_) {
        if (c->name_ == name)
            return c;
        if (Node* below = c->findByName(name))
            return below;
    }
    return nullptr;
}

std::vector<Node*> Node::childrenInDrawOrder() const {
    // Sorting a copy leaves the stored list in the order of adding.
    std::vector<Node*> order = children_;
    std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_)
            return a->localZ_ < b->localZ_;
        return a->arrival_ < b->arrival_;
    });
    return order;
}

Scene* Node::scene() const {
    const Node* root = this;
    while (root->parent_)
        root = root->parent_;
    // Null when the topmost node is not a scene, as in a tree not yet attached to one. A scene
    // without a parent answers itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

Affine Node::toParentTransform() const {
    Point anchorPoints =
        ignoresAnchor_ ? Point()
                       : Point(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    // Clockwise degrees: a positive angle turns +x towards -y.
    double radians = -static_cast<double>(rotation_) * 3.14159265358979323846 / 180.0;
    // At rotation 90 the cosine is 0 and the sine -1, so (1, 0) turns to (0, -1).
    float cs = static_cast<float>(std::cos(radians));
    float sn = static_cast<float>(std::sin(radians));
    Affine t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    // The translation is chosen so that the anchor point lands on the position. An unrotated,
    // unscaled 100 x 50 node anchored at its middle and placed at (200, 100) gets tx 150 and ty
    // 75.
    t.tx = position_.x - (t.a * anchorPoints.x + t.c * anchorPoints.y);
    t.ty = position_.y - (t.b * anchorPoints.x + t.d * anchorPoints.y);
    return t;
}

Affine Node::toWorldTransform() const {
    Affine t = toParentTransform();
    // Each ancestor's transform is applied after those below it, so the walk must go from the node
    // upwards.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->toParentTransform().after(t);
    return t;
}

Rect Node::boundingBox() const {
    Affine t = toParentTransform();
    // All four corners are needed, since rotation or a negative scale can make any of them the
    // extreme one. The box is in the parent's space.
    Point corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                        t.apply({0, contentSize_.height}),
                        t.apply({contentSize_.width, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Point Node::toNodeSpace(const Point& world) const {
    // If the node or an ancestor has a scale of 0, the inverse is all zeros and the result is (0,
    // 0).
    return toWorldTransform().inverse().apply(world);
}

Point Node::toWorldSpace(const Point& local) const {
    return toWorldTransform().apply(local);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_)
            return false;
    }
    return true;
}

void Node::onEnter() {
    // Set before the children enter, so a child added by a callback is entered by insertChild; the
    // running check below then keeps it from entering twice.
    running_ = true;
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& child : copy) {
        if (child->parent_ == this && !child->running_)
            child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    transitionDone_ = true;
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& child : copy) {
        // Passes over children that already got this call from insertChild or have stopped running
        // in the meantime.
        if (child->parent_ == this && child->running_ && !child->transitionDone_)
            child->onEnterTransitionDidFinish();
    }
}

void Node::onExit() {
    // Cleared first, so a child added while the others exit is not entered.
    running_ = false;
    transitionDone_ = false;
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& child : copy) {
        if (child->parent_ == this && child->running_)
            child->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& child : copy)
        child->cleanup();
}

void Node::scheduleEveryFrame(const std::string& key, TimerFn fn) {
    Director::get().scheduler().scheduleEveryFrame(this, key, std::move(fn));
}

void Node::scheduleEvery(const std::string& key, TimerFn fn, double intervalSeconds, long repeats,
                         double delaySeconds) {
    // A negative delay goes on as exactly -1 instead of being converted, so -0.5 also becomes -1.
    Director::get().scheduler().scheduleInterval(
        this, key, std::move(fn), secondsToMicros(intervalSeconds), repeats,
        delaySeconds < 0 ? -1 : secondsToMicros(delaySeconds));
}

void Node::scheduleOnce(const std::string& key, TimerFn fn, double delaySeconds) {
    Director::get().scheduler().scheduleOnce(this, key, std::move(fn),
                                             secondsToMicros(delaySeconds));
}

void Node::unschedule(const std::string& key) {
    Director::get().scheduler().unschedule(this, key);
}

void Node::unscheduleAll() {
    Director::get().scheduler().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::get().scheduler().isScheduled(this, key);
}

Action* Node::run(Action* action) {
    Director::get().actionManager().add(action, this);
    return action;
}

void Node::stopAction(Action* action) {
    Director::get().actionManager().remove(action);
}

void Node::stopAllActions() {
    Director::get().actionManager().removeAllFor(this);
}

size_t Node::runningActionCount() const {
    return Director::get().actionManager().countFor(this);
}

} // namespace hostkit
