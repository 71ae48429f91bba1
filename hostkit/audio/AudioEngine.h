#pragma once
// The audio engine: background music and sound effects. There is no sound device here; the
// engine keeps the state a real one would have (what plays, paused or not, which effects still
// sound) and a log of every call, so tests can check what the game asked for. Effects never end
// by themselves: a test ends one with finishEffect, as if its sound had run out.
// Safe from any thread (internally locked); the game calls it from the main thread.

#include <mutex>
#include <string>
#include <vector>

namespace hostkit {

enum class MusicState { Stopped, Playing, Paused };

// One sound effect that is still sounding.
struct PlayingEffect {
    unsigned id = 0;
    std::string path;
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

class AudioEngine {
public:
    static AudioEngine& get();

    // Music. Starting a music replaces the one before; an empty path is refused (logged, false)
    // and changes nothing.
    bool playMusic(const std::string& path, bool loop);
    // Stops the music; `releaseData` frees its decoded data (recorded, no other effect here).
    // Effects are not touched: stopping them is a separate call.
    void stopMusic(bool releaseData);
    void pauseMusic();           // only a playing music pauses
    void resumeMusic();          // only a paused music resumes
    bool isMusicPlaying() const; // playing and not paused
    MusicState musicState() const;
    std::string musicPath() const; // "" after a stop
    bool musicLoops() const;
    float musicVolume() const;         // 0..1, 1 at start
    void setMusicVolume(float volume); // clamped to 0..1

    // Effects. Answers the new effect's id (1, 2, ...; never 0), or 0 for an empty path.
    // pitch > 0, pan -1..1 and gain 0..1 are clamped into range.
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain);
    void stopEffect(unsigned id); // an unknown or finished id is ignored
    void stopAllEffects();
    float effectsVolume() const;                       // 0..1, 1 at start
    void setEffectsVolume(float volume);               // clamped to 0..1
    std::vector<PlayingEffect> playingEffects() const; // in order of starting
    bool isEffectPlaying(unsigned id) const;

    // Test side: the effect's sound runs out (a looping one too). false when it was not playing.
    bool finishEffect(unsigned id);

    // Every call in order, one line each:
    //   "playMusic <path> loop=<0|1>", "stopMusic release=<0|1>", "pauseMusic", "resumeMusic",
    //   "setMusicVolume <v>", "playEffect <path> loop=<0|1> id=<id>", "stopEffect <id>",
    //   "stopAllEffects", "setEffectsVolume <v>"  (volumes with two decimals).
    // Refused calls are not logged here (they go to the engine log). Queries are not logged.
    std::vector<std::string> calls() const;
    void clearCalls();

    // Back to the state at start-up: no music, no effects, volumes 1, empty log, ids from 1.
    void reset();

private:
    AudioEngine() = default;
    void record(std::string line);

    mutable std::mutex mutex_;
    MusicState state_ = MusicState::Stopped;
    std::string musicPath_;
    bool musicLoop_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;
    std::vector<PlayingEffect> effects_;
    std::vector<std::string> calls_;
};

} // namespace hostkit
