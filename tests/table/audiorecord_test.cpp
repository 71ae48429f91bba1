// The voice button and player against the voice SDK stand-in, on the manual clock: the SDK
// login, the button's availability, a press without anyone to talk to, the first press on a
// device, a recording to three other players, the 10 s limit, cancelling, the queue of voice
// messages played one by one, and the SDK going wrong: failed downloads, stray callbacks,
// failed sends and throwing calls. Every scenario checks that the sound effects come back.

#include "CConfig/Singleton.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GameTable/GPoker/AudioRecordUI.h"
#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/DrawNodes.h"
#include "hostkit/sdk/GotyeAPI.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Texts.h"
#include "lobby/LobbyScene.h"
#include "playerdb/SeatManager.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gotyeapi::GotyeAPI;
using gotyeapi::GotyeMessage;
using gotyeapi::MessageType;
using gotyeapi::VoiceUser;
using hostkit::TouchPhase;
using Lines = std::vector<std::string>;

GotyeMessage voice(const std::string& sender, const std::string& link) {
    GotyeMessage m;
    m.type = MessageType::Voice;
    m.sender = sender;
    m.mediaLink = link;
    return m;
}

GotyeMessage textMessage(const std::string& sender, const std::string& text) {
    GotyeMessage m;
    m.type = MessageType::Text;
    m.sender = sender;
    m.text = text;
    return m;
}

class AudioRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        ASSERT_TRUE(db_.LoadAutoSpript("Script/DBConfigAuto.txt"));
        hostkit::Settings& s = hostkit::Settings::get();
        s.setBool("_SOUND_", true);
        s.setBool("_SOUND_VOL", true);
        s.setBool("RECORD", true);
        player_.setAccount("ann");
        seat("ann", 0);
        EventControllerDispatcher& bus = *Singleton<EventControllerDispatcher>::mSingleton;
        for (const char* name : {"StartPlayAudio", "StopPlayAduio"})
            tokens_.push_back(bus.AddEventListener(name, [this, name](hostkit::Value v) {
                talk_.push_back(std::string(name) + " " + v.at("uid").asString());
            }));
    }
    void TearDown() override {
        if (ui_ != nullptr)
            ui_->removeFromParent();
        ui_ = nullptr;
        driver_.step();
        for (const EventArg& t : tokens_)
            Singleton<EventControllerDispatcher>::mSingleton->RemoveEventListener(t.name, t.type,
                                                                                  t.index);
        db_.setDialogRoot(nullptr);
    }

    void seat(const std::string& account, int n) {
        ASSERT_EQ(player_.insertPlayer(account, "Nick-" + account, "h", n, 0, n == 0), 1);
    }
    // The others in the seat table's own order, as the button collects them.
    Lines othersInTableOrder() const {
        Lines out;
        for (const auto& g : player_.getSeats()->getTable()->groups())
            if (g.first != "ann")
                out.push_back(g.first);
        return out;
    }
    // The button on the table, logged in and enabled.
    void open() {
        ui_ = AudioRecordUI::create();
        ASSERT_NE(ui_, nullptr);
        scene_->add(ui_);
        sdk().queueLogin(0, VoiceUser{"ann"});
        loop();
        driver_.advance(0.5);
        ASSERT_TRUE(button()->isEnabled());
        sdk().clearCalls();
    }
    static GotyeAPI& sdk() { return GotyeAPI::get(); }
    void loop() { sdk().mainLoop(); }
    hostkit::Button* button() const { return ui_->getButton(); }
    void press() { ui_->ButtonTouchCallBack(button(), TouchPhase::Began); }
    void release() { ui_->ButtonTouchCallBack(button(), TouchPhase::Ended); }
    void cancel() { ui_->ButtonTouchCallBack(button(), TouchPhase::Cancelled); }
    static bool effectsOn() { return hostkit::Settings::get().getBool("_SOUND_VOL"); }
    std::string toast() {
        hostkit::Node* tip = scene_->childByName("Tag_TipLayout");
        if (tip == nullptr)
            return "";
        for (hostkit::Node* c : tip->children())
            if (auto* t = dynamic_cast<hostkit::Text*>(c))
                return t->text();
        return "<empty>";
    }
    std::string text(const char* key) { return db_.getText2(key, "Text_China"); }
    void clearToast() { scene_->removeByName("Tag_TipLayout"); }
    // Whether the button is off now and on again only once `seconds` have passed.
    ::testing::AssertionResult backAfter(double seconds) {
        if (button()->isEnabled())
            return ::testing::AssertionFailure() << "the button is still on";
        driver_.advance(seconds - 0.05);
        if (button()->isEnabled())
            return ::testing::AssertionFailure() << "on before " << seconds << " s";
        driver_.advance(0.1);
        if (!button()->isEnabled())
            return ::testing::AssertionFailure() << "still off after " << seconds << " s";
        return ::testing::AssertionSuccess();
    }

    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    hostkit::Scene* scene_ = nullptr;
    DBConfig db_;
    cPlayer player_;
    AudioRecordUI* ui_ = nullptr;
    std::vector<EventArg> tokens_;
    Lines talk_; // the bus announcements
};

