#pragma once
// The lobby's music tracks and click sounds, all under "sound/". Music starts only while the
// settings key "_MUSIC_VOL" is on; effects are gated by the audio wrapper.

#include "CConfig/Singleton.h"

class CommonAudio : public Singleton<CommonAudio> {
public:
    CommonAudio();
    ~CommonAudio();
    CommonAudio(const CommonAudio&) = delete;
    CommonAudio& operator=(const CommonAudio&) = delete;

    static void playLoginBackground();
    // With the music off, stops a playing music instead.
    static void playHomeBackground();
    static void playBackground();
    static void stopBackground(bool release);

    static void playFirstClickEffect();
    static void playSecondClickEffect();
    static void playThirdClickEffect();
    static void playClickTrueEffect();
    static void playClickCancelEffect();
    static void playWindowSound();
    static void playCreateSuccessEffect();
    static void playCreateWrongEffect();
};
