/*
 * Turns tagged text into widget elements by consuming the string from its front. addString loops:
 * getString cuts the next tag and its fields, check picks a parser by field 1, and that parser
 * takes the content up to its closing text and passes one element to addElement. The text is
 * shared by reference, so a parser has to leave it just past what it used. addElement numbers and
 * records what the widget accepted, which is how clearRich finds it again.
 */
#include "GUI/XRich.h"

#include "GUI/ToolColors.h"
#include "GUI/cDecompose.h"
#include "hostkit/ui/Armature.h"

namespace {

// Used when a tagged text names no font; untagged text gets kPlainFont instead.
constexpr const char* kTagFont = "Arial";
constexpr const char* kPlainFont = "fonts/simhei.ttf";

// Splits the text at the first closing text: the content before it, the rest after it.
// Without the closing text both are empty.
std::string takeContent(std::string& text, const std::string& closing) {
    size_t at = text.find(closing);
    if (at == std::string::npos) {
        // Emptying the text ends addString's loop, so an unclosed tag is the last one read.
        text.clear();
        return "";
    }
    std::string content = text.substr(0, at);
    text.erase(0, at + closing.size());
    return content;
}

// Asked before getDecompose, whose -10000000 for an absent field would otherwise be taken for a
// colour number or size.
bool hasField(const cDecompose& fields, int n) {
    return !fields.getStrDecompose(n).empty();
}

} // namespace

XRich::XRich() = default;

XRich::~XRich() {
    // The widget's own destructor frees the elements; the map only mirrors them.
    added_.clear();
}

bool XRich::init() {
    return hostkit::RichText::init();
}

bool XRich::setString(const std::string& text) {
    clearRich();
    return addString(text);
}

void XRich::clearRich() {
    for (const auto& entry : added_)
        removeElementByTag(entry.first);
    added_.clear();
    // Restarts only after the old elements are removed, or new ones would share their tags.
    nextTag_ = 1;
}

bool XRich::addString(std::string text) {
    // The loop ends because each round erases at least a tag, or the whole text when no complete
    // tag is found.
    while (!text.empty()) {
        cDecompose fields;
        Scan scan = getString(text, fields);
        if (scan == Scan::Plain)
            return true;
        if (scan == Scan::Fault)
            return false;
        if (!check(text, fields))
            return false;
    }
    return true;
}

XRich::Scan XRich::getString(std::string& text, cDecompose& fields) {
    size_t open = std::string::npos;
    size_t close = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            if (open != std::string::npos)
                break; // a second '<' before the '>'
            open = i;
        } else if (text[i] == '>') {
            if (open != std::string::npos)
                close = i;
            break; // either closes the tag or comes before any '<'
        }
    }
    // In "a<b<c>" the second '<' stops the scan before any '>' is seen, so the whole string
    // becomes one plain element.
    if (open == std::string::npos || close == std::string::npos) {
        hostkit::RichElement plain = hostkit::RichElement::makeText(
            0, defaultColor_, 255, text, kPlainFont, static_cast<float>(defaultFontSize_));
        text.clear();
        addElement(plain);
        return Scan::Plain;
    }
    // With '<' at 0 and '>' at 7 the tag is the 7 - 0 - 1 = 6 characters between them, and 8 are
    // erased.
    std::string tag = text.substr(open + 1, close - open - 1);
    text.erase(0, close + 1);
    return fields.decomposeToLevel(tag, ',', 1) ? Scan::Tag : Scan::Fault;
}

bool XRich::check(std::string& text, const cDecompose& fields) {
    const std::string kind = fields.getStrDecompose(1);
    if (kind.empty())
        return false;
    if (kind == "Text")
        return parsingText(text, fields);
    if (kind == "Json")
        return parsingJson(text, fields);
    if (kind == "Image")
        return parsingImage(text, fields);
    // Only the opening tag has been cut here. Its content is scanned next, up to a closing tag
    // such as "/B", which is itself an unknown kind and takes the content away with it.
    return true; // an unknown kind shows nothing
}

bool XRich::parsingText(std::string& text, const cDecompose& fields) {
    std::string content = takeContent(text, "</Text>");
    hostkit::Color3 color =
        hasField(fields, 2) ? tool::getColors(fields.getDecompose(2)) : defaultColor_;
    std::string font = hasField(fields, 3) ? fields.getStrDecompose(3) : kTagFont;
    int size = hasField(fields, 4) ? fields.getDecompose(4) : defaultFontSize_;
    return addElement(
        hostkit::RichElement::makeText(0, color, 255, content, font, static_cast<float>(size)));
}

bool XRich::parsingImage(std::string& text, const cDecompose&) {
    std::string path = takeContent(text, "</Image>");
    return addElement(hostkit::RichElement::makePicture(0, hostkit::Color3{}, 255, path));
}

bool XRich::parsingJson(std::string& text, const cDecompose& fields) {
    std::string file = takeContent(text, "</Json>");
    const std::string armatureName = fields.getStrDecompose(2);
    const std::string animation = fields.getStrDecompose(3);
    if (armatureName.empty() || animation.empty())
        return false;
    // The armature is created by name, so the file that describes it is added first.
    hostkit::ArmatureData::get().addFile(file);
    hostkit::Armature* armature = hostkit::create<hostkit::Armature>(armatureName);
    if (!armature)
        return false;
    int fade = hasField(fields, 4) ? fields.getDecompose(4) : -1;
    int loop = hasField(fields, 5) ? fields.getDecompose(5) : -1;
    armature->play(animation, fade, loop);
    return addElement(hostkit::RichElement::makeCustomNode(0, hostkit::Color3{}, 255, armature));
}

bool XRich::addElement(hostkit::RichElement element) {
    // Replaces the 0 given by the parsers. A refused element uses up no number, so added_ holds
    // exactly the tags below nextTag_.
    element.tag = nextTag_;
    if (!pushElement(element))
        return false;
    added_[nextTag_] = element;
    ++nextTag_;
    return true;
}