TEST_F(AudioRecordTest, LogsInAndTheButtonFollowsTheLoginAndTheGame) {
    ui_ = AudioRecordUI::create();
    ASSERT_NE(ui_, nullptr);
    scene_->add(ui_);
    EXPECT_EQ(hktest::voiceCalls(), (Lines{"stopPlay", "logout", "addListener", "login ann"}));
    hostkit::Node* holder = ui_->childByName(AudioRecordUI::kHolderName);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(button()->parent(), holder);
    EXPECT_EQ(button()->position(), hostkit::Point(1136 - 80, 80));
    EXPECT_EQ(button()->normalPicture(), "game/Record1.png");
    EXPECT_EQ(button()->pressedPicture(), "game/Record1.png");
    EXPECT_EQ(button()->disabledPicture(), "game/Record3.png");
    EXPECT_TRUE(button()->pressedZoom());
    EXPECT_FALSE(button()->isEnabled());

    sdk().queueLogin(3, VoiceUser{"ann"});
    loop();
    driver_.advance(1.0);
    EXPECT_FALSE(button()->isEnabled()) << "a refused login";
    sdk().queueLogin(5, VoiceUser{"ann"});
    loop();
    EXPECT_TRUE(backAfter(0.5));

    hostkit::EventDispatcher& events = hostkit::Director::get().events();
    events.dispatchCustom("GameOver");
    EXPECT_FALSE(button()->isEnabled());
    events.dispatchCustom("GameStart");
    EXPECT_TRUE(button()->isEnabled());
    sdk().queueLogout(700);
    loop();
    EXPECT_FALSE(button()->isEnabled());

    // Off the table it listens to the game events no more.
    hostkit::RefPtr<AudioRecordUI> keep(ui_);
    ui_->removeFromParent(false);
    events.dispatchCustom("GameStart");
    EXPECT_FALSE(button()->isEnabled());
    scene_->add(ui_);
}

TEST_F(AudioRecordTest, APressWithNobodyToTalkToRecordsNothing) {
    open();
    press();
    EXPECT_EQ(toast(), text("NO_22"));
    EXPECT_FALSE(effectsOn()) << "muted while the button is held";
    release();
    EXPECT_TRUE(hktest::voiceCalls().empty()) << "no talk, no stop";
    EXPECT_TRUE(effectsOn()) << "no end of talk will unmute: the release does";
    EXPECT_EQ(ui_->getRing(), nullptr);
    EXPECT_TRUE(backAfter(1.0));
}

TEST_F(AudioRecordTest, TheFirstPressOnADeviceOnlyOpensTheRecorder) {
    seat("bob", 1);
    seat("cy", 2);
    hostkit::Settings::get().setBool("RECORD", false);
    open();
    const int flushes = hostkit::Settings::get().flushCount();
    press();
    EXPECT_EQ(hktest::voiceCalls(),
              (Lines{"startTalk ann mode=0 realtime=0 max=10000", "stopTalk"}));
    EXPECT_TRUE(hostkit::Settings::get().getBool("RECORD"));
    EXPECT_GT(hostkit::Settings::get().flushCount(), flushes);
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(ui_->getRing(), nullptr);
    release();

    // Should the SDK still send that short recording, it reaches nobody but the player.
    sdk().clearCalls();
    sdk().queueStopTalk(0, false, voice("ann", ""));
    sdk().queueSendMessage(0, voice("ann", "http://v/first"));
    loop();
    EXPECT_TRUE(effectsOn());
    EXPECT_TRUE(sdk().sentMessages().empty());
    EXPECT_EQ(hktest::voiceCalls(), (Lines{"downloadMedia http://v/first"}));
}

