#pragma once
// Reading the running scene the way a player sees it: the visible widgets in drawing order, by
// name, with the kind and the text each shows. The command reader and the screen reporter of
// the launcher use it. Main thread.

#include <string>
#include <vector>

namespace hostkit {
class Node;
class Widget;
} // namespace hostkit

namespace play {

struct VisibleWidget {
    hostkit::Widget* widget = nullptr;
    std::string name;
    int index = 1;    // 1 for the first visible widget of this name, 2 for the second...
    int depth = 0;    // below the scene
    std::string kind; // "Button", "Text", "TextField"...
    std::string text; // what it shows; "" when nothing
};

// Every visible widget of the subtree, depth-first in drawing order (what is drawn first comes
// first), hidden subtrees left out.
std::vector<VisibleWidget> visibleWidgets(hostkit::Node* root);
// The widget a player names as "NAME" or "NAME#N" (N from 1); null when there is none.
hostkit::Widget* findVisible(hostkit::Node* root, const std::string& nameAndIndex);
// The class of a node without its namespace ("Button", "GamePromptLayer").
std::string kindOf(const hostkit::Node* node);
// What the node itself shows: a text, a button's title, a field's text (or its placeholder in
// brackets), a check box's state, the texts of a rich text.
std::string textOf(const hostkit::Node* node);
// The texts of every visible node of the subtree, joined by " | ".
std::string textsBelow(const hostkit::Node* node);

} // namespace play
