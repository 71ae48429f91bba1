/*
 * Checks the state the audio engine reports for music and effects, together with the list of calls
 * it records. The engine is a single shared object, so a test first opens a ServiceScope and then
 * works on AudioEngine::get(). Exact call lists and ids counted from 1 hold only if nothing is
 * left from an earlier test at that point. Music is one slot with a state and a path, while
 * effects are separate entries found by id.
 */
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/base/Log.h"
#include "support/ServiceRecorders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using hostkit::AudioEngine;
using hostkit::MusicState;
using ::testing::ElementsAre;

// The steps share one engine and build on each other, so their order matters: "resume" needs the
// pause before it. The path stays set while paused and becomes empty on stop.
TEST(AudioEngine, MusicMovesBetweenStoppedPlayingAndPaused) {
    hktest::ServiceScope services;
    AudioEngine& audio = AudioEngine::get();
    struct Step {
        const char* what;
        std::function<void()> act;
        MusicState state;
        const char* path;
    };
    const Step steps[] = {
        {"pause with no music", [&] { audio.pauseMusic(); }, MusicState::Stopped, ""},
        {"resume with no music", [&] { audio.resumeMusic(); }, MusicState::Stopped, ""},
        {"play", [&] { audio.playMusic("sound/bgm_login.mp3", true); }, MusicState::Playing,
         "sound/bgm_login.mp3"},
        {"resume while playing", [&] { audio.resumeMusic(); }, MusicState::Playing,
         "sound/bgm_login.mp3"},
        {"pause", [&] { audio.pauseMusic(); }, MusicState::Paused, "sound/bgm_login.mp3"},
        {"pause again", [&] { audio.pauseMusic(); }, MusicState::Paused, "sound/bgm_login.mp3"},
        {"resume", [&] { audio.resumeMusic(); }, MusicState::Playing, "sound/bgm_login.mp3"},
        {"another music replaces it", [&] { audio.playMusic("sound/bgm_home.mp3", false); },
         MusicState::Playing, "sound/bgm_home.mp3"},
        {"play while paused starts over",
         [&] {
             audio.pauseMusic();
             audio.playMusic("sound/bgm_home.mp3", true);
         },
         MusicState::Playing, "sound/bgm_home.mp3"},
        {"stop", [&] { audio.stopMusic(true); }, MusicState::Stopped, ""},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(audio.musicState(), s.state) << s.what;
        EXPECT_EQ(audio.isMusicPlaying(), s.state == MusicState::Playing) << s.what;
        EXPECT_EQ(audio.musicPath(), s.path) << s.what;
    }
    // Calls that change nothing are recorded too, such as a pause with no music. Ten steps give
    // eleven entries, because "play while paused starts over" makes two calls.
    EXPECT_THAT(hktest::audioCalls(),
                ElementsAre("pauseMusic", "resumeMusic", "playMusic sound/bgm_login.mp3 loop=1",
                            "resumeMusic", "pauseMusic", "pauseMusic", "resumeMusic",
                            "playMusic sound/bgm_home.mp3 loop=0", "pauseMusic",
                            "playMusic sound/bgm_home.mp3 loop=1", "stopMusic release=1"));
}

TEST(AudioEngine, EffectsPlayUntilStoppedOrFinishedAndOutliveTheMusic) {
    hktest::ServiceScope services;
    AudioEngine& audio = AudioEngine::get();
    audio.playMusic("sound/bgm_home.mp3", true);
    unsigned a = audio.playEffect("sound/click01.mp3", false, 1.0f, 0.0f, 1.0f);
    unsigned b = audio.playEffect("GPoker/audio/gun.mp3", true, 1.0f, 0.0f, 1.0f);
    unsigned c = audio.playEffect("sound/window.mp3", false, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);

    // Stopping the music leaves the effects to their own calls.
    audio.stopMusic(false);
    EXPECT_EQ(audio.playingEffects().size(), 3u);

    EXPECT_TRUE(audio.finishEffect(a)); // its sound ran out
    // The first call took the id out of the playing list, so a second finish finds nothing and
    // says so.
    EXPECT_FALSE(audio.finishEffect(a));
    audio.stopEffect(b);
    audio.stopEffect(9999); // unknown ids are harmless
    // Of the three effects, a has finished and b was stopped, which leaves c.
    ASSERT_EQ(audio.playingEffects().size(), 1u);
    EXPECT_EQ(audio.playingEffects()[0].path, "sound/window.mp3");
    EXPECT_TRUE(audio.isEffectPlaying(c));

    // A second entry beside c, so that stopAllEffects has more than one to stop.
    audio.playEffect("sound/click02.wav", false, 1.0f, 0.0f, 1.0f);
    audio.stopAllEffects();
    EXPECT_TRUE(audio.playingEffects().empty());
    EXPECT_FALSE(audio.isEffectPlaying(c));
}

