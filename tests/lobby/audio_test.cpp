/*
 * Checks the CommonAudio helpers and the VX::VXAudioEngine wrapper by what reaches
 * hostkit::AudioEngine, whose call list and state the tests read back. A test sets the two
 * switches in Settings, calls a helper or the wrapper, then looks at the engine. Settings, wrapper
 * and engine are reached through static accessors and outlive a single step, so the fixture
 * reloads the settings and destroys the wrapper, and tests drop earlier calls with reset or
 * clearCalls before they compare the call list.
 */
#include "CommonUIFile/CommonAudio.h"
#include "GUI/Base/VXAudioEngine.h"
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/files/Settings.h"
#include "support/ServiceRecorders.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using hostkit::AudioEngine;
using hostkit::MusicState;
using hostkit::Settings;

class AudioTest : public ::testing::Test {
protected:
    // Members are constructed before SetUp runs, so the settings are read again with folder_ and
    // services_ already in place.
    void SetUp() override { Settings::get().reload(); }
    // The wrapper keeps state of its own, such as the shake flag and the last music, which must
    // not reach the next test.
    void TearDown() override { VX::VXAudioEngine::destroyInstance(); }
    void setSwitches(bool music, bool sound) {
        Settings::get().setBool("_MUSIC_VOL", music);
        Settings::get().setBool("_SOUND_VOL", sound);
    }

    // Declared before services_, so the folder is destroyed after the service scope.
    hktest::TestFolder folder_;
    hktest::ServiceScope services_;
};

struct EffectCase {
    // Bare file name; the test puts "sound/" in front of it when it compares paths.
    const char* file;
    std::function<void()> play;
};

// The two switches are set against each other in both halves, so a helper that read the music
// switch by mistake would fail in both.
TEST_F(AudioTest, EveryClickSoundIsGatedBySoundSetting) {
    const std::vector<EffectCase> cases = {
        {"click01.mp3", CommonAudio::playFirstClickEffect},
        {"click02.wav", CommonAudio::playSecondClickEffect},
        {"click03.mp3", CommonAudio::playThirdClickEffect},
        {"click_ture.wav", CommonAudio::playClickTrueEffect},
        {"click_cancel.mp3", CommonAudio::playClickCancelEffect},
        {"window.mp3", CommonAudio::playWindowSound},
        {"right.mp3", CommonAudio::playCreateSuccessEffect},
        {"wrong.mp3", CommonAudio::playCreateWrongEffect},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Drops the effect the row before left playing, which would otherwise count in the size
        // check below.
        AudioEngine::get().reset();
        setSwitches(true, false);
        c.play();
        EXPECT_TRUE(AudioEngine::get().calls().empty());

        setSwitches(false, true);
        c.play();
        auto playing = AudioEngine::get().playingEffects();
        // Fatal on purpose: the lines below index playing[0], which must exist.
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing[0].path, std::string("sound/") + c.file);
        EXPECT_FALSE(playing[0].loop);
        EXPECT_EQ(playing[0].pitch, 1.0f);
        EXPECT_EQ(playing[0].pan, 0.0f);
        EXPECT_EQ(playing[0].gain, 1.0f);
    }
}

TEST_F(AudioTest, EffectAnswersZeroWhileSoundIsOff) {
    setSwitches(true, false);
    EXPECT_EQ(VX::VXAudioEngine::getInstance()->playEffect("sound/x.mp3"), 0u);
    setSwitches(true, true);
    EXPECT_NE(VX::VXAudioEngine::getInstance()->playEffect("sound/x.mp3"), 0u);
    // Sound is on here, so the 0 comes from the null path and not from the switch.
    EXPECT_EQ(VX::VXAudioEngine::getInstance()->playEffect(nullptr), 0u);
}

struct MusicCase {
    const char* title;
    bool musicOn;
    std::function<void()> play;
    // What plays afterwards, starting from "sound/old.mp3" playing with one effect sounding.
    std::string musicAfter;
    bool effectStillSounds;
};

