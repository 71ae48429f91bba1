/*
 * Sets up text nodes in three kinds and derives their content size from the text. The static
 * makers run one of the init methods on a new label and return null if it fails. Each init checks
 * its input first, then stores the kind and metrics, and calls setText last because measuring
 * reads those fields. Later text changes go through the same measuring step.
 */
#include "hostkit/scene/Label.h"

#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/ui/TextMetrics.h"

#include <cstdlib>

namespace hostkit {
namespace {

// "lineHeight=N" from the "common" line of a bitmap-font description; 0 when absent.
float fntLineHeight(const std::string& text) {
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos)
            end = text.size();
        std::string l = text.substr(line, end - line);
        // The search from position 0 backwards can match only at the start of the line, so
        // "common" further along does not count.
        if (l.rfind("common", 0) == 0) {
            size_t at = l.find("lineHeight=");
            if (at != std::string::npos) {
                // 11 is the length of "lineHeight=". strtof stops at the first character that is
                // no number, so "common lineHeight=32 base=26" gives 32.
                float h = std::strtof(l.c_str() + at + 11, nullptr);
                return h > 0 ? h : 0;
            }
        }
        // A last line without a newline has end at the text's size, so this steps past it and ends
        // the loop.
        line = end + 1;
    }
    return 0;
}

template <class Init>
Label* makeLabel(Init init) {
    Label* l = new Label();
    if (!init(l)) {
        // A failed label is deleted directly, as it has not been handed to autorelease yet.
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

} // namespace

Label::Label() {
    setAnchor({0.5f, 0.5f});
}

Label* Label::withTtf(const std::string& text, const std::string& fontFile, float fontSize) {
    return makeLabel([&](Label* l) { return l->initTtf(text, fontFile, fontSize); });
}

Label* Label::withBitmapFont(const std::string& text, const std::string& fntFile) {
    return makeLabel([&](Label* l) { return l->initBitmapFont(text, fntFile); });
}

Label* Label::withCharMap(const std::string& text, const std::string& glyphPicture, int cellWidth,
                          int cellHeight, char firstChar) {
    return makeLabel([&](Label* l) {
        return l->initCharMap(text, glyphPicture, cellWidth, cellHeight, firstChar);
    });
}

bool Label::initTtf(const std::string& text, const std::string& fontFile, float fontSize) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(fontSize > 0)) {
        logText("Label: the font size must be positive");
        return false;
    }
    kind_ = Kind::Ttf;
    font_ = fontFile;
    fontSize_ = fontSize;
    setText(text);
    return true;
}

bool Label::initBitmapFont(const std::string& text, const std::string& fntFile) {
    std::string description = Files::get().readText(fntFile);
    float height = fntLineHeight(description);
    // Returning before any field is set leaves the label as it was.
    if (height <= 0) {
        logText("Label: bitmap font " + fntFile + " missing or without a line height");
        return false;
    }
    kind_ = Kind::BitmapFont;
    font_ = fntFile;
    fontSize_ = height;
    setText(text);
    return true;
}

bool Label::initCharMap(const std::string& text, const std::string& glyphPicture, int cellWidth,
                        int cellHeight, char firstChar) {
    if (cellWidth <= 0 || cellHeight <= 0) {
        logText("Label: character cells must have a positive size");
        return false;
    }
    if (!PictureCache::get().load(glyphPicture))
        return false;
    kind_ = Kind::CharMap;
    font_ = glyphPicture;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    fontSize_ = static_cast<float>(cellHeight);
    firstChar_ = firstChar;
    setText(text);
    return true;
}

void Label::setText(const std::string& text) {
    text_ = text;
    measure();
}

void Label::measure() {
    if (kind_ == Kind::CharMap) {
        // Five bytes in 12 x 16 cells measure 60 x 16. A character that UTF-8 encodes in two bytes
        // takes two cells, and empty text has width 0 but keeps the cell height.
        setContentSize(Size(static_cast<float>(text_.size()) * static_cast<float>(cellWidth_),
                            static_cast<float>(cellHeight_)));
        return;
    }
    TextSize s = TextMetrics::measure(text_, fontSize_);
    setContentSize(Size(s.width, s.height));
}

} // namespace hostkit
