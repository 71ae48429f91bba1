#pragma once
// Text on screen. Its content size comes from the text measurement formula of
// hostkit/ui/TextMetrics.h:
// - TTF labels measure at their font size (the font file plays no part);
// - bitmap-font labels measure at the line height their .fnt file gives ("lineHeight=N" in its
//   "common" line); the file must be found;
// - character-map labels are one fixed glyph cell per byte of text: width = bytes x cell width,
//   height = cell height; the glyph picture must be found.

#include "hostkit/scene/Node.h"

#include <string>

namespace hostkit {

class Label : public Node {
public:
    enum class Kind { Ttf, BitmapFont, CharMap };

    Label();
    // Create-idiom shortcuts; null (with a log line) when a needed file is missing.
    static Label* withTtf(const std::string& text, const std::string& fontFile, float fontSize);
    static Label* withBitmapFont(const std::string& text, const std::string& fntFile);
    static Label* withCharMap(const std::string& text, const std::string& glyphPicture,
                              int cellWidth, int cellHeight, char firstChar);

    bool initTtf(const std::string& text, const std::string& fontFile, float fontSize);
    bool initBitmapFont(const std::string& text, const std::string& fntFile);
    bool initCharMap(const std::string& text, const std::string& glyphPicture, int cellWidth,
                     int cellHeight, char firstChar);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& fontFile() const { return font_; }
    float fontSize() const { return fontSize_; }
    char firstChar() const { return firstChar_; }
    // Character maps: one glyph cell.
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }

private:
    void measure();

    Kind kind_ = Kind::Ttf;
    std::string text_;
    std::string font_;
    float fontSize_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    char firstChar_ = ' ';
};

} // namespace hostkit
