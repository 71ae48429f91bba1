#pragma once
// Input and custom events, dispatched synchronously on the main thread.
//
// Touch (one touch at a time): listeners are bound to nodes and take part only while their node
// runs. A began goes to the listeners front-most first: the reverse of drawing order over the
// running scene (a node's children with z < 0 are drawn before it, the others after it; equal z
// in order of adding; several listeners on one node: the later added first). A listener claims
// the touch by answering true from its began; moved, ended and cancelled then reach only the
// claiming listeners. A swallowing claim stops the began from reaching the listeners behind it;
// an unclaimed began passes on. The node of a touch or key listener being called, and every
// ancestor of it, stay alive until the call returns. Widgets plug in as touch listeners on
// themselves that do their own hit test in began.
//
// Keyboard: key listeners bound to running nodes, all of them called, front-most first.
//
// Custom events: listeners by event name, not bound to nodes (they outlive scene changes until
// removed), called in the order they were added. A listener added during a dispatch is first
// called by the next dispatch; one removed during a dispatch is not called after its removal.

#include "hostkit/scene/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostkit {

class Node;

using ListenerId = std::uint64_t; // 0 is never a valid id

// Points are in world (scene) space.
struct Touch {
    Point location;
    Point previousLocation;
    Point startLocation;
};

struct TouchListener {
    std::function<bool(const Touch&)> onBegan; // true claims the touch
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallows = false;
};

// Key codes in the game's numbering.
constexpr int kKeyBack = 6;

struct KeyListener {
    std::function<void(int keyCode)> onPressed;
    std::function<void(int keyCode)> onReleased;
};

struct CustomEvent {
    std::string name;
    void* userData = nullptr;
};
using CustomListenerFn = std::function<void(CustomEvent&)>;

class EventDispatcher {
public:
    ListenerId addTouchListener(Node* node, TouchListener listener);
    ListenerId addKeyListener(Node* node, KeyListener listener);
    ListenerId addCustomListener(const std::string& name, CustomListenerFn fn);

    // Any kind of listener, by id; harmless for an unknown id.
    void removeListener(ListenerId id);
    // Every touch and key listener bound to the node (its destructor does this).
    void removeListenersOf(const Node* node);
    void removeCustomListeners(const std::string& name);
    size_t customListenerCount(const std::string& name) const;
    size_t listenerCountOf(const Node* node) const;
    void clear();

    // Touch entry points (the platform, or a test's frame driver). began answers whether any
    // listener claimed the touch.
    bool touchBegan(const Point& location);
    void touchMoved(const Point& location);
    void touchEnded(const Point& location);
    void touchCancelled(const Point& location);

    void keyPressed(int keyCode);
    void keyReleased(int keyCode);

    void dispatchCustom(const std::string& name, void* userData = nullptr);

private:
    struct NodeEntry {
        ListenerId id = 0;
        Node* node = nullptr;
        bool isTouch = true;
        TouchListener touch;
        KeyListener key;
        bool removed = false;
    };
    struct CustomEntry {
        ListenerId id = 0;
        std::string name;
        CustomListenerFn fn;
        bool removed = false;
    };
    // A new entry bound to node, filed with the node listeners; null (with a log line naming
    // what) for a null node.
    std::shared_ptr<NodeEntry> addNodeEntry(Node* node, bool touch, const char* what);
    // Running listeners of one kind, front-most first.
    std::vector<std::shared_ptr<NodeEntry>> frontFirst(bool touch) const;
    void finishTouch(const Point& location, bool ended);

    std::vector<std::shared_ptr<NodeEntry>> nodeListeners_;
    std::vector<std::shared_ptr<CustomEntry>> customListeners_;
    std::vector<std::shared_ptr<NodeEntry>> claimed_;
    Touch touch_;
    bool touchActive_ = false;
    ListenerId nextId_ = 1;
};

} // namespace hostkit
