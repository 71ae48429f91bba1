/*
 * Turns raw touches into pressed state, phase reports and clicks, and clones node trees. A widget
 * listens for touches only between onEnter() and onExit(). A touch runs from onBegan() through
 * onMoved() to onEnded() or onCancelled(), and each step updates the pressed state before it
 * reports to the handler, the widget itself and its widget ancestors. Cloning starts in
 * cloneNode(), which has widgets build and fill their own copies and then recurses into the
 * children.
 */
#include "hostkit/ui/Widget.h"

#include "hostkit/base/Log.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Armature.h"

#include <typeinfo>

namespace hostkit {

Widget::Widget() = default;

Widget::~Widget() = default;

bool Widget::init() {
    return Node::init();
}

// Disabling in the middle of a touch drops the pressed state at once; a release that follows is
// then reported as Cancelled, without a click.
void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled)
        setPressed(false);
}

void Widget::setSizeFollowsContent(bool follows) {
    sizeFollowsContent_ = follows;
    if (follows)
        fitToContent();
}

void Widget::setContentSize(const Size& size) {
    // From here on fitToContent() overrides that check this flag leave the size alone, until
    // setSizeFollowsContent(true) fits again.
    sizeFollowsContent_ = false;
    Node::setContentSize(size);
}

bool Widget::hitTest(const Point& world) const {
    Point local = toNodeSpace(world);
    const Size& s = contentSize();
    return Rect(0, 0, s.width, s.height).contains(local);
}

bool Widget::takesTouches() const {
    return isVisibleInTree() && enabled_ && touchEnabled_;
}

bool Widget::acceptsTouchAt(const Point& world) const {
    return isRunning() && takesTouches() && hitTest(world);
}

void Widget::onEnter() {
    Node::onEnter();
    // A listener_ of 0 means none is registered, so entering twice cannot add a second one.
    if (listener_ == 0) {
        TouchListener l;
        l.swallows = true;
        // The callbacks hold a bare this and do not keep the widget alive, which is why onExit()
        // has to remove the listener.
        l.onBegan = [this](const Touch& t) { return onBegan(t); };
        l.onMoved = [this](const Touch& t) { onMoved(t); };
        l.onEnded = [this](const Touch& t) { onEnded(t); };
        l.onCancelled = [this](const Touch& t) { onCancelled(t); };
        listener_ = Director::get().events().addTouchListener(this, std::move(l));
    }
}

void Widget::onExit() {
    if (listener_ != 0) {
        Director::get().events().removeListener(listener_);
        listener_ = 0;
    }
    setPressed(false);
    Node::onExit();
}

// pressedChanged() runs only on a real change, so the repeated calls from onMoved() cost nothing
// while the finger stays inside.
void Widget::setPressed(bool pressed) {
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    pressedChanged();
}

bool Widget::onBegan(const Touch& touch) {
    if (!acceptsTouchAt(touch.location))
        return false;
    // A handler may drop the last other reference to the widget; this one keeps it alive until the
    // function returns. The other touch callbacks do the same.
    RefPtr<Widget> keep(this);
    touchBeganAt_ = touch.location;
    setPressed(true);
    report(TouchPhase::Began);
    // A handler that removed or disabled the widget gives the touch up.
    return isRunning();
}

void Widget::onMoved(const Touch& touch) {
    RefPtr<Widget> keep(this);
    touchMovedAt_ = touch.location;
    // The pressed state follows the finger: it goes off when the touch slides out and comes back
    // when it returns.
    setPressed(takesTouches() && hitTest(touch.location));
    report(TouchPhase::Moved);
}

void Widget::onEnded(const Touch& touch) {
    RefPtr<Widget> keep(this);
    touchEndedAt_ = touch.location;
    // A widget disabled, hidden or made untouchable during the touch must not click.
    const bool inside = takesTouches() && hitTest(touch.location);
    setPressed(false);
    if (!inside) {
        report(TouchPhase::Cancelled);
        return;
    }
    // The order on a release inside is fixed: pressed state off, Ended report, click, then
    // afterRelease().
    report(TouchPhase::Ended);
    ClickHandler click = clickHandler_; // a handler may replace itself while it runs
    if (click)
        click(this);
    afterRelease();
}

void Widget::onCancelled(const Touch& touch) {
    RefPtr<Widget> keep(this);
    touchEndedAt_ = touch.location;
    setPressed(false);
    report(TouchPhase::Cancelled);
}