// With music on, the three helpers replace the old track and end the effect. With it off they
// differ: the home helper stops both, while login and plain leave the old track and the effect as
// they were.
TEST_F(AudioTest, MusicFollowsMusicSetting) {
    const std::vector<MusicCase> cases = {
        {"home, on", true, CommonAudio::playHomeBackground, "sound/bgm_home.mp3", false},
        {"home, off", false, CommonAudio::playHomeBackground, "", false},
        {"login, on", true, CommonAudio::playLoginBackground, "sound/bgm_login.mp3", false},
        {"login, off", false, CommonAudio::playLoginBackground, "sound/old.mp3", true},
        {"plain, on", true, CommonAudio::playBackground, "sound/bgmusic.mp3", false},
        {"plain, off", false, CommonAudio::playBackground, "sound/old.mp3", true},
    };
    for (const MusicCase& c : cases) {
        SCOPED_TRACE(c.title);
        AudioEngine::get().reset();
        // Sound stays on in every row so that the looping effect really starts and can be seen to
        // stop or go on.
        setSwitches(c.musicOn, true);
        // Goes through the wrapper, which does not ask the music switch: the row "login, off"
        // still ends with "sound/old.mp3". The switch is applied in the CommonAudio helpers.
        VX::VXAudioEngine::getInstance()->playBackgroundMusic("sound/old.mp3", true);
        unsigned effect = VX::VXAudioEngine::getInstance()->playEffect("sound/loop.mp3", true);
        c.play();
        EXPECT_EQ(AudioEngine::get().musicPath(), c.musicAfter);
        EXPECT_EQ(AudioEngine::get().isEffectPlaying(effect), c.effectStillSounds);
        // After "home, off" there is no track, so the loop flag and the last music have nothing to
        // be compared with.
        if (!c.musicAfter.empty()) {
            EXPECT_TRUE(AudioEngine::get().musicLoops());
            EXPECT_EQ(VX::VXAudioEngine::getInstance()->getLastMusic(), c.musicAfter);
        }
    }
}

TEST_F(AudioTest, HomeMusicWithMusicOffStopsWithRelease) {
    setSwitches(false, true);
    VX::VXAudioEngine::getInstance()->playBackgroundMusic("sound/old.mp3", true);
    // Leaves just the helper's own calls, so the comparison also fixes their order: effects first,
    // then music.
    AudioEngine::get().clearCalls();
    CommonAudio::playHomeBackground();
    EXPECT_EQ(AudioEngine::get().calls(),
              (std::vector<std::string>{"stopAllEffects", "stopMusic release=1"}));
}

TEST_F(AudioTest, WrapperPassesMusicControlsOn) {
    VX::VXAudioEngine* audio = VX::VXAudioEngine::getInstance();
    // A null path starts nothing and leaves the music stopped.
    audio->playBackgroundMusic(nullptr, true);
    EXPECT_EQ(AudioEngine::get().musicState(), MusicState::Stopped);
    audio->playBackgroundMusic("sound/a.mp3", false);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_EQ(AudioEngine::get().musicState(), MusicState::Paused);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Above half volume nothing changes; at half or less the music stops.
    audio->setBackgroundMusicVolume(0.6f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(AudioEngine::get().musicState(), MusicState::Stopped);
    audio->setEffectsVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.25f);
    // False because the wrapper is new; a wrapper kept from a test that had set the flag would
    // break this.
    EXPECT_FALSE(audio->GetShake());
    audio->SetShake(true);
    EXPECT_TRUE(audio->GetShake());
}

TEST_F(AudioTest, EffectControlsAndTheStopPassOn) {
    setSwitches(true, true);
    VX::VXAudioEngine* audio = VX::VXAudioEngine::getInstance();
    // Two looping effects, so that stopping one by its id can be told from stopping them all.
    unsigned a = audio->playEffect("sound/a.mp3", true);
    unsigned b = audio->playEffect("sound/b.mp3", true);
    audio->stopEffect(a);
    EXPECT_FALSE(AudioEngine::get().isEffectPlaying(a));
    EXPECT_TRUE(AudioEngine::get().isEffectPlaying(b));
    audio->stopAllEffects();
    EXPECT_FALSE(AudioEngine::get().isEffectPlaying(b));
    // Set on the engine and read through the wrapper, so the getter must ask the engine and not
    // keep its own number.
    AudioEngine::get().setMusicVolume(0.75f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.75f);

    // The lobby's stop is the wrapper's: effects and music, the release flag handed on.
    audio->playBackgroundMusic("sound/m.mp3", true);
    audio->playEffect("sound/c.mp3", true);
    AudioEngine::get().clearCalls();
    CommonAudio::stopBackground(false);
    EXPECT_EQ(AudioEngine::get().calls(),
              (std::vector<std::string>{"stopAllEffects", "stopMusic release=0"}));
}

TEST_F(AudioTest, DestroyingTheWrapperLeavesTheEngineAlone) {
    VX::VXAudioEngine::getInstance()->playBackgroundMusic("sound/a.mp3", true);
    AudioEngine::get().clearCalls();
    // TearDown destroys the wrapper a second time, so destroyInstance has to accept that none is
    // left.
    VX::VXAudioEngine::destroyInstance();
    EXPECT_TRUE(AudioEngine::get().calls().empty());
    EXPECT_TRUE(AudioEngine::get().isMusicPlaying());
}

} // namespace
