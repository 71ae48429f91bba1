/*
 * Keeps a list of elements and turns it into lines, placed runs and child positions in one step,
 * layOut(). Changing the list or the size only sets dirty_; nothing here calls layOut(), so the
 * line, extent and piece getters show the previous layout until the owner calls it. A custom node
 * lives in two places at once, in its element and as a child of this widget, and insertion,
 * removal and cloning keep the two in step.
 */
#include "hostkit/ui/RichText.h"

#include "hostkit/base/Log.h"
#include "hostkit/base/Utf8.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/ui/TextMetrics.h"

#include <algorithm>

namespace hostkit {

namespace {

// The fields every kind of element has.
RichElement baseElement(RichElement::Kind kind, int tag, const Color3& color,
                        std::uint8_t opacity) {
    RichElement e;
    e.kind = kind;
    e.tag = tag;
    e.color = color;
    e.opacity = opacity;
    return e;
}

} // namespace

RichElement RichElement::makeText(int tag, const Color3& color, std::uint8_t opacity,
                                  const std::string& text, const std::string& font,
                                  float fontSize) {
    RichElement e = baseElement(Kind::Text, tag, color, opacity);
    e.text = text;
    e.font = font;
    e.fontSize = fontSize;
    return e;
}

RichElement RichElement::makePicture(int tag, const Color3& color, std::uint8_t opacity,
                                     const std::string& picture) {
    RichElement e = baseElement(Kind::Picture, tag, color, opacity);
    e.picture = picture;
    return e;
}

RichElement RichElement::makeCustomNode(int tag, const Color3& color, std::uint8_t opacity,
                                        Node* node) {
    RichElement e = baseElement(Kind::CustomNode, tag, color, opacity);
    e.node = node;
    return e;
}

RichText::RichText() = default;

RichText::~RichText() = default;

bool RichText::init() {
    return Widget::init();
}

// Custom nodes become children here, so a node that already has a parent cannot be taken. This
// also stops the same custom element from being pushed twice: after the first push its node has
// this widget as parent.
bool RichText::accepts(const RichElement& element) const {
    if (element.kind != RichElement::Kind::CustomNode)
        return true;
    if (!element.node || element.node->parent()) {
        logText("RichText: a custom element needs a node without a parent");
        return false;
    }
    return true;
}

bool RichText::pushElement(const RichElement& element) {
    return insertElement(element, elements_.size());
}

bool RichText::insertElement(const RichElement& element, size_t index) {
    if (!accepts(element))
        return false;
    // This load serves only to report a bad picture early. The element is still inserted, and
    // layOut() asks the cache again.
    if (element.kind == RichElement::Kind::Picture && !PictureCache::get().load(element.picture)) {
        log("RichText: picture %s cannot be loaded; it takes no room", element.picture.c_str());
    }
    // An index past the end is clamped, so inserting at 10 into three elements appends at 3.
    // pushElement() relies on the end being a valid place.
    index = std::min(index, elements_.size());
    elements_.insert(elements_.begin() + static_cast<long>(index), element);
    if (element.node)
        add(element.node.get(), element.node->localZ());
    dirty_ = true;
    return true;
}

// The parent is checked because the node may have been moved elsewhere since it was pushed; then
// it is no longer this widget's to remove.
void RichText::forget(RichElement& element) {
    if (element.node && element.node->parent() == this)
        remove(element.node.get());
}

bool RichText::removeElement(size_t index) {
    if (index >= elements_.size())
        return false;
    // The copy holds a reference to the node, so it stays valid after the erase until forget() has
    // detached it.
    RichElement gone = elements_[index];
    elements_.erase(elements_.begin() + static_cast<long>(index));
    forget(gone);
    dirty_ = true;
    return true;
}

bool RichText::removeElementByTag(int tag) {
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].tag == tag)
            return removeElement(i);
    }
    return false;
}

void RichText::removeAllElements() {
    std::vector<RichElement> gone;
    // The swap empties the list before any child is detached, while the local vector keeps the
    // nodes referenced through the loop.
    gone.swap(elements_);
    for (RichElement& e : gone)
        forget(e);
    dirty_ = true;
}

// The base call also stops the size from following the content, so the next layOut() wraps at this
// width.
void RichText::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    dirty_ = true;
}

// The fitted size is known only once the lines exist, so this marks the layout stale and layOut()
// sets the size.
void RichText::fitToContent() {
    dirty_ = true;
}

