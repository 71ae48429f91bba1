#pragma once
// Rich text: a run of elements (texts, pictures, custom nodes such as armatures) laid out in
// lines, left to right.
//
// Layout happens only in layOut(), the step a renderer would do when first drawing; changing
// the elements marks the layout stale until then. Sizes:
//   - a text element: each character advances by TextMetrics::advance at the element's size,
//     its line height is the size; "\n" starts a new line;
//   - a picture element: the picture file's size (0 x 0, with a log line, when it is missing);
//   - a custom node: its content size times its scale.
// A line is as high as its highest element; lines stack from the top.
// Natural size (sizeFollowsContent, the default): no wrapping; after layOut the content size is
// (widest line, sum of line heights). Fixed size (after setContentSize): lines wrap before the
// first character or element that would pass the content width (a line keeps at least one);
// the content size stays as set, and contentExtent() tells what the lines take.
//
// Custom nodes are children of the rich text from the moment they are pushed; layOut places
// each at its spot in the lines.

#include "hostkit/scene/Geometry.h"
#include "hostkit/ui/Widget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

// A text run or a picture as the last layOut placed it, in the rich text's node space; custom
// nodes are placed as children instead.
struct RichPiece {
    size_t element = 0; // index into elements()
    std::string text;   // the run's characters (text elements)
    Rect rect;
};

struct RichElement {
    enum class Kind { Text, Picture, CustomNode };
    Kind kind = Kind::Text;
    int tag = 0;
    Color3 color;
    std::uint8_t opacity = 255;
    std::string text;    // text
    std::string font;    // text
    float fontSize = 0;  // text
    std::string picture; // picture
    RefPtr<Node> node;   // custom node

    static RichElement makeText(int tag, const Color3& color, std::uint8_t opacity,
                                const std::string& text, const std::string& font, float fontSize);
    static RichElement makePicture(int tag, const Color3& color, std::uint8_t opacity,
                                   const std::string& picture);
    static RichElement makeCustomNode(int tag, const Color3& color, std::uint8_t opacity,
                                      Node* node);
};

class RichText : public Widget {
public:
    RichText();
    bool init() override;
    ~RichText() override;

    // A custom-node element without a node, or whose node has a parent, is refused (false).
    bool pushElement(const RichElement& element);
    bool insertElement(const RichElement& element, size_t index);
    // False when out of range / no element has the tag (the first with it goes).
    bool removeElement(size_t index);
    bool removeElementByTag(int tag);
    void removeAllElements();
    const std::vector<RichElement>& elements() const { return elements_; }

    void layOut();
    bool needsLayout() const { return dirty_; }
    size_t lineCount() const { return lines_.size(); }
    // What the last layOut placed (see RichPiece).
    const std::vector<RichPiece>& pieces() const { return pieces_; }
    // What the laid-out lines take: (widest line, sum of line heights).
    Size contentExtent() const { return extent_; }
    void setContentSize(const Size& size) override;

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void fitToContent() override;
    bool clonesChild(const Node* child) const override;

private:
    struct Line {
        float width = 0;
        float height = 0;
    };
    bool accepts(const RichElement& element) const;
    void forget(RichElement& element);

    std::vector<RichElement> elements_;
    std::vector<Line> lines_;
    std::vector<RichPiece> pieces_;
    Size extent_;
    bool dirty_ = false;
};

} // namespace hostkit
