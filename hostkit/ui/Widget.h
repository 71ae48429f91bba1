#pragma once
// The base of every UI widget: a node that takes touches of its own.
//
// A widget takes part in a touch when it and all its ancestors are visible, it is enabled and
// touch-enabled, and the touch begins inside its content rectangle; it then swallows the touch.
// The touch handler gets began, moved, ended or cancelled; a touch that ends outside the widget
// ends as cancelled, and so does one ending after the widget was disabled, hidden or made
// untouchable. After an ended inside, the click handler runs. The widget (and so the
// sender) stays alive until both handlers have returned, even when a handler removes it.
//
// Size: a widget whose size follows its content (text, picture) recomputes it when the content
// changes. Setting a content size pins it: the size stays as set until setSizeFollowsContent(true).
//
// Clone copies the node properties, the widget state, both handlers and, recursively, the
// children. A kind derived outside hostkit clones as its nearest hostkit kind unless it
// overrides makeInstance (and copyFrom for its own members).

#include "hostkit/scene/Events.h"
#include "hostkit/scene/Node.h"

#include <functional>
#include <string>

namespace hostkit {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Widget : public Node {
public:
    using TouchHandler = std::function<void(Ref* sender, TouchPhase phase)>;
    using ClickHandler = std::function<void(Ref* sender)>;

    Widget();
    ~Widget() override;
    bool init() override;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    // True between a claimed began and its end while the touch is inside.
    bool isPressed() const { return pressed_; }

    void setTouchHandler(TouchHandler handler) { touchHandler_ = std::move(handler); }
    void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }
    bool hasTouchHandler() const { return static_cast<bool>(touchHandler_); }
    bool hasClickHandler() const { return static_cast<bool>(clickHandler_); }

    bool sizeFollowsContent() const { return sizeFollowsContent_; }
    void setSizeFollowsContent(bool follows);
    // Pins the size (see above).
    void setContentSize(const Size& size) override;

    // Whether a world point lies inside the content rectangle.
    bool hitTest(const Point& world) const;
    // Visible with all its ancestors, enabled and touch-enabled.
    bool takesTouches() const;
    // Whether a touch at the world point would reach this widget at all.
    bool acceptsTouchAt(const Point& world) const;
    // World points of the current or last touch.
    const Point& touchBeganAt() const { return touchBeganAt_; }
    const Point& touchMovedAt() const { return touchMovedAt_; }
    const Point& touchEndedAt() const { return touchEndedAt_; }

    // A new, autoreleased copy of the widget and its subtree.
    Widget* clone() const;

    void onEnter() override;
    void onExit() override;

protected:
    // A fresh, initialised widget of this kind (owned by the caller, count 1).
    virtual Widget* makeInstance() const;
    // Copies this kind's state from `source` (same kind); overrides call the base version.
    virtual void copyFrom(const Widget& source);
    // Sets the size from the content while the size follows it.
    virtual void fitToContent() {}
    // Used by kinds that react to a finished press (check boxes toggle); runs after the click.
    virtual void afterRelease() {}
    // Whether clone() copies this child with the generic subtree copy; kinds that copy some
    // children themselves in copyFrom answer false for those.
    virtual bool clonesChild(const Node* child) const { return child != nullptr; }
    // A touch phase of a widget below this one; list views pick their items from it.
    virtual void descendantTouched(Widget* source, TouchPhase phase);
    // A touch phase of this widget, after its touch handler; scroll views report drags.
    virtual void touched(TouchPhase) {}
    // Sets the content size without pinning it.
    void setFittedSize(const Size& size) { Node::setContentSize(size); }
    virtual void pressedChanged() {}

private:
    friend Node* cloneNode(const Node* node);
    bool onBegan(const Touch& touch);
    void onMoved(const Touch& touch);
    void onEnded(const Touch& touch);
    void onCancelled(const Touch& touch);
    void report(TouchPhase phase);
    void setPressed(bool pressed);

    bool enabled_ = true;
    bool touchEnabled_ = false;
    bool pressed_ = false;
    bool sizeFollowsContent_ = true;
    TouchHandler touchHandler_;
    ClickHandler clickHandler_;
    ListenerId listener_ = 0;
    Point touchBeganAt_;
    Point touchMovedAt_;
    Point touchEndedAt_;
};

// The size of a picture file, false (with a log line naming `who`) when it cannot be loaded.
bool pictureSize(const std::string& picture, const std::string& who, Size* size);

// Copies the plain node properties (tag, name, z, geometry, look, visibility; not user data).
void copyNodeProperties(Node& to, const Node& from);
// A new, autoreleased copy of a node with its subtree: plain nodes, sprites, armatures and
// widgets copy as their kind; other node kinds copy as plain nodes with their properties (and a
// log line). Null for null.
Node* cloneNode(const Node* node);

} // namespace hostkit
