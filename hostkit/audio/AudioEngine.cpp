/*
 * Keeps the music state, the list of sounding effects and a history of calls, all behind one mutex
 * that the public methods take for themselves. A command changes the state first and then appends
 * its line through record() under the same lock, so the history has the same order as the changes.
 * Queries copy values out under the lock. Effects are tied together by id: playEffect hands one
 * out, and stopEffect, isEffectPlaying and finishEffect search the list for it.
 */
#include "hostkit/audio/AudioEngine.h"

#include "hostkit/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hostkit {

namespace {

// Brings a volume or gain into 0..1: 1.7 gives 1, -0.2 gives 0. NaN is handled first because it
// has no order against the bounds; it becomes silence.
float clampUnit(float v) {
    if (std::isnan(v)) {
        return 0.0f;
    }
    return std::min(1.0f, std::max(0.0f, v));
}

// Two decimals are for the history only: 0.333 is recorded as 0.33 while the member keeps the full
// value.
std::string volumeText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

} // namespace

AudioEngine& AudioEngine::get() {
    static AudioEngine engine;
    return engine;
}

// Takes no lock itself: the caller must already hold mutex_, and locking it again here would
// deadlock.
void AudioEngine::record(std::string line) {
    calls_.push_back(std::move(line));
}

bool AudioEngine::playMusic(const std::string& path, bool loop) {
    // Refused before the lock and before any change, so music that is already playing goes on.
    if (path.empty()) {
        log("audio: playMusic refused an empty path");
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    musicPath_ = path;
    musicLoop_ = loop;
    state_ = MusicState::Playing;
    record("playMusic " + path + " loop=" + (loop ? "1" : "0"));
    return true;
}

void AudioEngine::stopMusic(bool releaseData) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = MusicState::Stopped;
    musicPath_.clear();
    musicLoop_ = false;
    record(std::string("stopMusic release=") + (releaseData ? "1" : "0"));
}

void AudioEngine::pauseMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only Playing turns into Paused. A pause after a stop leaves Stopped, so a later resumeMusic
    // cannot start music that has no path. The call is recorded either way.
    if (state_ == MusicState::Playing) {
        state_ = MusicState::Paused;
    }
    record("pauseMusic");
}

void AudioEngine::resumeMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == MusicState::Paused) {
        state_ = MusicState::Playing;
    }
    record("resumeMusic");
}

bool AudioEngine::isMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == MusicState::Playing;
}

MusicState AudioEngine::musicState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

std::string AudioEngine::musicPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicPath_;
}

bool AudioEngine::musicLoops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicLoop_;
}

float AudioEngine::musicVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicVolume_;
}

void AudioEngine::setMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicVolume_ = clampUnit(volume);
    // Records the clamped value, not the argument: a request for 2 appears as 1.00.
    record("setMusicVolume " + volumeText(musicVolume_));
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
    if (path.empty()) {
        log("audio: playEffect refused an empty path");
        return 0;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    PlayingEffect effect;
    // The id is taken before the counter moves on: the first effect gets 1 and the counter becomes
    // 2.
    effect.id = nextEffectId_++;
    if (nextEffectId_ == 0) { // 0 means "nothing played" to callers; skip it on wrap-around
        nextEffectId_ = 1;
    }
    effect.path = path;
    effect.loop = loop;
    // Zero, negative and NaN pitches become the neutral 1; there is no upper limit. NaN pan
    // becomes the centre, 0.
    effect.pitch = (std::isnan(pitch) || pitch <= 0.0f) ? 1.0f : pitch;
    effect.pan = std::isnan(pan) ? 0.0f : std::min(1.0f, std::max(-1.0f, pan));
    effect.gain = clampUnit(gain);
    effects_.push_back(effect);
    record("playEffect " + path + " loop=" + (loop ? "1" : "0") +
           " id=" + std::to_string(effect.id));
    return effect.id;
}

void AudioEngine::stopEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // remove_if keeps the remaining effects in their starting order. An unknown id removes
    // nothing, but the call is still recorded.
    effects_.erase(std::remove_if(effects_.begin(), effects_.end(),
                                  [id](const PlayingEffect& e) { return e.id == id; }),
                   effects_.end());
    record("stopEffect " + std::to_string(id));
}

void AudioEngine::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.clear();
    record("stopAllEffects");
}

float AudioEngine::effectsVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectsVolume_;
}

void AudioEngine::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsVolume_ = clampUnit(volume);
    record("setEffectsVolume " + volumeText(effectsVolume_));
}

std::vector<PlayingEffect> AudioEngine::playingEffects() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effects_;
}

bool AudioEngine::isEffectPlaying(unsigned id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(effects_.begin(), effects_.end(),
                       [id](const PlayingEffect& e) { return e.id == id; });
}

// Leaves no line in the history, since the end of a sound is not something the game asked for.
bool AudioEngine::finishEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(effects_.begin(), effects_.end(),
                           [id](const PlayingEffect& e) { return e.id == id; });
    if (it == effects_.end()) {
        return false;
    }
    effects_.erase(it);
    return true;
}

std::vector<std::string> AudioEngine::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void AudioEngine::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

// Numbering starts again at 1, so ids obtained before a reset must not be used after it: they
// could match a new effect.
void AudioEngine::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = MusicState::Stopped;
    musicPath_.clear();
    musicLoop_ = false;
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    nextEffectId_ = 1;
    effects_.clear();
    calls_.clear();
}

} // namespace hostkit