// Works in two passes: the first flows elements from left to right and records x and line number,
// the second turns line heights into y. The y values must wait because a later element can still
// raise its line or add new ones.
void RichText::layOut() {
    const bool wraps = !sizeFollowsContent();
    const float maxWidth = contentSize().width;
    // There is one line from the start, so lines_.back() is valid and an empty list still counts
    // as one line, of height 0.
    lines_.assign(1, Line{});
    struct Placed {
        Node* node;
        size_t line;
        float x;
        Size size;
    };
    std::vector<Placed> placed;
    // Text runs and pictures with the line they sit on; their heights stay their own.
    struct Run {
        RichPiece piece;
        size_t line;
    };
    std::vector<Run> runs;
    // Puts an item of width w and height h on the current line, starting a new one first when
    // wrapping and the line already holds something that it would pass.
    auto put = [&](float w, float h) {
        // At font size 20 and content width 50, five narrow characters of 10 fill the line
        // exactly; the sixth would make 60 and starts a new one. The test for a width above 0 lets
        // an item wider than the content stand alone instead of leaving an empty line before it.
        if (wraps && lines_.back().width > 0 && lines_.back().width + w > maxWidth)
            lines_.push_back(Line{});
        Line& line = lines_.back();
        float x = line.width;
        line.width += w;
        line.height = std::max(line.height, h);
        return x;
    };
    for (const RichElement& e : elements_) {
        switch (e.kind) {
        case RichElement::Kind::Text: {
            const float h = TextMetrics::lineHeight(e.fontSize);
            // Done before any character is placed, so even an empty text gives its line height to
            // the current line.
            lines_.back().height = std::max(lines_.back().height, h);
            const size_t index = static_cast<size_t>(&e - elements_.data());
            bool open = false; // a run of this element is on the current line
            for (char32_t c : TextMetrics::decodeUtf8(e.text)) {
                if (c == U'\n') {
                    // The new line gets its height at once, so a blank line between two "\n" still
                    // takes room.
                    lines_.push_back(Line{0, h});
                    open = false;
                    continue;
                }
                const size_t lineBefore = lines_.size();
                const float w = TextMetrics::advance(c, e.fontSize);
                const float x = put(w, h);
                // A new run starts at the element's first character, after a "\n", and when put()
                // has just wrapped, which shows as a changed line count. Each run therefore lies
                // on a single line.
                if (!open || lines_.size() != lineBefore) {
                    runs.push_back(Run{RichPiece{index, "", Rect(x, 0, 0, h)}, lines_.size() - 1});
                    open = true;
                }
                appendUtf8(runs.back().piece.text, c);
                runs.back().piece.rect.size.width += w;
            }
            break;
        }
        case RichElement::Kind::Picture: {
            Picture* p = PictureCache::get().load(e.picture);
            float w = p ? static_cast<float>(p->width()) : 0;
            float h = p ? static_cast<float>(p->height()) : 0;
            const float x = put(w, h);
            const size_t index = static_cast<size_t>(&e - elements_.data());
            runs.push_back(Run{RichPiece{index, "", Rect(x, 0, w, h)}, lines_.size() - 1});
            break;
        }
        case RichElement::Kind::CustomNode: {
            const Node* n = e.node.get();
            Size s(n->contentSize().width * n->scaleX(), n->contentSize().height * n->scaleY());
            float x = put(s.width, s.height);
            placed.push_back(Placed{e.node.get(), lines_.size() - 1, x, s});
            break;
        }
        }
    }
    extent_ = Size();
    for (const Line& l : lines_) {
        extent_.width = std::max(extent_.width, l.width);
        extent_.height += l.height;
    }
    // Must come before contentSize().height is read below, so that the lines hang from the fitted
    // height.
    if (!wraps)
        setFittedSize(extent_);
    // Lines stack down from the top of the content rectangle; items sit on their line's bottom.
    std::vector<float> bottoms(lines_.size());
    float top = contentSize().height;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // With content height 50 and lines of 20 and 30, the bottoms are 30 and 0. When a fixed
        // height is too small, the lower lines get negative bottoms.
        top -= lines_[i].height;
        bottoms[i] = top;
    }
    // A position refers to the anchor point, so the anchor's share of the size is added: x 30,
    // width 40 and anchor 0.5 give 50.
    for (const Placed& p : placed) {
        p.node->setPosition(p.x + p.node->anchor().x * p.size.width,
                            bottoms[p.line] + p.node->anchor().y * p.size.height);
    }
    pieces_.clear();
    for (Run& r : runs) {
        r.piece.rect.origin.y = bottoms[r.line];
        pieces_.push_back(std::move(r.piece));
    }
    dirty_ = false;
}

// copyFrom() already clones element nodes along with their elements; cloning them again as plain
// children would double them.
bool RichText::clonesChild(const Node* child) const {
    for (const RichElement& e : elements_) {
        if (e.node.get() == child)
            return false;
    }
    return Widget::clonesChild(child);
}

Widget* RichText::makeInstance() const {
    RichText* r = new RichText();
    r->init();
    return r;
}

void RichText::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& r = static_cast<const RichText&>(source);
    // The element is taken by value because its node is swapped for a clone, which has no parent
    // yet and so passes accepts().
    for (RichElement e : r.elements_) {
        if (e.node)
            e.node = cloneNode(e.node.get());
        pushElement(e);
    }
    lines_ = r.lines_;
    extent_ = r.extent_;
    // Restored last, since every pushElement() above sets dirty_.
    dirty_ = r.dirty_;
}

} // namespace hostkit
