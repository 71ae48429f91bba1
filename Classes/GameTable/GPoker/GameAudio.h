#pragma once
// The table's sound effects, each one file of "GPoker/audio/" played once (no loop, pitch 1,
// centred, full gain) through the audio wrapper, which plays nothing while "_SOUND_VOL" is off.
// The table music is not gated by that key. Main thread only.

namespace GPoker {

class GameAudio {
public:
    GameAudio() = delete;

    static void playDispathCard();
    static void playNewStart();
    static void playConfigureCardWrong();
    static void playSpecialCards();
    static void playEveryCardCompare();
    static void playGunShoot();
    static void playGameWin();
    static void playGameDefeat();
    // "word<n>.mp3": the bubble of quick phrase n on a seat.
    static void playChatSound(int n);
    // "chat_<id>_man.wav" for sex 1, "chat_<id>_woman.wav" for sex 2; nothing for other sexes.
    static void playChatEffect(int id, int sex);

    static void playReady(bool male);
    static void playVersus(bool male);
    static void playWin();
    static void playLose();
    static void playGiveCards();
    static void playGainScore();
    static void playLoseScore();
    static void playRoomSettle();
    static void playSelectCards();
    static void playConfigureCards();

    // The table music, looping.
    static void playBackground();
    // Stops the music and every effect.
    static void stopBackground();
};

} // namespace GPoker