// The voice goes to the first other player in table order, the link as text to the others;
// the sender then hears it in turn.
TEST_F(AudioRecordTest, ARecordingGoesToOneAndItsLinkToTheOthers) {
    seat("bob", 1);
    seat("cy", 2);
    seat("dan", 3);
    open();
    const Lines others = othersInTableOrder();
    ASSERT_EQ(others.size(), 3u);
    press();
    EXPECT_FALSE(effectsOn());
    ASSERT_NE(ui_->getRing(), nullptr);
    EXPECT_EQ(ui_->getRing()->kind(), hostkit::ProgressNode::Kind::Radial);
    EXPECT_EQ(ui_->getRing()->sprite()->pictureName(), "game/Record.png");
    EXPECT_EQ(ui_->getRing()->position(), button()->position());
    EXPECT_EQ(hktest::voiceCalls(),
              (Lines{"startTalk " + others[0] + " mode=0 realtime=0 max=10000"}));
    driver_.advance(3.05);
    EXPECT_NEAR(ui_->getProgress(), 30, 0.5);
    EXPECT_NEAR(ui_->getRing()->percentage(), 30, 0.5);
    release();
    EXPECT_EQ(hktest::voiceCalls().back(), "stopTalk");
    EXPECT_EQ(ui_->getRing(), nullptr);
    EXPECT_FALSE(button()->isEnabled());

    sdk().clearCalls();
    sdk().queueStopTalk(0, false, voice("ann", ""));
    sdk().queueSendMessage(0, voice("ann", "http://v/1"));
    loop();
    EXPECT_EQ(hktest::voiceDeliveries(),
              (Lines{"onStopTalk 0 cancelSending=0", "onSendMessage 0 voice "}));
    EXPECT_TRUE(effectsOn());
    EXPECT_EQ(ui_->getMediaLink(), "http://v/1");
    EXPECT_EQ(hktest::voiceCalls(),
              (Lines{"sendMessage text " + others[1] + " http://v/1",
                     "sendMessage text " + others[2] + " http://v/1", "downloadMedia http://v/1"}));
    EXPECT_EQ(ui_->getSenderQueue(), std::deque<std::string>{"ann"});
    EXPECT_TRUE(backAfter(10.0));
}

// More seat records than places (stale ones the server left): four at most are taken, and a
// press starts from no targets of an earlier one.
TEST_F(AudioRecordTest, AtMostFourTargetsAndNoneLeftFromAnEarlierPress) {
    for (const char* name : {"bob", "cy", "dan", "eve", "fay"})
        seat(name, 1);
    open();
    press();
    cancel();
    Lines kept;
    for (const std::string& t : ui_->getTargets())
        if (!t.empty())
            kept.push_back(t);
    EXPECT_LE(kept.size(), 3u) << "one of the first four places went to the recording";
    player_.deleteSeats();
    seat("ann", 0);
    driver_.advance(1.0);
    clearToast();
    press();
    EXPECT_EQ(toast(), text("NO_22")) << "the players of the earlier press have left";
    release();
    EXPECT_TRUE(effectsOn());
}

TEST_F(AudioRecordTest, HoldingTenSecondsEndsTheRecordingWhichIsSentAsUsual) {
    seat("bob", 1);
    seat("cy", 2);
    open();
    press();
    driver_.advance(10.0);
    EXPECT_EQ(toast(), "") << "100 steps of 0.1 s reach 100 percent";
    EXPECT_NE(ui_->getRing(), nullptr);
    driver_.advance(0.1);
    EXPECT_EQ(toast(), text("NO_18"));
    EXPECT_EQ(ui_->getRing(), nullptr);
    EXPECT_EQ(hktest::voiceCalls().back(), "stopTalk");
    sdk().queueStopTalk(0, false, voice("ann", ""));
    sdk().queueSendMessage(0, voice("ann", "http://v/long"));
    loop();
    release();
    EXPECT_TRUE(effectsOn());
    EXPECT_EQ(sdk().sentMessages().size(), 1u) << "the link to the second player";
    EXPECT_EQ(ui_->getLinkQueue(), std::deque<std::string>{"http://v/long"});
}

