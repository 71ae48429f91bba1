/*
 * Checks which sound file each table action plays by calling the static GameAudio functions and
 * reading back what the AudioEngine singleton recorded. One list pairs calls with expected files;
 * the first test walks it with the sound setting on and then off, and the last uses it again to
 * look for the files on disk. Settings and AudioEngine are shared by everything here, so a test
 * sets the switch it needs before it plays. Table music is tested apart from the effects, because
 * it starts even with both switches off.
 */
#include "GUI/Base/VXAudioEngine.h"
#include "GameTable/GPoker/GameAudio.h"
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/files/Settings.h"
#include "support/ServiceRecorders.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using GPoker::GameAudio;
using hostkit::AudioEngine;
using hostkit::Settings;

struct EffectCase {
    // Bare file name; the test puts "GPoker/audio/" in front before comparing and also uses it as
    // the trace label.
    const char* file;
    std::function<void()> play;
};

const std::vector<EffectCase>& effectCases() {
    // Two calls may share a file, as "exception.mp3" does, so a case is identified by its call and
    // not by its file.
    static const std::vector<EffectCase> cases = {
        {"Special_Dispatch.mp3", GameAudio::playDispathCard},
        {"new.mp3", GameAudio::playNewStart},
        {"false.mp3", GameAudio::playConfigureCardWrong},
        {"exception.mp3", GameAudio::playSpecialCards},
        {"exception.mp3", GameAudio::playEveryCardCompare},
        {"gun.mp3", GameAudio::playGunShoot},
        {"win.mp3", GameAudio::playGameWin},
        {"lose.mp3", GameAudio::playGameDefeat},
        {"word4.mp3", [] { GameAudio::playChatSound(4); }},
        {"chat_3_woman.wav", [] { GameAudio::playChatEffect(3, 2); }},
        {"chat_8_man.wav", [] { GameAudio::playChatEffect(8, 1); }},
        {"m_ready.mp3", [] { GameAudio::playReady(true); }},
        {"f_ready.mp3", [] { GameAudio::playReady(false); }},
        {"m_cmp.mp3", [] { GameAudio::playVersus(true); }},
        {"f_cmp.mp3", [] { GameAudio::playVersus(false); }},
        {"e_game_win.mp3", GameAudio::playWin},
        {"e_cmp_fail.mp3", GameAudio::playLose},
        {"deal.mp3", GameAudio::playGiveCards},
        {"get.mp3", GameAudio::playGainScore},
        {"lost.mp3", GameAudio::playLoseScore},
        {"over.mp3", GameAudio::playRoomSettle},
    };
    return cases;
}

class GameAudioTest : public ::testing::Test {
protected:
    // Runs after folder_ and services_ are constructed, so the settings are reloaded with both in
    // place.
    void SetUp() override { Settings::get().reload(); }
    void TearDown() override { VX::VXAudioEngine::destroyInstance(); }
    void setSound(bool on) { Settings::get().setBool("_SOUND_VOL", on); }

    hktest::TestFolder folder_;
    hktest::ServiceScope services_;
};

TEST_F(GameAudioTest, EachEffectPlaysItsFileOnceWhileSoundIsOn) {
    for (const EffectCase& c : effectCases()) {
        SCOPED_TRACE(c.file);
        AudioEngine::get().reset();
        setSound(true);
        c.play();
        auto playing = AudioEngine::get().playingEffects();
        // Fatal on a mismatch, because the lines below index playing[0].
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing[0].path, std::string("GPoker/audio/") + c.file);
        EXPECT_FALSE(playing[0].loop);
        EXPECT_EQ(playing[0].pitch, 1.0f);
        EXPECT_EQ(playing[0].pan, 0.0f);
        EXPECT_EQ(playing[0].gain, 1.0f);

        // Clears the record of the audible pass, so any call found below comes from the muted one.
        AudioEngine::get().reset();
        setSound(false);
        c.play();
        EXPECT_TRUE(AudioEngine::get().calls().empty());
    }
}

TEST_F(GameAudioTest, SilentOperationsAndUnknownSexPlayNothing) {
    setSound(true);
    // The second argument selects the voice: 1 gives "man", 2 gives "woman", and values outside
    // those two are silent.
    GameAudio::playChatEffect(3, 0);
    GameAudio::playChatEffect(3, 3);
    GameAudio::playChatEffect(3, -10000000);
    GameAudio::playSelectCards();
    GameAudio::playConfigureCards();
    EXPECT_TRUE(AudioEngine::get().calls().empty());
}

TEST_F(GameAudioTest, TableMusicIgnoresTheSoundSwitchAndItsStopEndsEffectsToo) {
    setSound(false);
    Settings::get().setBool("_MUSIC_VOL", false);
    GameAudio::playBackground();
    EXPECT_EQ(AudioEngine::get().musicPath(), "GPoker/audio/music_bg_game.mp3");
    EXPECT_TRUE(AudioEngine::get().musicLoops());

    // Sound goes on before the effect starts, so stopBackground has an effect to end as well as
    // the music.
    setSound(true);
    unsigned effect = VX::VXAudioEngine::getInstance()->playEffect("GPoker/audio/gun.mp3", true);
    GameAudio::stopBackground();
    EXPECT_FALSE(AudioEngine::get().isMusicPlaying());
    EXPECT_FALSE(AudioEngine::get().isEffectPlaying(effect));
}

// Every file a table sound names is shipped in the sample pack.
TEST_F(GameAudioTest, SamplePackShipsEveryTableSound) {
    setSound(true);
    for (const EffectCase& c : effectCases())
        c.play();
    // Covers phrases 1 to 8 in both voices; n = 3 adds chat_3_man.wav and chat_3_woman.wav to its
    // word file.
    for (int n = 1; n <= 8; ++n) {
        GameAudio::playChatSound(n);
        GameAudio::playChatEffect(n, 1);
        GameAudio::playChatEffect(n, 2);
    }
    std::vector<std::string> files = hktest::playedEffects();
    // Music is not an effect, so its file is added by hand.
    files.push_back("GPoker/audio/music_bg_game.mp3");
    for (const std::string& file : files)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(HK_RES_DIR) / file)) << file;
}

} // namespace
