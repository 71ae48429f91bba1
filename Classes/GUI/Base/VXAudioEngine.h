#pragma once
// The game's one way to the engine's audio: music passes straight on, effects are gated by the
// settings key "_SOUND_VOL" on every call. Created on first use.

#include <string>

namespace VX {

class VXAudioEngine {
public:
    static VXAudioEngine* getInstance();
    static void destroyInstance();

    // Null path: nothing.
    void playBackgroundMusic(const char* path, bool loop);
    // Stops every effect and the music.
    void stopBackgroundMusic(bool release);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();

    // 0 and nothing played while "_SOUND_VOL" is off (or for a null path).
    unsigned playEffect(const char* path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume();
    float getBackgroundMusicVolume();
    // 0.5 or less stops the music and every effect; a greater volume changes nothing.
    void setBackgroundMusicVolume(float volume);

    void SetShake(bool shake) { shake_ = shake; }
    bool GetShake() const { return shake_; }
    void setSwitchOfMusic(bool on) { musicSwitch_ = on; }
    bool getSwitchOfMusic() const { return musicSwitch_; }
    void setSwitcjofEffect(bool on) { effectSwitch_ = on; }
    bool getSwitcjofEffect() const { return effectSwitch_; }

    const std::string& getLastMusic() const { return lastMusic_; }

private:
    VXAudioEngine() = default;
    // Touches nothing of the engine: at exit the engine may already be gone.
    ~VXAudioEngine() = default;

    static VXAudioEngine* instance_;

    std::string lastMusic_;
    bool musicSwitch_ = true;
    bool effectSwitch_ = true;
    bool shake_ = false;
};

} // namespace VX
