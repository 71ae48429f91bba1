/*
 * Shows three switches and writes each tap straight to the settings store. openLayer is the entry
 * point: it adds the shade and calls configureGUIScene, which loads the layout, reads the stored
 * values, wires the buttons and draws them through CheckBtn. Each switch handler then reads the
 * store afresh, flips the value, changes the picture and flushes. init alone builds no dialog, so
 * openLayer has to follow it.
 */
#include "CommonUIFile/SetLayer.h"

#include "CommonUIFile/CommonAudio.h"
#include "GUI/Base/VXAudioEngine.h"
#include "GUI/InternalFault.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Action.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"

namespace {

const char* const kOn = "home/On.png";
const char* const kOff = "home/Off.png";

void showSwitch(hostkit::Button* button, bool on) {
    button->setNormalPicture(on ? kOn : kOff);
}

} // namespace

SetLayer::SetLayer() = default;

SetLayer::~SetLayer() = default;

bool SetLayer::init() {
    return VX::VXLayer::init();
}

void SetLayer::onEnter() {
    VX::VXLayer::onEnter();
}

void SetLayer::onExit() {
    VX::VXLayer::onExit();
}

bool SetLayer::openLayer(bool playHomeMusic) {
    setBackGroundImage("small_black.png", 150);
    bool built = configureGUIScene();
    // Setting this after the build is early enough, as only MusicControl reads it, on a tap.
    playHomeMusic_ = playHomeMusic;
    return built;
}

bool SetLayer::configureGUIScene() {
    hostkit::Node* root = hostkit::LayoutLoader::load("Home04.csb");
    if (!root) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);

    hostkit::Settings& settings = hostkit::Settings::get();
    // These members hold the state at opening, for CheckBtn to draw. The handlers work on the
    // store and leave them as they are.
    effectOn_ = settings.getBool("_SOUND_VOL");
    musicOn_ = settings.getBool("_MUSIC_VOL");
    shakeOn_ = settings.getBool("_SHAKE_");
    // Brings the audio engine in line with the stored choice at opening; ShakeControl does the
    // same after a tap.
    VX::VXAudioEngine::getInstance()->SetShake(shakeOn_);

    base_ = root->findByName("base");
    hostkit::Node* switches = base_ ? base_->childByTag(1) : nullptr;
    if (switches) {
        music_ = dynamic_cast<hostkit::Button*>(switches->childByName("yinyue"));
        effect_ = dynamic_cast<hostkit::Button*>(switches->childByName("yinxiao"));
        shake_ = dynamic_cast<hostkit::Button*>(switches->childByName("zhendong"));
    }
    hostkit::Button* closeButton =
        base_ ? dynamic_cast<hostkit::Button*>(base_->findByName("guanbi")) : nullptr;
    // The handlers and CheckBtn use these pointers without a test, so a layout lacking one of the
    // four buttons is refused here, before anything is wired.
    if (!music_ || !effect_ || !shake_ || !closeButton) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }

    // Pops in from half size, overshooting to 1.1 in 0.15 s and settling at 1.0 after another 0.1
    // s.
    base_->setScale(0.5f);
    base_->run(hostkit::sequence({hostkit::scaleTo(0.15, 1.1f), hostkit::scaleTo(0.1, 1.0f)}));

    using Handler = void (SetLayer::*)(hostkit::Ref*, hostkit::TouchPhase);
    const std::pair<hostkit::Button*, Handler> handlers[] = {
        {music_, &SetLayer::MusicControl},
        {effect_, &SetLayer::EffectControl},
        {shake_, &SetLayer::ShakeControl},
    };
    for (const auto& [button, handler] : handlers) {
        button->setPressedZoom(true);
        button->setPressedZoomFactor(0.9f);
        // A lambda cannot capture a structured binding before C++20, hence the plain copy.
        Handler h = handler;
        button->setTouchHandler([this, h](hostkit::Ref* sender, hostkit::TouchPhase phase) {
            (this->*h)(sender, phase);
        });
    }
    CheckBtn();
    closeButton->setTouchHandler(
        [this](hostkit::Ref* sender, hostkit::TouchPhase phase) { close(sender, phase); });
    CommonAudio::playWindowSound();
    return true;
}

void SetLayer::CheckBtn() {
    showSwitch(music_, musicOn_);
    showSwitch(effect_, effectOn_);
    showSwitch(shake_, shakeOn_);
}

void SetLayer::MusicControl(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    hostkit::Settings& settings = hostkit::Settings::get();
    bool on = !settings.getBool("_MUSIC_VOL");
    showSwitch(music_, on);
    settings.setBool("_MUSIC_VOL", on);
    settings.flush();
    // Runs for both directions of the switch, and only after the new value has been stored.
    if (playHomeMusic_)
        CommonAudio::playHomeBackground();
}

void SetLayer::EffectControl(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    hostkit::Settings& settings = hostkit::Settings::get();
    bool on = !settings.getBool("_SOUND_VOL");
    settings.setBool("_SOUND_VOL", on);
    showSwitch(effect_, on);
    // This second key gets the same value as "_SOUND_VOL", though the dialog itself reads only
    // "_SOUND_VOL" back. Both have to be written together to stay equal.
    settings.setBool("_SOUND_", on);
    settings.flush();
}

void SetLayer::ShakeControl(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playFirstClickEffect();
    hostkit::Settings& settings = hostkit::Settings::get();
    bool on = !settings.getBool("_SHAKE_");
    settings.setBool("_SHAKE_", on);
    showSwitch(shake_, on);
    settings.flush();
    VX::VXAudioEngine::getInstance()->SetShake(on);
}

void SetLayer::close(hostkit::Ref*, hostkit::TouchPhase phase) {
    // closing_ keeps a second tap during the shrinking from starting another animation and timer.
    if (phase != hostkit::TouchPhase::Ended || closing_)
        return;
    closing_ = true;
    CommonAudio::playFirstClickEffect();
    // The animation takes 0.1 + 0.1 = 0.2 s, so it is over 0.05 s before the removal at 0.25 s. A
    // longer animation needs a later timer.
    base_->run(hostkit::sequence({hostkit::scaleTo(0.1, 1.1f), hostkit::scaleTo(0.1, 0.0001f)}));
    scheduleOnce(
        "updateForClose", [this](float dt) { updateForClose(dt); }, 0.25);
}

void SetLayer::updateForClose(float) {
    removeFromParent();
}
