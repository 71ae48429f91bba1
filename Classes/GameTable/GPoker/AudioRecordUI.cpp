#include "GameTable/GPoker/AudioRecordUI.h"

#include "Basic/LevelManage.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "GUI/Base/VXAudioEngine.h"
#include "GUI/EventControllerDispatcher.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/Value.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Action.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/scene/Sprite.h"
#include "hostkit/ui/Button.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"

#include <exception>

namespace {

const char* const kGameStart = "GameStart";
const char* const kGameOver = "GameOver";
const double kProgressInterval = 0.1;
const long kProgressRepeats = 100;
// SDK login codes that leave the player logged in (5: already logged in).
const int kLoginOk = 0;
const int kLoginAgain = 5;
const int kLoggedOutByServer = 700;
const int kTalkTooShort = 809;

gotyeapi::GotyeAPI& sdk() {
    return gotyeapi::GotyeAPI::get();
}

hostkit::Settings& settings() {
    return hostkit::Settings::get();
}

std::string ownAccount() {
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    return p ? p->getAccount() : "";
}

void toast(const char* key) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    TipHelper::PopTipLayout(db ? db->getText2(key, "Text_China") : "",
                            hostkit::Director::get().runningScene());
}

void announce(const char* event, const std::string& account) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(event, hostkit::ValueMap{{"uid", account}});
}

} // namespace

AudioRecordUI::AudioRecordUI() = default;

AudioRecordUI::~AudioRecordUI() {
    // Stored as well: muting was, and a game killed now would start with the effects off.
    muteEffects(false);
    // Gone while the button is held, no release will come: the microphone stops now.
    if (ring_ != nullptr && !noTarget_)
        guarded("stopTalk", [] { sdk().stopTalk(); });
    unschedule(kProgressKey);
    // Only this listener: a table panel is freed at the end of the frame, after the voice
    // button of a panel opened in its place may have signed up.
    guarded("removeListener", [this] { sdk().removeListener(this); });
    targets_.fill("");
    mediaLink_.clear();
}

AudioRecordUI* AudioRecordUI::create() {
    return hostkit::create<AudioRecordUI>();
}

bool AudioRecordUI::init() {
    if (!hostkit::Node::init())
        return false;
    button_ = hostkit::create<hostkit::Button>();
    if (button_ == nullptr)
        return false;
    button_->setPictures("game/Record1.png", "game/Record1.png", "game/Record3.png");
    const hostkit::Size visible = hostkit::Director::get().visibleSize();
    button_->setPosition(visible.width - 80, 80);
    button_->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
        ButtonTouchCallBack(sender, phase);
    });
    button_->setEnabled(false);
    button_->setPressedZoom(true);

    holder_ = hostkit::create<hostkit::Node>();
    holder_->setName(kHolderName);
    holder_->add(button_);
    add(holder_);

    guarded("login", [this] {
        sdk().stopPlay();
        sdk().logout();
        sdk().addListener(this);
        sdk().login(ownAccount(), nullptr);
    });
    links_ = std::make_unique<std::deque<std::string>>();
    senders_ = std::make_unique<std::deque<std::string>>();
    return true;
}

void AudioRecordUI::onEnter() {
    hostkit::Node::onEnter();
    hostkit::EventDispatcher& events = hostkit::Director::get().events();
    gameStartListener_ = events.addCustomListener(
        kGameStart, [this](hostkit::CustomEvent&) { setButtonEnabled(true); });
    gameOverListener_ = events.addCustomListener(
        kGameOver, [this](hostkit::CustomEvent&) { setButtonEnabled(false); });
}

void AudioRecordUI::onExit() {
    hostkit::EventDispatcher& events = hostkit::Director::get().events();
    events.removeListener(gameStartListener_);
    events.removeListener(gameOverListener_);
    gameStartListener_ = 0;
    gameOverListener_ = 0;
    hostkit::Node::onExit();
}

void AudioRecordUI::guarded(const char* step, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        hostkit::log("AudioRecordUI: the voice SDK failed in %s: %s", step, e.what());
    }
}

int AudioRecordUI::answer(const char* call, const std::function<int()>& work) {
    int status = -1;
    guarded(call, [&] { status = work(); });
    return status;
}

void AudioRecordUI::muteEffects(bool mute) {
    if (!settings().getBool("_SOUND_"))
        return;
    if (mute)
        VX::VXAudioEngine::getInstance()->stopAllEffects();
    settings().setBool("_SOUND_VOL", !mute);
    settings().flush();
}

void AudioRecordUI::setButtonEnabled(bool enabled) {
    if (button_ != nullptr)
        button_->setEnabled(enabled);
}