TEST_F(AudioRecordTest, ACancelledRecordingIsDroppedAndOnlyThatOne) {
    seat("bob", 1);
    open();
    press();
    cancel();
    EXPECT_EQ(toast(), text("NO_20"));
    sdk().queueStopTalk(0, false, voice("ann", ""));
    loop();
    EXPECT_EQ(hktest::voiceDeliveries().back(), "onStopTalk 0 cancelSending=1");
    EXPECT_TRUE(effectsOn());
    EXPECT_TRUE(backAfter(1.0));

    // A cancel that comes after the 10 s limit ended the recording does not drop the next one.
    clearToast();
    press();
    driver_.advance(10.1);
    sdk().queueStopTalk(0, false, voice("ann", ""));
    loop();
    EXPECT_EQ(hktest::voiceDeliveries().back(), "onStopTalk 0 cancelSending=0");
    cancel();
    driver_.advance(10.0);
    press();
    release();
    sdk().queueStopTalk(0, false, voice("ann", ""));
    loop();
    EXPECT_EQ(hktest::voiceDeliveries().back(), "onStopTalk 0 cancelSending=0");
    EXPECT_TRUE(effectsOn());
}

TEST_F(AudioRecordTest, EndsOfTalkTheSdkRefuses) {
    seat("bob", 1);
    open();
    press();
    release();
    sdk().queueStopTalk(809, false, voice("ann", ""));
    loop();
    EXPECT_EQ(toast(), text("NO_17"));
    EXPECT_TRUE(effectsOn());
    EXPECT_TRUE(backAfter(3.0));

    // Another failure ends the talk without a send; a send the SDK then reports failed, or
    // without a link, passes nothing on.
    press();
    release();
    sdk().queueStopTalk(4, false, voice("ann", ""));
    sdk().queueSendMessage(0, voice("ann", "http://v/x"));
    loop();
    EXPECT_TRUE(effectsOn());
    press();
    release();
    sdk().queueStopTalk(0, false, voice("ann", ""));
    sdk().queueSendMessage(6, voice("ann", "http://v/y"));
    sdk().queueSendMessage(0, voice("ann", ""));
    loop();
    EXPECT_TRUE(sdk().sentMessages().empty());
    EXPECT_TRUE(ui_->getLinkQueue().empty());
}

// A talk the SDK refuses to start ends no talk either: whether the refusal comes while the
// button is held or after its release, the effects and the button come back as after a press
// without anyone to talk to. The first press on a device, refused, opens the recorder again
// next time.
TEST_F(AudioRecordTest, ATalkTheSdkRefusesToStartGivesTheEffectsAndTheButtonBack) {
    seat("bob", 1);
    open();
    press();
    sdk().queueStartTalk(3, VoiceUser{"bob"}, false);
    loop();
    release();
    EXPECT_TRUE(effectsOn()) << "refused while held";
    EXPECT_TRUE(backAfter(1.0));

    press();
    release();
    sdk().queueStartTalk(3, VoiceUser{"bob"}, false);
    loop();
    EXPECT_TRUE(effectsOn()) << "refused after the release";
    EXPECT_TRUE(backAfter(1.0));

    // A talk that starts keeps the effects muted until its end.
    press();
    sdk().queueStartTalk(0, VoiceUser{"bob"}, false);
    loop();
    release();
    EXPECT_FALSE(effectsOn());
    sdk().queueStopTalk(0, false, voice("ann", ""));
    loop();
    EXPECT_TRUE(effectsOn());
    EXPECT_TRUE(backAfter(10.0));

    hostkit::Settings::get().setBool("RECORD", false);
    player_.setAccount(""); // the SDK refuses a talk to nobody
    sdk().clearCalls();
    press();
    release();
    EXPECT_TRUE(hktest::voiceCalls().empty()) << "a refused talk is not stopped";
    EXPECT_TRUE(effectsOn());
    EXPECT_FALSE(hostkit::Settings::get().getBool("RECORD"));
    EXPECT_TRUE(backAfter(1.0));
    sdk().throwOnNextCall("startTalk");
    press();
    release();
    EXPECT_TRUE(effectsOn()) << "a throwing first press";
    EXPECT_FALSE(hostkit::Settings::get().getBool("RECORD"));
    EXPECT_TRUE(backAfter(1.0));
}

