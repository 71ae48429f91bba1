#pragma once
// Rich text read from a small tagged text:
//   <Text,colour,font,size>words</Text>            a text (colour number of tool::getColors)
//   <Image>picture file</Image>                    a picture
//   <Json,armature,animation,fade,loop>file</Json> a skeletal animation from an armature file
// Trailing fields may be left out. A text without any complete tag is shown as it stands.

#include "hostkit/ui/RichText.h"

#include <string>
#include <unordered_map>

class cDecompose;

class XRich : public hostkit::RichText {
public:
    XRich();
    ~XRich() override;
    bool init() override;

    // Replaces what the widget shows; false when the tagged text is malformed (the elements
    // read before the fault stay).
    bool setString(const std::string& text);
    // Removes every element this widget added and starts the element tags again at 1.
    void clearRich();
    // Appends the elements of a tagged text.
    bool addString(std::string text);

    // What getString found at the front of the text.
    enum class Scan {
        Tag,   // a tag: its fields are read and the text starts after it
        Plain, // no tag: the whole text was added as one plain element
        Fault  // the tag's fields could not be read
    };
    Scan getString(std::string& text, cDecompose& fields);
    // Adds the element of the tag; false ends the parse as failed.
    bool check(std::string& text, const cDecompose& fields);
    bool parsingText(std::string& text, const cDecompose& fields);
    bool parsingImage(std::string& text, const cDecompose& fields);
    bool parsingJson(std::string& text, const cDecompose& fields);

    const hostkit::Color3& defaultColor() const { return defaultColor_; }
    int defaultFontSize() const { return defaultFontSize_; }
    int nextTag() const { return nextTag_; }
    // The elements this widget added, by element tag.
    const std::unordered_map<int, hostkit::RichElement>& addedElements() const { return added_; }

private:
    // Pushes the element under the next tag; false when the widget refuses it.
    bool addElement(hostkit::RichElement element);

    hostkit::Color3 defaultColor_{0, 0, 0};
    int defaultFontSize_ = 16;
    int nextTag_ = 1;
    std::unordered_map<int, hostkit::RichElement> added_;
};
