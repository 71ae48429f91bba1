#pragma once
// The table's push-to-talk button and voice player. Holding the button records up to 10 s
// through the voice SDK for one other seated player; the recording's link then goes as a text
// message to each other seated player. Every client queues the voice messages it gets (its own
// included), downloads and plays them one after another, and announces each playback on the bus
// ("StartPlayAudio" / "StopPlayAduio" with {"uid": speaker}) so the seats can show who talks.
// Sound effects are muted while recording or playing. The SDK calls back on the main thread
// (the game scene runs its loop once per frame); a throwing SDK call ends only that step.

#include "hostkit/scene/Events.h"
#include "hostkit/scene/Node.h"
#include "hostkit/sdk/GotyeAPI.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace hostkit {
class Button;
class ProgressNode;
class Ref;
enum class TouchPhase;
} // namespace hostkit

class AudioRecordUI : public hostkit::Node, public gotyeapi::GotyeDelegate {
public:
    static constexpr const char* kHolderName = "RECORDBTN";
    static constexpr const char* kProgressKey = "AudioRecordUI.UpdateProgress";
    static constexpr int kTargets = 4;

    AudioRecordUI();
    ~AudioRecordUI() override;

    static AudioRecordUI* create();
    bool init() override;
    // Listens to the engine events "GameStart" (button on) and "GameOver" (button off).
    void onEnter() override;
    void onExit() override;

    void ButtonTouchCallBack(hostkit::Ref* sender, hostkit::TouchPhase phase);
    // One step of the recording ring, every 0.1 s; past 100 the recording ends.
    void UpdateProgress(float dt);
    // Downloads the oldest queued voice message when nothing plays or downloads.
    void CheckPlay();

    void onLogin(int code, const gotyeapi::VoiceUser& user) override;
    void onLogout(int code) override;
    void onStartTalk(int code, const gotyeapi::VoiceUser& target, bool realtime) override;
    void onStopTalk(int code, bool realtime, const gotyeapi::GotyeMessage& message,
                    bool* cancelSending) override;
    void onSendMessage(int code, const gotyeapi::GotyeMessage& message) override;
    void onReceiveMessage(const gotyeapi::GotyeMessage& message, bool* downloadMedia) override;
    void onDownloadMediaInMessage(int code, const gotyeapi::GotyeMessage& message) override;
    void onPlaying(int position) override;
    void onPlayStop() override;

    hostkit::Button* getButton() const { return button_; }
    hostkit::ProgressNode* getRing() const { return ring_; }
    float getProgress() const { return progress_; }
    const std::array<std::string, kTargets>& getTargets() const { return targets_; }
    const std::string& getMediaLink() const { return mediaLink_; }
    bool isPlaying() const { return playing_; }
    bool isBusy() const { return busy_; }
    const std::deque<std::string>& getLinkQueue() const { return *links_; }
    const std::deque<std::string>& getSenderQueue() const { return *senders_; }

private:
    void beginPress();
    void endPress(bool cancelled);
    void startRing();
    void stopRing();
    // The button comes back after the delay, as an action on the holder.
    void enableButtonAfter(double seconds);
    void setButtonEnabled(bool enabled);
    // "_SOUND_VOL" while "_SOUND_" is on, flushed; muting also stops every playing effect.
    static void muteEffects(bool mute);
    // The playback in front of the queues is over: announce it and go on with the next.
    void finishFront(bool announce);
    // Runs one step of SDK work; an SDK exception ends the step and is logged.
    static void guarded(const char* step, const std::function<void()>& work);
    // The status of one SDK call; -1 when it throws.
    static int answer(const char* call, const std::function<int()>& work);

    hostkit::Node* holder_ = nullptr;
    hostkit::Button* button_ = nullptr;
    hostkit::ProgressNode* ring_ = nullptr;
    float progress_ = 0;
    bool sent_ = false;
    bool noTarget_ = false;
    std::array<std::string, kTargets> targets_;
    std::string mediaLink_;
    bool playing_ = false;
    std::unique_ptr<std::deque<std::string>> links_;
    std::unique_ptr<std::deque<std::string>> senders_;
    bool busy_ = false;
    bool cancel_ = false;
    hostkit::ListenerId gameStartListener_ = 0;
    hostkit::ListenerId gameOverListener_ = 0;
};
