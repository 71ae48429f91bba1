/*
 * Four widgets that store a text and its look; three of them also derive their content size from
 * it. Their setters store the value and then call fitToContent(), which does nothing once a size
 * has been set by hand. TextField takes no part in this and keeps whatever size it is given.
 * Cloning goes through makeInstance() for a blank widget of the same type and copyFrom() for the
 * fields.
 */
#include "hostkit/ui/Texts.h"

#include "hostkit/base/Log.h"
#include "hostkit/ui/TextMetrics.h"

namespace hostkit {

// ---- Text

Text::Text() {
    setAnchor({0.5f, 0.5f});
}

bool Text::init() {
    if (!Widget::init())
        return false;
    // Gives even an empty text its one line of height: 0 x 20 at the default font size.
    fitToContent();
    return true;
}

bool Text::init(const std::string& text, const std::string& font, float fontSize) {
    if (!Widget::init())
        return false;
    text_ = text;
    font_ = font;
    fontSize_ = fontSize;
    fitToContent();
    return true;
}

void Text::setText(const std::string& text) {
    text_ = text;
    fitToContent();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    fitToContent();
}

void Text::fitToContent() {
    if (!sizeFollowsContent())
        return;
    TextSize s = TextMetrics::measure(text_, fontSize_);
    // setContentSize() would not do here: it switches off sizeFollowsContent(), and the size would
    // stop following the text after the first fit.
    setFittedSize(Size(s.width, s.height));
}

Widget* Text::makeInstance() const {
    Text* t = new Text();
    t->init();
    return t;
}

// Fields are assigned directly, without a new fit, because the base call has already copied the
// content size, whether fitted or set by hand.
void Text::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& t = static_cast<const Text&>(source);
    text_ = t.text_;
    font_ = t.font_;
    fontSize_ = t.fontSize_;
}

// ---- AtlasText

AtlasText::AtlasText() {
    setAnchor({0.5f, 0.5f});
}

bool AtlasText::init() {
    return Widget::init();
}

bool AtlasText::init(const std::string& text, const std::string& charMap, float itemWidth,
                     float itemHeight, char startChar) {
    if (!Widget::init())
        return false;
    // The sizes are tested as !(x > 0) so that NaN is refused too. On refusal the glyph fields and
    // the text keep their earlier values.
    if (!(itemWidth > 0) || !(itemHeight > 0) || startChar < 0x20 || startChar > 0x7e) {
        log("AtlasText: glyphs of %s need a size above 0 and a printable first character",
            charMap.c_str());
        return false;
    }
    charMap_ = charMap;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startChar;
    // Must follow the cell sizes, since the fit multiplies by them.
    setText(text);
    return true;
}

void AtlasText::setText(const std::string& text) {
    text_ = text;
    fitToContent();
}

void AtlasText::fitToContent() {
    if (!sizeFollowsContent())
        return;
    // One glyph cell per byte, as the character-map labels of the scene measure.
    size_t glyphs = text_.size();
    // Three bytes with cells of 12 x 18 give 36 x 18. An empty text gives 0 x 0, unlike Text,
    // which keeps one line's height.
    setFittedSize(Size(static_cast<float>(glyphs) * itemWidth_, glyphs ? itemHeight_ : 0));
}

Widget* AtlasText::makeInstance() const {
    AtlasText* t = new AtlasText();
    t->init();
    return t;
}

void AtlasText::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& t = static_cast<const AtlasText&>(source);
    text_ = t.text_;
    charMap_ = t.charMap_;
    itemWidth_ = t.itemWidth_;
    itemHeight_ = t.itemHeight_;
    startChar_ = t.startChar_;
}

// ---- BitmapText

BitmapText::BitmapText() {
    setAnchor({0.5f, 0.5f});
}

bool BitmapText::init() {
    if (!Widget::init())
        return false;
    fitToContent();
    return true;
}

bool BitmapText::init(const std::string& text, const std::string& fontFile) {
    if (!Widget::init())
        return false;
    fontFile_ = fontFile;
    // Measured at the current glyph size; a later setGlyphSize() fits again.
    setText(text);
    return true;
}

void BitmapText::setText(const std::string& text) {
    text_ = text;
    fitToContent();
}

void BitmapText::setGlyphSize(float size) {
    glyphSize_ = size;
    fitToContent();
}

void BitmapText::fitToContent() {
    if (!sizeFollowsContent())
        return;
    TextSize s = TextMetrics::measure(text_, glyphSize_);
    setFittedSize(Size(s.width, s.height));
}

Widget* BitmapText::makeInstance() const {
    BitmapText* t = new BitmapText();
    t->init();
    return t;
}

void BitmapText::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& t = static_cast<const BitmapText&>(source);
    text_ = t.text_;
    fontFile_ = t.fontFile_;
    glyphSize_ = t.glyphSize_;
}

// ---- TextField

TextField::TextField() {
    setAnchor({0.5f, 0.5f});
    // An input field has to receive touches, so it starts touch-enabled; copyFrom() later replaces
    // this with the source's setting.
    setTouchEnabled(true);
}

bool TextField::init() {
    return Widget::init();
}

Widget* TextField::makeInstance() const {
    TextField* t = new TextField();
    t->init();
    return t;
}

void TextField::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& t = static_cast<const TextField&>(source);
    text_ = t.text_;
    placeholder_ = t.placeholder_;
    font_ = t.font_;
    fontSize_ = t.fontSize_;
}

} // namespace hostkit