void AudioRecordUI::enableButtonAfter(double seconds) {
    if (holder_ == nullptr)
        return;
    holder_->run(hostkit::sequence(
        {hostkit::delayFor(seconds), hostkit::callFunction([this] { setButtonEnabled(true); })}));
}

// --- recording ---

void AudioRecordUI::ButtonTouchCallBack(hostkit::Ref*, hostkit::TouchPhase phase) {
    switch (phase) {
    case hostkit::TouchPhase::Began:
        guarded("the press", [this] { beginPress(); });
        break;
    case hostkit::TouchPhase::Ended:
        guarded("the release", [this] { endPress(false); });
        break;
    case hostkit::TouchPhase::Cancelled:
        guarded("the release", [this] { endPress(true); });
        break;
    default:
        break;
    }
}

void AudioRecordUI::beginPress() {
    // Nothing of an earlier press carries over: its targets may have left, and a cancel that
    // came after its recording had ended must not drop this one.
    cancel_ = false;
    noTarget_ = false;
    targets_.fill("");
    muteEffects(true);
    startRing();

    const std::string own = ownAccount();
    cPlayer* p = Singleton<cPlayer>::mSingleton;
    cPlayer::SeatManager* seats = p ? p->getSeats() : nullptr;
    if (LevelManage* table = seats ? seats->getTable() : nullptr) {
        size_t n = 0;
        for (const auto& seat : table->groups()) {
            if (n >= targets_.size())
                break;
            if (seat.first != own)
                targets_[n] = seat.first;
            ++n;
        }
    }
    std::string* first = nullptr;
    for (std::string& target : targets_)
        if (first == nullptr && !target.empty())
            first = &target;
    if (first == nullptr) {
        toast("NO_22");
        noTarget_ = true;
        return;
    }
    const bool opened = settings().getBool("RECORD");
    // The first press on a device only opens the recorder (the system asks for the
    // microphone): nothing of it goes to the others.
    const gotyeapi::VoiceUser target{opened ? *first : own};
    if (opened)
        first->clear();
    else
        targets_.fill("");
    // A talk that does not start will not end either: the release then acts as for a press
    // without anyone to talk to, and a first press opens the recorder again next time.
    if (answer("startTalk", [&] {
            return sdk().startTalk(target, 0, false, gotyeapi::GotyeAPI::kMaxTalkMs);
        }) != gotyeapi::StatusOk) {
        noTarget_ = true;
        return;
    }
    if (opened)
        return;
    sdk().stopTalk();
    stopRing();
    setButtonEnabled(false);
    settings().setBool("RECORD", true);
    settings().flush();
}

void AudioRecordUI::endPress(bool cancelled) {
    if (cancelled) {
        toast("NO_20");
        cancel_ = true;
    }
    stopRing();
    setButtonEnabled(false);
    if (noTarget_) {
        enableButtonAfter(1.0);
        // No talk started, so no end of talk will give the sound effects back.
        muteEffects(false);
    } else {
        sdk().stopTalk();
    }
    noTarget_ = false;
}

void AudioRecordUI::startRing() {
    if (ring_ != nullptr)
        remove(ring_);
    ring_ = nullptr;
    hostkit::Sprite* picture = hostkit::Sprite::fromPicture("game/Record.png");
    ring_ = picture ? hostkit::create<hostkit::ProgressNode>(picture) : nullptr;
    if (ring_ != nullptr) {
        ring_->setKind(hostkit::ProgressNode::Kind::Radial);
        ring_->setPosition(button_->position());
        ring_->setPercentage(0);
        add(ring_);
    }
    progress_ = 0;
    scheduleEvery(
        kProgressKey, [this](float dt) { UpdateProgress(dt); }, kProgressInterval,
        kProgressRepeats);
}

void AudioRecordUI::stopRing() {
    unschedule(kProgressKey);
    if (ring_ != nullptr)
        remove(ring_);
    ring_ = nullptr;
    progress_ = 0;
}

void AudioRecordUI::UpdateProgress(float) {
    progress_ += 1.0f;
    if (progress_ > 100) {
        progress_ = 100;
        if (ring_ != nullptr)
            ring_->setPercentage(100);
        toast("NO_18");
        stopRing();
        guarded("stopTalk", [] { sdk().stopTalk(); });
        return;
    }
    if (ring_ != nullptr)
        ring_->setPercentage(progress_);
}

// --- voice SDK callbacks ---

void AudioRecordUI::onLogin(int code, const gotyeapi::VoiceUser&) {
    if ((code == kLoginOk || code == kLoginAgain) && childByName(kHolderName) != nullptr)
        enableButtonAfter(0.5);
}

void AudioRecordUI::onLogout(int code) {
    if (code == kLoggedOutByServer)
        setButtonEnabled(false);
}

