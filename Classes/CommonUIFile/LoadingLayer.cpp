/*
 * Shows a waiting layer with a turning picture and a text, and keeps touches from reaching what
 * lies below. It comes in two forms: one placed on a parent, where a fixed tag keeps it to a
 * single layer per parent, and one with a background picture, which the caller adds itself. Both
 * run init first, which installs the touch listener, and then a createDialog that builds the
 * contents and sets text_.
 */
#include "CommonUIFile/LoadingLayer.h"

#include "hostkit/files/Files.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Texts.h"

namespace {

const hostkit::Color3 kTextColour{255, 215, 72};

// The empty name is ruled out before the lookup; an empty path means the file was not found.
bool pictureExists(const std::string& picture) {
    return !picture.empty() && !hostkit::Files::get().fullPath(picture).empty();
}

// Four steps of 90 degrees at 0.4 each make a full turn in 1.6.
hostkit::Action* turning() {
    return hostkit::repeatForever(hostkit::rotateBy(0.4, 90));
}

} // namespace

LoadingLayer* LoadingLayer::createLoading(hostkit::Node* parent, const std::string& text,
                                          const std::string& picture) {
    if (!parent)
        return nullptr;
    // A second call for the same parent reuses the layer and changes its text only; the new
    // picture is ignored. If the tag belongs to a node of another type, null is returned and
    // nothing is added.
    if (hostkit::Node* existing = parent->childByTag(kLoadingTag)) {
        LoadingLayer* loading = dynamic_cast<LoadingLayer*>(existing);
        if (loading)
            loading->setText(text);
        return loading;
    }
    LoadingLayer* loading = hostkit::create<LoadingLayer>();
    if (!loading)
        return nullptr;
    loading->setPosition(0, 0);
    loading->createDialog(text, picture);
    parent->add(loading, kLoadingTag, kLoadingTag);
    return loading;
}

void LoadingLayer::removeLoading(hostkit::Node* parent) {
    if (parent)
        parent->removeByTag(kLoadingTag, true);
}

LoadingLayer* LoadingLayer::createLoading(const std::string& text, const std::string& picture,
                                          const std::string& background) {
    LoadingLayer* loading = hostkit::create<LoadingLayer>();
    if (loading)
        loading->createDialog(text, picture, background);
    return loading;
}

LoadingLayer::LoadingLayer() = default;

LoadingLayer::~LoadingLayer() = default;

bool LoadingLayer::init() {
    if (!VX::VXLayer::init())
        return false;
    fadeStep_ = 0;
    hostkit::TouchListener swallow;
    swallow.swallows = true;
    // Claims a touch anywhere in the visible window. The size is read at each touch, so it follows
    // a change of the window.
    swallow.onBegan = [](const hostkit::Touch& touch) {
        hostkit::Size window = hostkit::Director::get().visibleSize();
        return hostkit::Rect(0, 0, window.width, window.height).contains(touch.location);
    };
    hostkit::Director::get().events().addTouchListener(this, std::move(swallow));
    return true;
}

void LoadingLayer::setText(const std::string& text) {
    // text_ is null until createDialog has run; before that the text is dropped.
    if (text_)
        text_->setText(text);
}

void LoadingLayer::createDialog(const std::string& text, const std::string& picture) {
    hostkit::Size size = contentSize();
    hostkit::Sprite* spinner = hostkit::Sprite::makeEmpty();
    // Placed before it has a picture, so its own height plays no part in where it sits.
    spinner->setPosition(size.width / 2, size.height / 2);
    add(spinner, 2);
    spinner->run(turning());
    // The shade is drawn only when the picture really loads; otherwise the empty sprite stays and
    // the text stands alone.
    if (pictureExists(picture) && spinner->setPicture(picture))
        quicklyShade(200);

    text_ = hostkit::create<hostkit::Text>();
    text_->setText(text);
    text_->setColor(kTextColour);
    // Measured after the picture is set, so the text clears its lower edge by 30: a spinner at
    // height 320 and 100 tall puts the text at 320 - 50 - 30 = 240.
    float below = spinner->position().y - spinner->contentSize().height / 2 - 30;
    text_->setPosition(size.width / 2, below);
    add(text_, 2);
}

void LoadingLayer::createDialog(const std::string& text, const std::string& picture,
                                const std::string& background) {
    hostkit::Size window = hostkit::Director::get().visibleSize();
    fadeLayer_ = hostkit::create<hostkit::ColorLayer>();
    add(fadeLayer_, 0, 10);

    // Without a usable background an empty sprite takes its place, because the spinner and the
    // text are its children and are positioned by its size.
    hostkit::Sprite* back = hostkit::Sprite::fromPicture(background);
    if (!back)
        back = hostkit::Sprite::makeEmpty();
    back->setPosition(window.width / 2, window.height / 2);
    add(back, 1);
    hostkit::Size backSize = back->contentSize();

    if (pictureExists(picture)) {
        hostkit::Sprite* spinner = hostkit::Sprite::fromPicture(picture);
        if (spinner) {
            spinner->setPosition(backSize.width * 0.5f, backSize.height * 0.6f);
            back->add(spinner);
            spinner->run(turning());
        }
    }
    text_ = hostkit::create<hostkit::Text>();
    text_->setText(text);
    text_->setColor(kTextColour);
    text_->setPosition(backSize.width * 0.5f, backSize.height * 0.2f);
    back->add(text_);

    scheduleEvery(
        "fade", [this](float dt) { fadeStep(dt); }, 0.01);
    startShade(100);
}

// Adds 3 per tick from the 0 set in init and stops above 199, so the 67th tick sets 201 and ends
// the timer. The cap at 255 protects the cast to one byte, which would wrap round to a nearly
// clear layer if the limit were raised.
void LoadingLayer::fadeStep(float) {
    fadeStep_ += 3;
    if (fadeLayer_)
        fadeLayer_->setOpacity(static_cast<std::uint8_t>(fadeStep_ > 255 ? 255 : fadeStep_));
    if (fadeStep_ > 199)
        unschedule("fade");
}
