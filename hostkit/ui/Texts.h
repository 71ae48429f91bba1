#pragma once
// Text widgets. Sizes come from TextMetrics (see TextMetrics.h) and follow the text until a
// content size is set. The colour of the text is the node colour.
//
//   Text        a line of text in a font file at a size.
//   AtlasText   digits drawn from a picture of equal glyphs: each byte of the text is one
//               glyph, itemWidth wide and itemHeight high.
//   BitmapText  text in a bitmap font (".fnt"); measured like Text at its glyph size (20 unless
//               set).
//   TextField   an input field; the player's typing arrives as setText. Touch-enabled.

#include "hostkit/ui/Widget.h"

#include <string>

namespace hostkit {

class Text : public Widget {
public:
    Text();
    bool init() override;
    bool init(const std::string& text, const std::string& font, float fontSize);

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    void setFont(const std::string& font) { font_ = font; }
    const std::string& font() const { return font_; }
    void setFontSize(float size);
    float fontSize() const { return fontSize_; }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void fitToContent() override;

private:
    std::string text_;
    std::string font_;
    float fontSize_ = 20;
};

class AtlasText : public Widget {
public:
    AtlasText();
    bool init() override;
    // False when a glyph size is not above 0 or the start character is not printable ASCII.
    bool init(const std::string& text, const std::string& charMap, float itemWidth,
              float itemHeight, char startChar);

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    const std::string& charMap() const { return charMap_; }
    float itemWidth() const { return itemWidth_; }
    float itemHeight() const { return itemHeight_; }
    char startChar() const { return startChar_; }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void fitToContent() override;

private:
    std::string text_;
    std::string charMap_;
    float itemWidth_ = 0;
    float itemHeight_ = 0;
    char startChar_ = '0';
};

class BitmapText : public Widget {
public:
    BitmapText();
    bool init() override;
    bool init(const std::string& text, const std::string& fontFile);

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    void setFontFile(const std::string& file) { fontFile_ = file; }
    const std::string& fontFile() const { return fontFile_; }
    void setGlyphSize(float size);
    float glyphSize() const { return glyphSize_; }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;
    void fitToContent() override;

private:
    std::string text_;
    std::string fontFile_;
    float glyphSize_ = 20;
};

class TextField : public Widget {
public:
    TextField();
    bool init() override;

    void setText(const std::string& text) { text_ = text; }
    const std::string& text() const { return text_; }
    void setPlaceholder(const std::string& text) { placeholder_ = text; }
    const std::string& placeholder() const { return placeholder_; }
    void setFont(const std::string& font) { font_ = font; }
    const std::string& font() const { return font_; }
    void setFontSize(float size) { fontSize_ = size; }
    float fontSize() const { return fontSize_; }

protected:
    Widget* makeInstance() const override;
    void copyFrom(const Widget& source) override;

private:
    std::string text_;
    std::string placeholder_;
    std::string font_;
    float fontSize_ = 20;
};

} // namespace hostkit
