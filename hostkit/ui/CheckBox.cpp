/*
 * Implements two widgets that are each sized by one picture. Both load it through takePicture and
 * then refit, so a failed load changes neither picture nor size. A check box flips its state in
 * afterRelease and then tells its handler, while a loading bar just holds a clamped percentage.
 */
#include "hostkit/ui/CheckBox.h"

#include <cmath>

namespace hostkit {

namespace {

// Stores the picture and its size for a widget whose size follows its picture; false (with a
// log line naming who, nothing stored) when it cannot be loaded.
bool takePicture(const std::string& picture, const std::string& who, std::string* name,
                 Size* size) {
    Size s;
    if (!pictureSize(picture, who, &s))
        return false;
    *name = picture;
    *size = s;
    return true;
}

} // namespace

// ---- CheckBox

CheckBox::CheckBox() {
    setAnchor({0.5f, 0.5f});
    setTouchEnabled(true);
}

bool CheckBox::init() {
    return Widget::init();
}

bool CheckBox::init(const std::string& picture) {
    return Widget::init() && setPicture(picture);
}

bool CheckBox::setPicture(const std::string& picture) {
    if (!takePicture(picture, "CheckBox \"" + name() + "\"", &picture_, &pictureSize_))
        return false;
    fitToContent();
    return true;
}

void CheckBox::fitToContent() {
    if (sizeFollowsContent())
        setFittedSize(pictureSize_);
}

void CheckBox::afterRelease() {
    // The flip comes first, so a handler that calls isSelected sees the state it is being told
    // about.
    selected_ = !selected_;
    // The copy keeps the function alive while it runs, even if the handler replaces the member
    // through setStateHandler.
    StateHandler handler = stateHandler_;
    if (handler)
        handler(this, selected_ ? CheckEvent::Selected : CheckEvent::Unselected);
}

Widget* CheckBox::makeInstance() const {
    CheckBox* c = new CheckBox();
    c->init();
    return c;
}

void CheckBox::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& c = static_cast<const CheckBox&>(source);
    picture_ = c.picture_;
    pictureSize_ = c.pictureSize_;
    selected_ = c.selected_;
    // The copy reports to the same handler, with itself as the sender.
    stateHandler_ = c.stateHandler_;
}

// ---- LoadingBar

LoadingBar::LoadingBar() {
    setAnchor({0.5f, 0.5f});
}

bool LoadingBar::init() {
    return Widget::init();
}

bool LoadingBar::init(const std::string& picture, float percent) {
    if (!Widget::init() || !setPicture(picture))
        return false;
    // Reached only with a loaded picture; after a failure the percentage keeps its former value.
    setPercent(percent);
    return true;
}

bool LoadingBar::setPicture(const std::string& picture) {
    if (!takePicture(picture, "LoadingBar \"" + name() + "\"", &picture_, &pictureSize_))
        return false;
    fitToContent();
    return true;
}

void LoadingBar::setPercent(float percent) {
    // NaN fails both comparisons below and would pass the clamp unchanged, so it is caught first.
    // Otherwise -5 becomes 0, 140 becomes 100 and 37.5 stays.
    if (std::isnan(percent))
        percent = 0;
    percent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void LoadingBar::fitToContent() {
    if (sizeFollowsContent())
        setFittedSize(pictureSize_);
}

Widget* LoadingBar::makeInstance() const {
    LoadingBar* b = new LoadingBar();
    b->init();
    return b;
}

void LoadingBar::copyFrom(const Widget& source) {
    Widget::copyFrom(source);
    const auto& b = static_cast<const LoadingBar&>(source);
    picture_ = b.picture_;
    pictureSize_ = b.pictureSize_;
    percent_ = b.percent_;
}

} // namespace hostkit