// Three messages arrive while the first still plays: each is fetched and played in turn,
// announced with its speaker; the player's own effects stay muted while one plays.
TEST_F(AudioRecordTest, VoiceMessagesPlayOneAfterAnotherInArrivalOrder) {
    open();
    sdk().queueReceiveMessage(voice("bob", "http://v/b"));
    loop();
    EXPECT_EQ(hktest::voiceCalls(), (Lines{"downloadMedia http://v/b"}));
    sdk().queueDownloadMedia(0, voice("bob", "http://v/b"));
    // Arrivals between the start of the playback and the SDK's report of it.
    sdk().queueReceiveMessage(textMessage("cy", "http://v/c"));
    sdk().queuePlaying(0);
    sdk().queueReceiveMessage(voice("dan", "http://v/d"));
    sdk().queueReceiveMessage(GotyeMessage{static_cast<MessageType>(5), "eve", {}, "", "x"});
    loop();
    EXPECT_EQ(hktest::voiceCalls(), (Lines{"downloadMedia http://v/b", "playMessage http://v/b"}))
        << "nothing else is fetched while one plays";
    EXPECT_EQ(talk_, (Lines{"StartPlayAudio bob"}));
    EXPECT_FALSE(effectsOn());
    EXPECT_EQ(ui_->getSenderQueue(), (std::deque<std::string>{"bob", "cy", "dan"}));

    const std::vector<std::pair<std::string, std::string>> next = {{"cy", "http://v/c"},
                                                                   {"dan", "http://v/d"}};
    for (const auto& [speaker, link] : next) {
        SCOPED_TRACE(speaker);
        sdk().clearCalls();
        sdk().queuePlayStop();
        loop();
        EXPECT_TRUE(effectsOn());
        EXPECT_EQ(hktest::voiceCalls(), (Lines{"downloadMedia " + link}));
        sdk().queueDownloadMedia(0, voice(speaker, link));
        sdk().queuePlaying(0);
        loop();
        EXPECT_FALSE(effectsOn());
    }
    sdk().queuePlayStop();
    loop();
    EXPECT_EQ(talk_, (Lines{"StartPlayAudio bob", "StopPlayAduio bob", "StartPlayAudio cy",
                            "StopPlayAduio cy", "StartPlayAudio dan", "StopPlayAduio dan"}));
    EXPECT_TRUE(ui_->getLinkQueue().empty());
    EXPECT_FALSE(ui_->isPlaying());
    EXPECT_TRUE(effectsOn());
}

// A failed download drops its message and the queue goes on; stray callbacks change nothing.
TEST_F(AudioRecordTest, AFailedDownloadOrAStrayCallbackDoesNotStallTheQueue) {
    open();
    sdk().queuePlayStop(); // nothing queued: a stray stop
    sdk().queueReceiveMessage(voice("bob", "http://v/gone"));
    sdk().queueReceiveMessage(voice("cy", "")); // no link: nothing to fetch
    sdk().queueReceiveMessage(voice("cy", "http://v/c"));
    loop();
    EXPECT_TRUE(talk_.empty());
    EXPECT_EQ(ui_->getSenderQueue(), (std::deque<std::string>{"bob", "cy"}));
    sdk().clearCalls();
    sdk().queuePlayStop(); // while the first one only downloads
    sdk().queueDownloadMedia(3, voice("bob", "http://v/gone"));
    loop();
    EXPECT_TRUE(talk_.empty()) << "nothing played, nothing announced";
    EXPECT_TRUE(effectsOn());
    EXPECT_EQ(hktest::voiceCalls(), (Lines{"downloadMedia http://v/c"}));
    EXPECT_EQ(ui_->getSenderQueue(), std::deque<std::string>{"cy"});

    sdk().queueDownloadMedia(0, voice("cy", "http://v/c"));
    sdk().queueDownloadMedia(0, voice("cy", "http://v/c")); // repeated: played once
    sdk().queuePlayStop();
    sdk().queuePlayStop(); // repeated: nothing more to end
    loop();
    EXPECT_EQ(talk_, (Lines{"StartPlayAudio cy", "StopPlayAduio cy"}));
    const Lines calls = hktest::voiceCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "playMessage http://v/c"), 1);
    EXPECT_TRUE(ui_->getLinkQueue().empty());
    EXPECT_TRUE(effectsOn());
}

