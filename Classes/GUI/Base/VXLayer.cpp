/*
 * Base layers for the game's screens: event listeners that are removed with the layer, a stretched
 * background, a dimming shade and helpers for scaling and placing nodes. AddEventListener keeps a
 * token for each listener, and UnBindEvent, run again by the destructor, uses the tokens to
 * unregister. startShade fades the shade in frame by frame through updateOpacity, while
 * quicklyShade sets it at once; both share one shade node per layer.
 */
#include "GUI/Base/VXLayer.h"

#include "CConfig/Singleton.h"
#include "GUI/EventControllerDispatcher.h"
#include "hostkit/base/Log.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Picture.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/scene/SpriteFrame.h"

namespace VX {

namespace {

// One counter for every fading layer: two fades at once advance it together.
std::uint8_t gShadeCounter = 0;

const char* const kShadeKey = "update";

} // namespace

std::uint8_t VXLayer::shadeCounter() {
    return gShadeCounter;
}

VXLayer::VXLayer() = default;

VXLayer::~VXLayer() {
    // Inside a destructor this call reaches this class's version even if a subclass has its own.
    UnBindEvent();
}

bool VXLayer::init() {
    if (!hostkit::Layer::init())
        return false;
    setAnchor(hostkit::Point(0.5f, 0.5f));
    BindEvent();
    return true;
}

void VXLayer::BindEvent() {}

void VXLayer::UnBindEvent() {
    // At exit the bus may be gone before the last layers; its listeners went with it.
    EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton;
    if (bus) {
        for (const EventArg& token : tokens_)
            bus->RemoveEventListener(token.name, token.type, token.index);
    }
    // Emptied so that a second call, such as the destructor's after an explicit one, removes
    // nothing twice.
    tokens_.clear();
}

void VXLayer::onKeyReleased(int) {}

void VXLayer::AddEventListener(const std::string& name, EventListener listener) {
    EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton;
    if (!bus) {
        hostkit::log("VXLayer::AddEventListener: no event bus for \"%s\"", name.c_str());
        return;
    }
    // Only listeners added through here leave a token; one registered directly on the bus is not
    // removed by UnBindEvent.
    tokens_.push_back(bus->AddEventListener(name, std::move(listener)));
}

hostkit::Sprite* VXLayer::setBackGroundImage(const std::string& file, int opacity) {
    hostkit::Sprite* sprite = hostkit::Sprite::fromPicture(file);
    if (!sprite)
        return nullptr;
    hostkit::Size visible = hostkit::Director::get().visibleSize();
    hostkit::Size picture = sprite->contentSize();
    sprite->setPosition(visible.width / 2, visible.height / 2);
    // Guards the division against an empty picture. Each axis is stretched separately: a 640x720
    // picture on a 1280x720 view gets scales 2 and 1.
    if (picture.width > 0 && picture.height > 0)
        sprite->setScale(visible.width / picture.width, visible.height / picture.height);
    sprite->setName("BackGround");
    // Only the low byte counts: 255 is opaque, 256 becomes 0 and 300 becomes 44.
    sprite->setOpacity(static_cast<std::uint8_t>(opacity & 0xff));
    add(sprite, -1);
    return sprite;
}

hostkit::Node* VXLayer::makeShade() {
    hostkit::ColorLayer* shade = hostkit::create<hostkit::ColorLayer>();
    if (!shade)
        return nullptr;
    add(shade, 1);
    shade_ = shade;
    return shade_;
}

void VXLayer::startShade(int opacity) {
    shadeTarget_ = static_cast<std::uint8_t>(opacity & 0xff);
    // With a shade already there, only the target changes; no second layer is added and nothing is
    // scheduled.
    if (shade_)
        return;
    if (!makeShade())
        return;
    scheduleEveryFrame(kShadeKey, [this](float dt) { updateOpacity(dt); });
}

void VXLayer::updateOpacity(float) {
    // Stops at 255 rather than wrapping past it, so targets above 250 end too.
    unsigned next = gShadeCounter + 10u;
    gShadeCounter = static_cast<std::uint8_t>(next > 255u ? 255u : next);
    if (shade_)
        shade_->setOpacity(gShadeCounter);
    // The fade moves in steps of 10 and may overshoot: from 0 with target 25 it shows 10, 20, 30
    // and ends there. The counter returns to 0 for the next fade, while the shade keeps its
    // opacity of 30.
    if (gShadeCounter >= shadeTarget_) {
        gShadeCounter = 0;
        unschedule(kShadeKey);
    }
}

// Sets the exact target without touching the shared counter, so fades running on other layers are
// not disturbed.
void VXLayer::quicklyShade(int opacity) {
    shadeTarget_ = static_cast<std::uint8_t>(opacity & 0xff);
    if (shade_)
        return;
    if (makeShade())
        shade_->setOpacity(shadeTarget_);
}

void VXLayer::enableKeyboard() {
    hostkit::KeyListener listener;
    listener.onReleased = [this](int keyCode) { onKeyReleased(keyCode); };
    hostkit::Director::get().events().addKeyListener(this, std::move(listener));
}

void VXLayer::releaseUnusedRes() {
    scheduleOnce(
        "releaseGameRes", [this](float dt) { releaseGameRes(dt); }, 0);
}

void VXLayer::releaseGameRes(float) {
    // Goes from animations to frames to pictures, so that what one cache lets go can already count
    // as unused in the next.
    hostkit::AnimationCache::get().purge();
    hostkit::SpriteFrameCache::get().removeUnused();
    hostkit::PictureCache::get().removeUnused();
}

// Factor that stretches a width of n to the visible width: 640 on a 1280 wide view gives 2. n must
// not be 0.
float VXLayer::getRealScaleX(float n) const {
    return hostkit::Director::get().visibleSize().width / n;
}

float VXLayer::getRealScaleY(float n) const {
    return hostkit::Director::get().visibleSize().height / n;
}

bool VXLayer::switchToLayoutControl(hostkit::Node* layout, const std::string& widgetName,
                                    hostkit::Node* node) {
    if (!layout || !node)
        return false;
    hostkit::Node* widget = layout->findByName(widgetName);
    if (!widget)
        return false;
    // The position is relative to the widget's parent, but the node is added to layout, so the two
    // line up when the widget is a direct child of layout. The widget itself stays where it is.
    node->setPosition(widget->position());
    node->setTag(widget->tag());
    node->setLocalZ(widget->localZ());
    node->setScaleX(widget->scaleX());
    node->setScaleY(widget->scaleY());
    node->setAnchor(widget->anchor());
    layout->add(node);
    return true;
}

// Centres the anchor as VXLayer does, but binds no events.
bool VXLayerColor::init() {
    if (!hostkit::ColorLayer::init())
        return false;
    setAnchor(hostkit::Point(0.5f, 0.5f));
    return true;
}

} // namespace VX
