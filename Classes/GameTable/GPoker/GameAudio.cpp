/*
 * Maps the table's sound events to files: each method that plays something joins a fixed or
 * composed file name to the audio folder and passes the path to the shared audio engine. One-shot
 * sounds go through effect(), while the music takes the engine's separate music call and loops
 * until stopBackground(). No state is kept here.
 */
#include "GameTable/GPoker/GameAudio.h"

#include "GUI/Base/VXAudioEngine.h"

#include <string>

namespace GPoker {

namespace {

// The trailing slash matters, since file names are appended without one.
const std::string kAudioFolder = "GPoker/audio/";

// The joined path is a temporary that lives until playEffect() returns, so its c_str() is valid
// for the whole call.
void effect(const std::string& file) {
    VX::VXAudioEngine::getInstance()->playEffect((kAudioFolder + file).c_str(), false, 1.0f, 0.0f,
                                                 1.0f);
}

} // namespace

void GameAudio::playDispathCard() {
    effect("Special_Dispatch.mp3");
}

void GameAudio::playNewStart() {
    effect("new.mp3");
}

void GameAudio::playConfigureCardWrong() {
    effect("false.mp3");
}

void GameAudio::playSpecialCards() {
    effect("exception.mp3");
}

// Shares its file with playSpecialCards(), so a new exception.mp3 changes both sounds.
void GameAudio::playEveryCardCompare() {
    effect("exception.mp3");
}

void GameAudio::playGunShoot() {
    effect("gun.mp3");
}

void GameAudio::playGameWin() {
    effect("win.mp3");
}

void GameAudio::playGameDefeat() {
    effect("lose.mp3");
}

// n goes into the name unpadded: 3 gives word3.mp3.
void GameAudio::playChatSound(int n) {
    effect("word" + std::to_string(n) + ".mp3");
}

void GameAudio::playChatEffect(int id, int sex) {
    if (sex == 1)
        effect("chat_" + std::to_string(id) + "_man.wav");
    else if (sex == 2)
        effect("chat_" + std::to_string(id) + "_woman.wav");
}

void GameAudio::playReady(bool male) {
    effect(male ? "m_ready.mp3" : "f_ready.mp3");
}

void GameAudio::playVersus(bool male) {
    effect(male ? "m_cmp.mp3" : "f_cmp.mp3");
}

void GameAudio::playWin() {
    effect("e_game_win.mp3");
}

void GameAudio::playLose() {
    effect("e_cmp_fail.mp3");
}

void GameAudio::playGiveCards() {
    effect("deal.mp3");
}

void GameAudio::playGainScore() {
    effect("get.mp3");
}

void GameAudio::playLoseScore() {
    effect("lost.mp3");
}

void GameAudio::playRoomSettle() {
    effect("over.mp3");
}

// The table has no sound for picking or placing cards.
void GameAudio::playSelectCards() {}

void GameAudio::playConfigureCards() {}

void GameAudio::playBackground() {
    VX::VXAudioEngine::getInstance()->playBackgroundMusic(
        (kAudioFolder + "music_bg_game.mp3").c_str(), true);
}

void GameAudio::stopBackground() {
    VX::VXAudioEngine::getInstance()->stopBackgroundMusic(false);
}

} // namespace GPoker