TEST(AudioEngine, RefusesEmptyPathsAndClampsVolumesAndParameters) {
    hktest::ServiceScope services;
    // The count of two lines below, one for each refused call, needs an empty log to start from.
    hostkit::clearLog();
    AudioEngine& audio = AudioEngine::get();
    audio.playMusic("sound/bgm_home.mp3", true);
    EXPECT_FALSE(audio.playMusic("", true));
    EXPECT_EQ(audio.playEffect("", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(audio.musicPath(), "sound/bgm_home.mp3"); // the refused call changed nothing
    EXPECT_EQ(hostkit::logLines().size(), 2u);

    // Volumes are held within 0 to 1: -1 becomes 0 and 7 becomes 1, while 0.25 passes unchanged.
    const struct {
        float in;
        float out;
    } volumes[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {7.0f, 1.0f}};
    for (const auto& v : volumes) {
        audio.setEffectsVolume(v.in);
        audio.setMusicVolume(v.in);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), v.out) << v.in;
        EXPECT_FLOAT_EQ(audio.musicVolume(), v.out) << v.in;
    }
    unsigned id = audio.playEffect("sound/click01.mp3", false, -2.0f, 5.0f, 3.0f);
    ASSERT_EQ(audio.playingEffects().size(), 1u);
    EXPECT_EQ(audio.playingEffects()[0].id, id);
    // The pitch of -2 comes back as the normal 1, not as the nearest low value; pan 5 and gain 3
    // are cut down to 1.
    EXPECT_FLOAT_EQ(audio.playingEffects()[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(audio.playingEffects()[0].pan, 1.0f);
    EXPECT_FLOAT_EQ(audio.playingEffects()[0].gain, 1.0f);

    auto calls = hktest::audioCalls();
    // Index 0 is the playMusic at the top. The volume call follows directly, so the refused calls
    // left no entry, and the id=1 below shows that the refused effect used up no id.
    EXPECT_EQ(calls[1], "setEffectsVolume 0.25");
    EXPECT_EQ(calls.back(), "playEffect sound/click01.mp3 loop=0 id=1");

    // A reset also empties the call list, so calls have to be read before it.
    audio.reset();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 1.0f);
    EXPECT_TRUE(audio.calls().empty());
}

// Four threads start 50 effects each, so the 200 ids must be exactly 1 to 200 with no repeats. A
// lost update of the counter would show as a repeated id, a lost entry as a smaller count.
TEST(AudioEngine, EffectsFromSeveralThreadsGetDistinctIds) {
    hktest::ServiceScope services;
    AudioEngine& audio = AudioEngine::get();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&audio] {
            for (int i = 0; i < 50; ++i) {
                audio.playEffect("sound/click01.mp3", false, 1.0f, 0.0f, 1.0f);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    auto effects = audio.playingEffects();
    ASSERT_EQ(effects.size(), 200u);
    // One slot more than the effects, so an id can be the index directly; slot 0 stays unused. The
    // range checks come before the lookup to keep a bad id from reading outside the vector.
    std::vector<bool> seen(201, false);
    for (const auto& e : effects) {
        ASSERT_GE(e.id, 1u);
        ASSERT_LE(e.id, 200u);
        EXPECT_FALSE(seen[e.id]);
        seen[e.id] = true;
    }
}

} // namespace
