/*
 * Ties the lobby's sounds to their files and passes them to the audio engine. Tracks go through
 * startTrack once musicOn has agreed; clicks and window sounds go straight to effect without that
 * check. The setting is read at each request, so switching it off does not by itself silence a
 * running track.
 */
#include "CommonUIFile/CommonAudio.h"

#include "GUI/Base/VXAudioEngine.h"
#include "hostkit/files/Settings.h"

#include <string>

namespace {

const std::string kSoundFolder = "sound/";

bool musicOn() {
    return hostkit::Settings::get().getBool("_MUSIC_VOL");
}

// Stops whatever plays (effects included) and starts the track, looping.
void startTrack(const char* file) {
    VX::VXAudioEngine* audio = VX::VXAudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    // The joined path is a temporary whose characters are valid only until this statement ends.
    audio->playBackgroundMusic((kSoundFolder + file).c_str(), true);
}

void effect(const char* file) {
    VX::VXAudioEngine::getInstance()->playEffect((kSoundFolder + file).c_str(), false, 1.0f, 0.0f,
                                                 1.0f);
}

} // namespace

// The play methods are static and touch no member, so they do not depend on an instance.
CommonAudio::CommonAudio() : Singleton<CommonAudio>(this) {}

CommonAudio::~CommonAudio() = default;

void CommonAudio::playLoginBackground() {
    // With the music off this leaves a running track alone, unlike playHomeBackground.
    if (musicOn())
        startTrack("bgm_login.mp3");
}

void CommonAudio::playHomeBackground() {
    if (musicOn())
        startTrack("bgm_home.mp3");
    else
        VX::VXAudioEngine::getInstance()->stopBackgroundMusic(true);
}

void CommonAudio::playBackground() {
    if (musicOn())
        startTrack("bgmusic.mp3");
}

void CommonAudio::stopBackground(bool release) {
    VX::VXAudioEngine::getInstance()->stopBackgroundMusic(release);
}

void CommonAudio::playFirstClickEffect() {
    effect("click01.mp3");
}

void CommonAudio::playSecondClickEffect() {
    effect("click02.wav");
}

void CommonAudio::playThirdClickEffect() {
    effect("click03.mp3");
}

void CommonAudio::playClickTrueEffect() {
    effect("click_ture.wav");
}

void CommonAudio::playClickCancelEffect() {
    effect("click_cancel.mp3");
}

void CommonAudio::playWindowSound() {
    effect("window.mp3");
}

void CommonAudio::playCreateSuccessEffect() {
    effect("right.mp3");
}

void CommonAudio::playCreateWrongEffect() {
    effect("wrong.mp3");
}
