#pragma once
// Puts a text into whichever text widget a layout holds at that place: a plain, atlas or bitmap
// text. Layouts made with the editor use any of the three for the same field.

#include <string>

namespace hostkit {
class Node;
}

class WidgetText {
public:
    // Nothing happens for a null node or one that is no text widget.
    static void set(hostkit::Node* node, const std::string& text);
};
