/*
 * Turns a node tree into what a player can see. A recursive walk over the children in draw order
 * skips a hidden node along with everything below it, and lists the widgets it meets with a
 * running number per name. Lookup by "NAME#N" repeats that order and counting without building the
 * list, so a number read from the list finds the same widget while the tree is unchanged. Kind and
 * text come from the runtime type of a node.
 */
#include "SceneWalk.h"

#include "hostkit/scene/Label.h"
#include "hostkit/scene/Node.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/RichText.h"
#include "hostkit/ui/Texts.h"
#include "hostkit/ui/Widget.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>

namespace play {

namespace {

// Lists a widget before its own descendants. The start node itself is not listed, since the loop
// looks at children. `seen` is shared by the whole recursion, so numbering runs on across
// branches.
void walk(hostkit::Node* node, int depth, std::map<std::string, int>& seen,
          std::vector<VisibleWidget>& out) {
    for (hostkit::Node* child : node->childrenInDrawOrder()) {
        if (!child->isVisible())
            continue;
        if (auto* widget = dynamic_cast<hostkit::Widget*>(child)) {
            VisibleWidget entry;
            entry.widget = widget;
            entry.name = widget->name();
            // A new map entry starts at 0, so the first "Row" gets 1 and a second one, even under
            // another parent, gets 2. Unnamed widgets are counted together under "".
            entry.index = ++seen[widget->name()];
            entry.depth = depth;
            entry.kind = kindOf(widget);
            entry.text = textOf(widget);
            out.push_back(std::move(entry));
        }
        // Plain nodes are descended into as well and add a level, so depth counts nodes rather
        // than listed widgets.
        walk(child, depth + 1, seen, out);
    }
}

// Unlike walk(), this includes the start node, so a hidden one yields nothing.
void collectTexts(const hostkit::Node* node, std::string& out) {
    if (!node->isVisible())
        return;
    const std::string text = textOf(node);
    if (!text.empty()) {
        if (!out.empty())
            out += " | ";
        out += text;
    }
    for (const hostkit::Node* child : node->childrenInDrawOrder())
        collectTexts(child, out);
}

// The `left`-th visible widget named `name`, in the order of walk(); it reads no kinds or texts,
// so a wait-for may look every frame.
hostkit::Widget* findIn(hostkit::Node* node, const std::string& name, int& left) {
    for (hostkit::Node* child : node->childrenInDrawOrder()) {
        if (!child->isVisible())
            continue;
        auto* widget = dynamic_cast<hostkit::Widget*>(child);
        // The order of the tests matters: `left` drops on a name match alone. Being a reference,
        // it keeps its count between branches: with 2, the first match leaves 1 and the next
        // returns.
        if (widget != nullptr && widget->name() == name && --left == 0)
            return widget;
        if (hostkit::Widget* found = findIn(child, name, left))
            return found;
    }
    return nullptr;
}

} // namespace

std::vector<VisibleWidget> visibleWidgets(hostkit::Node* root) {
    std::vector<VisibleWidget> out;
    std::map<std::string, int> seen;
    if (root != nullptr)
        walk(root, 0, seen, out);
    return out;
}

hostkit::Widget* findVisible(hostkit::Node* root, const std::string& nameAndIndex) {
    std::string name = nameAndIndex;
    int index = 1;
    const size_t hash = nameAndIndex.rfind('#');
    // "Row#3" becomes name "Row" and index 3. "Row#", "Row#x" and "Row#0" fail a check and are
    // looked up whole, as the first widget of that literal name.
    if (hash != std::string::npos && hash + 1 < nameAndIndex.size()) {
        const std::string digits = nameAndIndex.substr(hash + 1);
        char* end = nullptr;
        const long n = std::strtol(digits.c_str(), &end, 10);
        if (*end == '\0' && n >= 1 && n <= 100000) {
            name = nameAndIndex.substr(0, hash);
            index = static_cast<int>(n);
        }
    }
    return root != nullptr ? findIn(root, name, index) : nullptr;
}

std::string kindOf(const hostkit::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The first matching type decides. A null node fails every cast and gives "".
std::string textOf(const hostkit::Node* node) {
    if (auto* text = dynamic_cast<const hostkit::Text*>(node))
        return text->text();
    if (auto* button = dynamic_cast<const hostkit::Button*>(node))
        return button->title();
    if (auto* field = dynamic_cast<const hostkit::TextField*>(node))
        return field->text().empty() && !field->placeholder().empty()
                   ? "[" + field->placeholder() + "]"
                   : field->text();
    if (auto* atlas = dynamic_cast<const hostkit::AtlasText*>(node))
        return atlas->text();
    if (auto* bitmap = dynamic_cast<const hostkit::BitmapText*>(node))
        return bitmap->text();
    if (auto* label = dynamic_cast<const hostkit::Label*>(node))
        return label->text();
    if (auto* box = dynamic_cast<const hostkit::CheckBox*>(node))
        return box->isSelected() ? "[x]" : "[ ]";
    if (auto* rich = dynamic_cast<const hostkit::RichText*>(node)) {
        std::string out;
        for (const hostkit::RichElement& element : rich->elements()) {
            // Elements of other kinds are skipped; the text pieces are joined without a separator.
            if (element.kind == hostkit::RichElement::Kind::Text)
                out += element.text;
        }
        return out;
    }
    return "";
}

std::string textsBelow(const hostkit::Node* node) {
    std::string out;
    if (node != nullptr)
        collectTexts(node, out);
    return out;
}

} // namespace play
