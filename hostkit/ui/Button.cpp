/*
 * Holds a button's pictures and title and derives its size and appearance from them. The three
 * picture setters share loadPicture; only the normal picture and the title feed fitToContent,
 * which acts while the size follows the content. shownPicture and shownZoom are worked out from
 * the enabled and pressed state on each call, so nothing needs refreshing when that state changes.
 */
#include "hostkit/ui/Button.h"

#include "hostkit/ui/TextMetrics.h"

namespace hostkit {

Button::Button() {
    setAnchor({0.5f, 0.5f});
    setTouchEnabled(true);
}

bool Button::init() {
    return Widget::init();
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled) {
    return Widget::init() && setPictures(normal, pressed, disabled);
}

// An empty name succeeds and clears the slot. A picture that fails to load leaves slot and size as
// they were, because both are written only after pictureSize succeeds.
bool Button::loadPicture(const std::string& picture, std::string& slot, Size* size) {
    if (picture.empty()) {
        slot.clear();
        if (size)
            *size = Size();
        return true;
    }
    Size loaded;
    if (!pictureSize(picture, "Button \"" + name() + "\"", &loaded))
        return false;
    slot = picture;
    if (size)
        *size = loaded;
    return true;
}

bool Button::setPictures(const std::string& normal, const std::string& pressed,
                         const std::string& disabled) {
    bool ok = setNormalPicture(normal);
    // The setter stands left of && so that it runs even after a failure; with ok first, a bad
    // normal picture would skip the others.
    ok = setPressedPicture(pressed) && ok;
    return setDisabledPicture(disabled) && ok;
}

bool Button::setNormalPicture(const std::string& picture) {
    if (!loadPicture(picture, normal_, &normalSize_))
        return false;
    fitToContent();
    return true;
}

bool Button::setPressedPicture(const std::string& picture) {
    return loadPicture(picture, pressed_, nullptr);
}

bool Button::setDisabledPicture(const std::string& picture) {
    return loadPicture(picture, disabled_, nullptr);
}

const std::string& Button::shownPicture() const {
    // Disabled wins over pressed; a disabled button without its own picture falls through to the
    // checks below.
    if (!isEnabled() && !disabled_.empty())
        return disabled_;
    if (isPressed() && !pressed_.empty())
        return pressed_;
    return normal_;
}

void Button::setTitle(const std::string& title) {
    title_ = title;
    fitToContent();
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    fitToContent();
}

float Button::shownZoom() const {
    return pressedZoom_ && isPressed() ? zoomFactor_ : 1.0f;
}

void Button::fitToContent() {
    if (!sizeFollowsContent())
        return;
    if (!normal_.empty()) {
        setFittedSize(normalSize_);
    } else {
        TextSize t = TextMetrics::measure(title_, titleFontSize_);
        // An empty title gives a zero size, whatever measure returns for it.
        setFittedSize(title_.empty() ? Size() : Size(t.width, t.height));
    }
}

Widget* Button::makeInstance() const {
    Button* b = new Button();
    b->init();
    return b;
}

void Button::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& b = static_cast<const Button&>(source);
    normal_ = b.normal_;
    pressed_ = b.pressed_;
    disabled_ = b.disabled_;
    normalSize_ = b.normalSize_;
    title_ = b.title_;
    titleFont_ = b.titleFont_;
    titleFontSize_ = b.titleFontSize_;
    titleColor_ = b.titleColor_;
    pressedZoom_ = b.pressedZoom_;
    zoomFactor_ = b.zoomFactor_;
}

} // namespace hostkit
