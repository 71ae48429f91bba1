/*
 * Puts up a chooser built from a layout and turns a tap on one of its numbered buttons into a hall
 * event. init finds the widgets and ties them to ModeChoice and Close. ModeChoice picks the event
 * by purpose_, which starts at 0 and then matches neither event, so setPurpose has to come before
 * the first tap. Close shrinks the panel and leaves the removal to a timer.
 */
#include "CommonUIFile/ModeSelectLayer.h"

#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/DialogClose.h"
#include "GUI/EventControllerDispatcher.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"

ModeSelectLayer::ModeSelectLayer() = default;

ModeSelectLayer::~ModeSelectLayer() = default;

bool ModeSelectLayer::init() {
    if (!VX::VXLayer::init())
        return false;
    setBackGroundImage("small_black.png", 150);
    hostkit::Node* root = hostkit::LayoutLoader::load("Home12.csb");
    // init still succeeds here, with the shade alone, a null panel_ and no handlers.
    if (root == nullptr)
        return true;
    add(root);
    panel_ = root->findByName("base");
    hostkit::Node* frame = panel_ ? panel_->findByName("tongyong") : nullptr;
    if (frame == nullptr)
        return true;
    if (auto* close = dynamic_cast<hostkit::Button*>(frame->findByName("guanbi"))) {
        close->setPressedZoom(true);
        close->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { Close(sender, phase); });
    }
    // Name and tag are the same number, which lets one handler serve the three buttons: the button
    // named "3" gets tag 3, and ModeChoice sends 3.
    for (int mode = 2; mode <= 4; ++mode) {
        auto* button = dynamic_cast<hostkit::Button*>(frame->findByName(std::to_string(mode)));
        if (button == nullptr)
            continue;
        button->setTag(mode);
        button->setPressedZoom(true);
        button->setTouchHandler(
            [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { ModeChoice(sender, phase); });
    }
    return true;
}

void ModeSelectLayer::onEnter() {
    VX::VXLayer::onEnter();
}

void ModeSelectLayer::onExit() {
    VX::VXLayer::onExit();
}

void ModeSelectLayer::ModeChoice(hostkit::Ref* sender, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    auto* button = dynamic_cast<hostkit::Node*>(sender);
    EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton;
    if (button == nullptr || bus == nullptr)
        return;
    // The home panel answers by removing this chooser: nothing of it is touched afterwards.
    if (purpose_ == kPurposeCreate)
        bus->TriggerEvent("HallEvent.NEWROOM", hostkit::Value(button->tag()));
    else if (purpose_ == kPurposeJoin)
        bus->TriggerEvent("HallEvent.JOINROOM", hostkit::Value(button->tag()));
}

void ModeSelectLayer::Close(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    // The removal is scheduled only when shrink returns true. The button leading here is wired
    // only after init has found panel_.
    if (DialogClose::shrink(panel_))
        scheduleOnce(
            DialogClose::kTimer, [this](float dt) { updateForClose(dt); }, DialogClose::kDelay);
}

void ModeSelectLayer::updateForClose(float) {
    removeFromParent();
}