void AudioRecordUI::onStartTalk(int code, const gotyeapi::VoiceUser&, bool) {
    if (code != 0) {
        // Nothing records and no end of talk will follow, whether the button is still held
        // or not: the effects and the button come back as after a press without anyone.
        noTarget_ = true;
        muteEffects(false);
        enableButtonAfter(1.0);
        return;
    }
    if (settings().getBool("_SOUND_")) {
        settings().setBool("_SOUND_VOL", false);
        settings().flush();
    }
}

void AudioRecordUI::onStopTalk(int code, bool, const gotyeapi::GotyeMessage&, bool* cancelSending) {
    muteEffects(false);
    if (code == kTalkTooShort) {
        toast("NO_17");
        enableButtonAfter(3.0);
        return;
    }
    if (code != 0)
        return;
    const bool drop = cancel_;
    if (cancelSending != nullptr)
        *cancelSending = drop;
    if (drop) {
        enableButtonAfter(1.0);
        cancel_ = false;
    } else {
        enableButtonAfter(10.0);
    }
    sent_ = true;
}

void AudioRecordUI::onSendMessage(int code, const gotyeapi::GotyeMessage& message) {
    if (!sent_ || message.type != gotyeapi::MessageType::Voice)
        return;
    // A recording the SDK could not send has no link to pass on.
    if (code != 0 || message.mediaLink.empty()) {
        sent_ = false;
        return;
    }
    guarded("forwarding the link", [&] {
        mediaLink_ = message.mediaLink;
        for (std::string& target : targets_) {
            if (target.empty())
                continue;
            sdk().sendMessage(
                gotyeapi::GotyeMessage::createTextMessage(gotyeapi::VoiceUser{target}, mediaLink_));
            target.clear();
        }
        if (message.sender == ownAccount()) {
            sent_ = false;
            links_->push_back(mediaLink_);
            senders_->push_back(message.sender);
            CheckPlay();
        }
    });
}

void AudioRecordUI::onReceiveMessage(const gotyeapi::GotyeMessage& message, bool*) {
    std::string link;
    if (message.type == gotyeapi::MessageType::Voice)
        link = message.mediaLink;
    else if (message.type == gotyeapi::MessageType::Text)
        link = message.text;
    else
        return;
    // Nothing could be fetched for an empty link.
    if (link.empty())
        return;
    links_->push_back(link);
    senders_->push_back(message.sender);
    guarded("CheckPlay", [this] { CheckPlay(); });
}

void AudioRecordUI::CheckPlay() {
    if (playing_ || busy_)
        return;
    while (!links_->empty() && !senders_->empty()) {
        gotyeapi::GotyeMessage voice;
        voice.type = gotyeapi::MessageType::Voice;
        voice.mediaLink = links_->front();
        voice.sender = senders_->front();
        if (answer("downloadMediaInMessage", [&] { return sdk().downloadMediaInMessage(voice); }) ==
            gotyeapi::StatusOk) {
            busy_ = true;
            return;
        }
        // Refused outright: no answer will come for it, so the next one goes instead.
        links_->pop_front();
        senders_->pop_front();
    }
}

void AudioRecordUI::onDownloadMediaInMessage(int code, const gotyeapi::GotyeMessage& message) {
    // Only the download this panel asked for, and only once: the SDK answers every listener,
    // the voice button of a table gone before included.
    if (message.type != gotyeapi::MessageType::Voice || !busy_ || links_->empty() ||
        message.mediaLink != links_->front())
        return;
    guarded("playing", [&] {
        busy_ = false;
        if (code != 0) {
            // Nothing to play: the message is dropped rather than retried by every arrival.
            finishFront(false);
            return;
        }
        announce("StartPlayAudio", message.sender);
        muteEffects(true);
        // Playing from here on, so an arrival before the SDK reports it fetches nothing twice.
        playing_ = true;
        if (answer("playMessage", [&] { return sdk().playMessage(message); }) != gotyeapi::StatusOk)
            finishFront(true);
    });
}

void AudioRecordUI::onPlaying(int) {
    playing_ = true;
}

void AudioRecordUI::onPlayStop() {
    // A stop with nothing playing (a stray or repeated callback) has no message to end.
    if (!playing_ || links_->empty() || senders_->empty()) {
        playing_ = false;
        return;
    }
    guarded("the next voice", [this] { finishFront(true); });
}

void AudioRecordUI::finishFront(bool played) {
    if (links_->empty() || senders_->empty()) {
        playing_ = false;
        return;
    }
    if (played)
        announce("StopPlayAduio", senders_->front());
    playing_ = false;
    links_->pop_front();
    senders_->pop_front();
    if (played)
        muteEffects(false);
    CheckPlay();
}