// The SDK answers every listener: a download that another voice button asked for (the one of
// the table before, gone while it waited) neither plays here nor takes the place of the one
// this button waits for.
TEST_F(AudioRecordTest, ADownloadItDidNotAskForChangesNothing) {
    open();
    sdk().queueReceiveMessage(voice("bob", "http://v/b"));
    loop();
    sdk().queueDownloadMedia(0, voice("zed", "http://v/earlier-table"));
    loop();
    EXPECT_TRUE(talk_.empty());
    EXPECT_TRUE(ui_->isBusy());
    EXPECT_TRUE(effectsOn());
    sdk().queueDownloadMedia(0, voice("bob", "http://v/b"));
    sdk().queuePlayStop();
    loop();
    EXPECT_EQ(talk_, (Lines{"StartPlayAudio bob", "StopPlayAduio bob"}));
    EXPECT_TRUE(ui_->getLinkQueue().empty());
    EXPECT_TRUE(effectsOn());
}

// A throwing SDK call ends that step only: nothing escapes to the engine, and a voice message
// whose fetch or playback throws is dropped instead of holding the queue.
TEST_F(AudioRecordTest, AThrowingSdkCallEndsOnlyThatStep) {
    seat("bob", 1);
    open();
    sdk().throwOnNextCall("startTalk");
    press();
    release();
    EXPECT_TRUE(effectsOn());

    sdk().throwOnNextCall("downloadMediaInMessage");
    sdk().queueReceiveMessage(voice("bob", "http://v/b"));
    loop();
    EXPECT_TRUE(ui_->getLinkQueue().empty());
    EXPECT_FALSE(ui_->isBusy());

    sdk().queueReceiveMessage(voice("cy", "http://v/c"));
    sdk().queueReceiveMessage(voice("dan", "http://v/d"));
    loop();
    sdk().throwOnNextCall("playMessage");
    sdk().queueDownloadMedia(0, voice("cy", "http://v/c"));
    loop();
    EXPECT_EQ(talk_, (Lines{"StartPlayAudio cy", "StopPlayAduio cy"}));
    EXPECT_TRUE(effectsOn());
    EXPECT_EQ(hktest::voiceCalls().back(), "downloadMedia http://v/d") << "the queue goes on";
    const Lines log = driver_.log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("AudioRecordUI: the voice SDK failed") !=
                                       std::string::npos;
                            }),
              3);
}

TEST_F(AudioRecordTest, LeavingTheTableGivesTheEffectsBackAndDropsTheListeners) {
    seat("bob", 1);
    open();
    press();
    EXPECT_FALSE(effectsOn());
    ASSERT_TRUE(sdk().isTalking());
    // Gone while the button is held: no release will come to end the talk.
    ui_->removeFromParent();
    ui_ = nullptr;
    driver_.step();
    EXPECT_FALSE(sdk().isTalking()) << "the microphone records on";
    EXPECT_TRUE(effectsOn());
    EXPECT_EQ(sdk().listenerCount(), 0u);
    EXPECT_EQ(hktest::voiceCalls().back(), "removeListener");
    sdk().queueReceiveMessage(voice("bob", "http://v/b"));
    loop();
    EXPECT_TRUE(talk_.empty());
}

// The effects given back when the table goes are stored too: a game killed afterwards starts
// with them on.
TEST_F(AudioRecordTest, TheEffectsGivenBackOnLeavingAreStored) {
    seat("bob", 1);
    open();
    sdk().queueReceiveMessage(voice("bob", "http://v/b"));
    loop();
    sdk().queueDownloadMedia(0, voice("bob", "http://v/b"));
    loop();
    ASSERT_TRUE(ui_->isPlaying());
    ui_->removeFromParent();
    ui_ = nullptr;
    driver_.step();
    hostkit::Settings::get().reload();
    EXPECT_TRUE(effectsOn());
}

} // namespace
