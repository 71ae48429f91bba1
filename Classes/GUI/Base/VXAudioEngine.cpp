/*
 * Forwards the game's audio calls to the engine's AudioEngine and keeps a little state of its own,
 * such as the last music path. Stopping the music also stops the effects, and
 * setBackgroundMusicVolume reaches the engine only through that stop.
 */
#include "GUI/Base/VXAudioEngine.h"

#include "hostkit/audio/AudioEngine.h"
#include "hostkit/files/Settings.h"

namespace VX {

VXAudioEngine* VXAudioEngine::instance_ = nullptr;

VXAudioEngine* VXAudioEngine::getInstance() {
    if (!instance_)
        instance_ = new VXAudioEngine();
    return instance_;
}

// The next getInstance builds a fresh object, with no last music and the switches back at their
// defaults.
void VXAudioEngine::destroyInstance() {
    delete instance_;
    instance_ = nullptr;
}

void VXAudioEngine::playBackgroundMusic(const char* path, bool loop) {
    if (!path)
        return;
    // Stored before playback is tried, so it names the last path asked for; a null path leaves it
    // unchanged.
    lastMusic_ = path;
    hostkit::AudioEngine::get().playMusic(path, loop);
}

void VXAudioEngine::stopBackgroundMusic(bool release) {
    hostkit::AudioEngine::get().stopAllEffects();
    hostkit::AudioEngine::get().stopMusic(release);
}

void VXAudioEngine::pauseBackgroundMusic() {
    hostkit::AudioEngine::get().pauseMusic();
}

void VXAudioEngine::resumeBackgroundMusic() {
    hostkit::AudioEngine::get().resumeMusic();
}

bool VXAudioEngine::isBackgroundMusicPlaying() {
    return hostkit::AudioEngine::get().isMusicPlaying();
}

unsigned VXAudioEngine::playEffect(const char* path, bool loop, float pitch, float pan,
                                   float gain) {
    // Only new effects are refused here; turning the key off does not stop those already playing.
    if (!path || !hostkit::Settings::get().getBool("_SOUND_VOL"))
        return 0;
    return hostkit::AudioEngine::get().playEffect(path, loop, pitch, pan, gain);
}

void VXAudioEngine::stopEffect(unsigned id) {
    hostkit::AudioEngine::get().stopEffect(id);
}

void VXAudioEngine::stopAllEffects() {
    hostkit::AudioEngine::get().stopAllEffects();
}

void VXAudioEngine::setEffectsVolume(float volume) {
    hostkit::AudioEngine::get().setEffectsVolume(volume);
}

float VXAudioEngine::getEffectsVolume() {
    return hostkit::AudioEngine::get().effectsVolume();
}

float VXAudioEngine::getBackgroundMusicVolume() {
    return hostkit::AudioEngine::get().musicVolume();
}

// Works as an off switch, not a level: 0.5 stops the music, and a later 0.6 does not start it
// again.
void VXAudioEngine::setBackgroundMusicVolume(float volume) {
    if (volume <= 0.5f)
        stopBackgroundMusic(false);
}

} // namespace VX