void Widget::report(TouchPhase phase) {
    // Ancestors are looked up first: the handler may take the widget out of its tree.
    std::vector<RefPtr<Widget>> ancestors;
    // Nodes that are not widgets are passed over without ending the walk, so a widget above a
    // plain node still hears of the touch. The references keep the ancestors alive while handlers
    // run, and the nearest one is told first.
    for (Node* p = parent(); p; p = p->parent()) {
        if (auto* w = dynamic_cast<Widget*>(p))
            ancestors.emplace_back(w);
    }
    TouchHandler handler = touchHandler_;
    if (handler)
        handler(this, phase);
    touched(phase);
    for (auto& a : ancestors)
        a->descendantTouched(this, phase);
}

void Widget::descendantTouched(Widget*, TouchPhase) {}

Widget* Widget::makeInstance() const {
    Widget* w = new Widget();
    w->init();
    return w;
}

// The handlers are copied too, so a clone calls the same functions but passes itself as the
// widget. The pressed state and the listener are not copied; the clone registers its own in
// onEnter().
void Widget::copyFrom(const Widget& source) {
    copyNodeProperties(*this, source);
    enabled_ = source.enabled_;
    touchEnabled_ = source.touchEnabled_;
    sizeFollowsContent_ = source.sizeFollowsContent_;
    touchHandler_ = source.touchHandler_;
    clickHandler_ = source.clickHandler_;
}

Widget* Widget::clone() const {
    // The cast holds because cloneNode() tests for Widget first and builds the copy with
    // makeInstance().
    return static_cast<Widget*>(cloneNode(this));
}

// On failure *size is left untouched, so callers must check the result before using it.
bool pictureSize(const std::string& picture, const std::string& who, Size* size) {
    Picture* p = PictureCache::get().load(picture);
    if (!p) {
        log("%s: picture %s cannot be loaded", who.c_str(), picture.c_str());
        return false;
    }
    *size = Size(static_cast<float>(p->width()), static_cast<float>(p->height()));
    return true;
}

void copyNodeProperties(Node& to, const Node& from) {
    to.setTag(from.tag());
    to.setName(from.name());
    to.setLocalZ(from.localZ());
    to.setPosition(from.position());
    to.setAnchor(from.anchor());
    to.setIgnoresAnchor(from.ignoresAnchor());
    // The qualified call bypasses Widget::setContentSize(), which would switch off
    // sizeFollowsContent() on a widget.
    to.Node::setContentSize(from.contentSize());
    to.setScale(from.scaleX(), from.scaleY());
    to.setRotation(from.rotation());
    to.setOpacity(from.opacity());
    to.setColor(from.color());
    to.setVisible(from.isVisible());
}

// Returns null for null. The copy is autoreleased, so a caller that wants to keep it must retain
// it or add it to a parent. Children are copied recursively with their z order.
Node* cloneNode(const Node* node) {
    if (!node)
        return nullptr;
    Node* copy = nullptr;
    const auto* widget = dynamic_cast<const Widget*>(node);
    if (auto* w = widget) {
        Widget* cw = w->makeInstance();
        cw->copyFrom(*w);
        copy = cw;
    } else if (auto* s = dynamic_cast<const Sprite*>(node)) {
        Sprite* cs = new Sprite();
        // The sources are tried in turn: frame name, then the frame object, then the picture name.
        // If none works, the sprite is set up empty but still gets the node properties.
        bool shown = !s->frameName().empty() && cs->initFromFrameName(s->frameName());
        if (!shown && s->frame())
            shown = cs->init(s->frame());
        if (!shown && !s->pictureName().empty())
            shown = cs->init(s->pictureName());
        if (!shown)
            cs->init();
        // Copied after init so that the source's size and other properties have the last word.
        copyNodeProperties(*cs, *s);
        copy = cs;
    } else if (auto* a = dynamic_cast<const Armature*>(node)) {
        Armature* ca = new Armature();
        ca->init(a->armatureName());
        // Replays the recorded calls in their order, with the same fade and loop arguments.
        for (const ArmaturePlay& p : a->plays())
            ca->play(p.animation, p.fadeFrames, p.loop);
        copyNodeProperties(*ca, *a);
        copy = ca;
    } else {
        // typeid compares the exact type, so a subclass of Node with no branch above is logged,
        // while a plain Node is copied silently.
        if (typeid(*node) != typeid(Node))
            log("cloneNode: a %s copies as a plain node", typeid(*node).name());
        copy = new Node();
        copy->init();
        copyNodeProperties(*copy, *node);
    }
    for (Node* child : node->children()) {
        // Lets a widget leave out children that its copyFrom() has already recreated, as RichText
        // does with its element nodes.
        if (widget && !widget->clonesChild(child))
            continue;
        Node* c = cloneNode(child);
        copy->add(c, child->localZ());
    }
    copy->autorelease();
    return copy;
}

} // namespace hostkit
