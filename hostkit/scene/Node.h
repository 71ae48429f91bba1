#pragma once
// The node tree. A parent holds a reference to each child. Children keep the order they were
// added in for every lookup; drawing and touch order is (local z, order of adding).
//
// Running: a node runs between its onEnter and its onExit. Adding a child to a running parent
// enters the child inside the add call (onEnter, then onEnterTransitionDidFinish once the parent
// has finished its own); removing a running child exits it at once, then cleans it up when asked.
// Cleanup stops the node's actions and timers, and those of its subtree. Timers, actions and
// event listeners of a node take effect only while it runs; while one of them is called, the
// node and its ancestors stay alive. Overrides of the lifecycle hooks
// must call the base version, which carries the call to the children.
//
// Geometry: position is the anchor's place in the parent's space; the anchor is a fraction of
// the content size, ignored for placement when ignoresAnchor() (layers and scenes). Rotation is
// in degrees, clockwise. Bounding boxes are in the parent's space.
//
// Main thread only; adding and removing children check it in debug builds (MainThread.h).

#include "hostkit/scene/Geometry.h"
#include "hostkit/scene/Ref.h"
#include "hostkit/scene/Scheduler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

class Action;
class Scene;

class Node : public Ref {
public:
    Node();
    ~Node() override;

    // The create idiom's second step; true when the node is usable.
    virtual bool init();

    // Tree
    void add(Node* child);
    void add(Node* child, int localZ);
    void add(Node* child, int localZ, int tag);
    void add(Node* child, int localZ, const std::string& name);
    Node* parent() const { return parent_; }
    // In order of adding.
    const std::vector<Node*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    // Removing a node that is not a child (or null) does nothing.
    void remove(Node* child, bool cleanup = true);
    void removeByTag(int tag, bool cleanup = true);
    void removeByName(const std::string& name, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);

    // Lookups: the earliest added match, null when none. The recursive forms search the
    // subtree below this node depth-first, pre-order.
    Node* childByTag(int tag) const;
    Node* childByName(const std::string& name) const;
    Node* findByTag(int tag) const;
    Node* findByName(const std::string& name) const;
    // The children in drawing order: (local z, order of adding).
    std::vector<Node*> childrenInDrawOrder() const;
    // The scene at the root of this node's tree, or null.
    Scene* scene() const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int localZ() const { return localZ_; }
    void setLocalZ(int z) { localZ_ = z; }
    // Not owned.
    void* userData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

    // Geometry
    const Point& position() const { return position_; }
    void setPosition(const Point& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = Point(x, y); }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    const Point& anchor() const { return anchor_; }
    void setAnchor(const Point& a) { anchor_ = a; }
    bool ignoresAnchor() const { return ignoresAnchor_; }
    void setIgnoresAnchor(bool ignore) { ignoresAnchor_ = ignore; }
    const Size& contentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size) { contentSize_ = size; }
    // scale() is the x scale; setScale(s) sets both.
    float scale() const { return scaleX_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float sx) { scaleX_ = sx; }
    void setScaleY(float sy) { scaleY_ = sy; }
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    Affine toParentTransform() const;
    Affine toWorldTransform() const;
    Rect boundingBox() const;
    Point toNodeSpace(const Point& world) const;
    Point toWorldSpace(const Point& local) const;

    // Look
    std::uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    const Color3& color() const { return color_; }
    virtual void setColor(const Color3& color) { color_ = color; }
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // Visible itself and every ancestor.
    bool isVisibleInTree() const;

    // Lifecycle
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void cleanup();

    // Timers on the director's scheduler, bound to this node (seconds; see Scheduler.h).
    void scheduleEveryFrame(const std::string& key, TimerFn fn);
    void scheduleEvery(const std::string& key, TimerFn fn, double intervalSeconds,
                       long repeats = kRepeatForever, double delaySeconds = -1);
    void scheduleOnce(const std::string& key, TimerFn fn, double delaySeconds);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;

    // Actions on the director's action manager (see Action.h). Answers the action.
    Action* run(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    size_t runningActionCount() const;

private:
    void insertChild(Node* child, int localZ);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    unsigned long arrival_ = 0;
    int tag_ = -1;
    std::string name_;
    int localZ_ = 0;
    void* userData_ = nullptr;
    Point position_;
    Point anchor_;
    bool ignoresAnchor_ = false;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    std::uint8_t opacity_ = 255;
    Color3 color_;
    bool visible_ = true;
    bool running_ = false;
    bool transitionDone_ = false;
};

// Holds the node and each of its ancestors while the answer lives. The dispatchers wrap every
// timer, action, touch and key callback in it, so a handler may take away the dialog it sits in
// and still use that dialog until it returns.
std::vector<RefPtr<Node>> keepWithAncestors(Node* node);

} // namespace hostkit
