/*
 * Exercises the voice API singleton and the analytics functions against recorders that give calls
 * back as lines of text. Voice traffic runs two ways: direct calls take effect at once and land in
 * voiceCalls, while outcomes put in with the queue methods wait until mainLoop hands them to the
 * listeners in order and voiceDeliveries notes the result. Since the API is one shared object and
 * whole lists are compared, each test opens a ServiceScope before it touches anything. Tests that
 * count log lines also clear the log first.
 */
#include "hostkit/base/Log.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/sdk/GotyeAPI.h"
#include "hostkit/sdk/MtaServiceCC.h"
#include "support/ServiceRecorders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using gotyeapi::GotyeAPI;
using gotyeapi::GotyeMessage;
using gotyeapi::MessageType;
using gotyeapi::VoiceUser;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

GotyeMessage voice(const std::string& sender, const std::string& receiver,
                   const std::string& link) {
    GotyeMessage m;
    m.type = MessageType::Voice;
    m.sender = sender;
    m.receiver.account = receiver;
    m.mediaLink = link;
    return m;
}

// Writes down every callback it gets; answers the out flags as told; runs a hook on each one.
class Recorder : public gotyeapi::GotyeDelegate {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    // Each line starts with the listener's name, so lines from two listeners can be told apart.
    std::vector<std::string> seen;
    bool cancelSending = false;
    bool downloadMedia = false;
    std::function<void()> hook;

    void onLogin(int code, const VoiceUser& user) override {
        note("login " + std::to_string(code) + " " + user.account);
    }
    void onLogout(int code) override { note("logout " + std::to_string(code)); }
    void onStartTalk(int code, const VoiceUser& target, bool realtime) override {
        note("startTalk " + std::to_string(code) + " " + target.account);
    }
    // The flag goes out after note has run the hook, so a hook that throws leaves the caller's
    // value as it was.
    void onStopTalk(int code, bool, const GotyeMessage& m, bool* cancel) override {
        note("stopTalk " + std::to_string(code) + " " + m.mediaLink);
        *cancel = cancelSending;
    }
    void onSendMessage(int code, const GotyeMessage& m) override {
        note("send " + std::to_string(code) + " " + m.receiver.account);
    }
    // The type is written as a number, so any value, named or not, gives a line.
    void onReceiveMessage(const GotyeMessage& m, bool* download) override {
        note("receive " + std::to_string(static_cast<int>(m.type)) + " " + m.sender);
        *download = downloadMedia;
    }
    void onDownloadMediaInMessage(int code, const GotyeMessage& m) override {
        note("download " + std::to_string(code) + " " + m.mediaLink);
    }
    void onPlaying(int position) override { note("playing " + std::to_string(position)); }
    void onPlayStop() override { note("playStop"); }

private:
    // The line is stored before the hook runs: a hook can look at seen to learn which callback it
    // is in, and one that throws does not lose the line.
    void note(const std::string& line) {
        seen.push_back(name_ + ":" + line);
        if (hook) {
            hook();
        }
    }
    std::string name_;
};

TEST(VoiceSdk, CallbacksArriveOnlyInsideMainLoopInQueuedOrder) {
    hktest::ServiceScope services;
    GotyeAPI& api = GotyeAPI::get();
    Recorder a("a"), b("b");
    // Only b asks for these, and it is called after a, which writes false. The 1s expected in the
    // deliveries therefore show that the later answer stands.
    b.cancelSending = true;
    b.downloadMedia = true;
    api.addListener(&a);
    api.addListener(&b);
    api.addListener(&a); // added once only

    GotyeMessage text = GotyeMessage::createTextMessage(VoiceUser{"bob"}, "http://v/1");
    // Nobody is logged in, so createTextMessage has no account to fill in as the sender.
    text.sender = "bob";
    GotyeMessage other;
    // The delivery record has no word for this type: it shows 1 where other messages show text or
    // voice.
    other.type = static_cast<MessageType>(1);
    other.sender = "carol";
    api.queueLogin(5, VoiceUser{"alice"});
    api.queueStartTalk(0, VoiceUser{"bob"}, false);
    api.queueStopTalk(0, false, voice("alice", "bob", "http://v/1"));
    api.queueSendMessage(0, voice("alice", "bob", "http://v/1"));
    api.queueReceiveMessage(text);
    api.queueReceiveMessage(other);
    api.queueDownloadMedia(0, voice("bob", "alice", "http://v/1"));
    api.queuePlaying(120);
    api.queuePlayStop();
    api.queueLogout(700);
    EXPECT_EQ(api.pendingCallbacks(), 10u);
    EXPECT_THAT(a.seen, IsEmpty()); // nothing outside mainLoop

    api.mainLoop();
    EXPECT_EQ(api.pendingCallbacks(), 0u);
    EXPECT_THAT(a.seen, ElementsAre("a:login 5 alice", "a:startTalk 0 bob",
                                    "a:stopTalk 0 http://v/1", "a:send 0 bob", "a:receive 0 bob",
                                    "a:receive 1 carol", "a:download 0 http://v/1", "a:playing 120",
                                    "a:playStop", "a:logout 700"));
    EXPECT_EQ(b.seen.size(), 10u);
    // The out flags carry what the listeners answered (b answers after a).
    EXPECT_THAT(
        hktest::voiceDeliveries(),
        ElementsAre("onLogin 5 alice", "onStartTalk 0 bob", "onStopTalk 0 cancelSending=1",
                    "onSendMessage 0 voice bob", "onReceiveMessage text bob downloadMedia=1",
                    "onReceiveMessage 1 carol downloadMedia=1", "onDownloadMedia 0 http://v/1",
                    "onPlaying 120", "onPlayStop", "onLogout 700"));

    api.mainLoop(); // nothing queued, nothing delivered
    EXPECT_EQ(a.seen.size(), 10u);
}

TEST(VoiceSdk, ListenersChangedDuringDeliveryAndOutcomesQueuedThenWait) {
    hktest::ServiceScope services;
    GotyeAPI& api = GotyeAPI::get();
    Recorder a("a"), b("b");
    api.addListener(&a);
    api.addListener(&b);

    // a queues a new outcome and re-enters mainLoop from its first callback.
    bool once = true;
    // Runs inside a's login callback, before b has had the login. The once flag keeps later
    // callbacks from queueing yet another outcome.
    a.hook = [&] {
        if (once) {
            once = false;
            api.queuePlaying(1);
            api.mainLoop(); // ignored: no delivery inside a delivery
        }
    };
    api.queueLogin(0, VoiceUser{"alice"});
    api.mainLoop();
    EXPECT_THAT(a.seen, ElementsAre("a:login 0 alice"));
    EXPECT_THAT(b.seen, ElementsAre("b:login 0 alice"));
    EXPECT_EQ(api.pendingCallbacks(), 1u); // waits for the next mainLoop

    // a removes every listener from inside its callback: b gets nothing, neither does a later.
    a.hook = [&] { api.removeAllListeners(); };
    // The queue now holds playing 1 from before and then this stop. The first one reaches a, whose
    // hook empties the listener list, so b misses it and the stop is taken off the queue with
    // nobody to hear it.
    api.queuePlayStop();
    api.mainLoop();
    EXPECT_THAT(a.seen, ElementsAre("a:login 0 alice", "a:playing 1"));
    EXPECT_THAT(b.seen, ElementsAre("b:login 0 alice"));
    EXPECT_EQ(api.listenerCount(), 0u);
    EXPECT_EQ(api.pendingCallbacks(), 0u);

    // One listener removed, the other kept.
    a.hook = nullptr;
    api.addListener(&a);
    api.addListener(&b);
    api.removeListener(&a);
    api.queueLogout(700);
    api.mainLoop();
    EXPECT_EQ(a.seen.size(), 2u);
    EXPECT_THAT(b.seen, ElementsAre("b:login 0 alice", "b:logout 700"));
}

TEST(VoiceSdk, RecordsCallsAndKeepsTheirState) {
    hktest::ServiceScope services;
    GotyeAPI& api = GotyeAPI::get();
    hostkit::JavaVm* vm = hostkit::JavaBridge::get().vm();
    Recorder l("l");

    api.setJVM(vm);
    api.init("appkey-1", "com.example.game");
    api.stopPlay();
    api.logout();
    api.addListener(&l);
    EXPECT_EQ(api.login("alice", nullptr), gotyeapi::StatusOk);
    EXPECT_EQ(api.loggedInAccount(), "alice");
    // The limit itself is allowed and is recorded as max=10000; one more millisecond is refused
    // with StatusBadArgument.
    api.startTalk(VoiceUser{"bob"}, 0, false, GotyeAPI::kMaxTalkMs);
    EXPECT_TRUE(api.isTalking());
    EXPECT_EQ(api.talkTarget().account, "bob");
    api.stopTalk();
    EXPECT_FALSE(api.isTalking());
    GotyeMessage text = GotyeMessage::createTextMessage(VoiceUser{"carol"}, "http://v/9");
    // Filled in from the account logged in above; after exit the same call gives an empty sender.
    EXPECT_EQ(text.sender, "alice");
    api.sendMessage(text);
    api.downloadMediaInMessage(voice("bob", "alice", "http://v/9"));
    api.playMessage(voice("bob", "alice", "http://v/9"));
    EXPECT_TRUE(api.isPlaying());
    api.stopPlay();
    api.removeAllListeners();
    api.exit();

    // Only calls that act are listed. Queries such as isTalking and loggedInAccount leave no line,
    // nor does building a message.
    EXPECT_THAT(hktest::voiceCalls(),
                ElementsAre("setJVM", "init appkey-1 com.example.game", "stopPlay", "logout",
                            "addListener", "login alice",
                            "startTalk bob mode=0 realtime=0 max=10000", "stopTalk",
                            "sendMessage text carol http://v/9", "downloadMedia http://v/9",
                            "playMessage http://v/9", "stopPlay", "removeAllListeners", "exit"));
    // Sent messages, the VM and the key can still be read after exit, while the initialised flag
    // and the login are gone.
    ASSERT_EQ(api.sentMessages().size(), 1u);
    EXPECT_EQ(api.sentMessages()[0].text, "http://v/9");
    EXPECT_EQ(api.vm(), vm);
    EXPECT_EQ(api.appKey(), "appkey-1");
    EXPECT_FALSE(api.initialised()); // exit shut it down
    EXPECT_EQ(api.loggedInAccount(), "");
    EXPECT_EQ(GotyeMessage::createTextMessage(VoiceUser{"x"}, "t").sender, "");
}

TEST(VoiceSdk, MalformedCallsAreRefusedWithoutEffect) {
    hktest::ServiceScope services;
    hostkit::clearLog();
    GotyeAPI& api = GotyeAPI::get();
    GotyeMessage noReceiver = voice("alice", "", "http://v/1");
    GotyeMessage noLink = voice("alice", "bob", "");
    // Each row has one bad argument with the rest well formed, so a refusal can be put down to
    // that argument alone.
    const struct {
        const char* what;
        std::function<int()> call;
    } calls[] = {
        {"setJVM without a VM", [&] { return api.setJVM(nullptr); }},
        {"init without a key", [&] { return api.init("", "com.example.game"); }},
        {"init without a package", [&] { return api.init("k", ""); }},
        {"login without an account", [&] { return api.login("", nullptr); }},
        {"addListener without a listener", [&] { return api.addListener(nullptr); }},
        {"startTalk without a target", [&] { return api.startTalk(VoiceUser{}, 0, false, 100); }},
        {"startTalk for 0 ms", [&] { return api.startTalk(VoiceUser{"bob"}, 0, false, 0); }},
        {"startTalk over the limit",
         [&] { return api.startTalk(VoiceUser{"bob"}, 0, false, GotyeAPI::kMaxTalkMs + 1); }},
        {"sendMessage without a receiver", [&] { return api.sendMessage(noReceiver); }},
        {"download without a link", [&] { return api.downloadMediaInMessage(noLink); }},
        {"play without a link", [&] { return api.playMessage(noLink); }},
    };
    for (const auto& c : calls) {
        EXPECT_EQ(c.call(), gotyeapi::StatusBadArgument) << c.what;
    }
    EXPECT_THAT(hktest::voiceCalls(), IsEmpty());
    // One log line per refusal. The row count comes from the array, so a new row needs no change
    // here; the clearLog at the top keeps earlier lines out.
    EXPECT_EQ(hostkit::logLines().size(), sizeof calls / sizeof calls[0]);
    EXPECT_FALSE(api.isTalking());
    EXPECT_FALSE(api.isPlaying());
    EXPECT_EQ(api.listenerCount(), 0u);
}

TEST(VoiceSdk, ACallCanBeMadeToRaiseOnce) {
    hktest::ServiceScope services;
    GotyeAPI& api = GotyeAPI::get();
    // Arms a single failure: the next startTalk raises, the one after it works. Both are recorded,
    // hence the two lines counted below.
    api.throwOnNextCall("startTalk");
    EXPECT_THROW(api.startTalk(VoiceUser{"bob"}, 0, false, 1000), gotyeapi::GotyeError);
    EXPECT_FALSE(api.isTalking()); // it took no effect
    EXPECT_EQ(api.startTalk(VoiceUser{"bob"}, 0, false, 1000), gotyeapi::StatusOk);
    EXPECT_TRUE(api.isTalking());
    EXPECT_EQ(hktest::voiceCalls().size(), 2u);

    // A listener that throws stops that mainLoop; what was not delivered comes next time.
    Recorder l("l");
    l.hook = [&] {
        // True only in the first callback, because the line is already in seen when the hook runs;
        // the second callback finds two and passes.
        if (l.seen.size() == 1) {
            throw std::runtime_error("listener fault");
        }
    };
    api.addListener(&l);
    api.queuePlaying(1);
    api.queuePlayStop();
    EXPECT_THROW(api.mainLoop(), std::runtime_error);
    // The outcome being delivered had left the queue before the listener threw, so it is not
    // delivered again; only the stop is left.
    EXPECT_EQ(api.pendingCallbacks(), 1u);
    // This works only if the throw also ended the delivery in progress; otherwise mainLoop would
    // take this for a nested call and ignore it.
    api.mainLoop();
    EXPECT_THAT(l.seen, ElementsAre("l:playing 1", "l:playStop"));
}

TEST(Analytics, RecordsChannelStartAndEventsInOrder) {
    hktest::ServiceScope services;
    hostkit::clearLog();
    using Tencent::MtaServiceCC;
    MtaServiceCC::setInstallChannel("KT-Android");
    MtaServiceCC::startStatServiceWithAppKey("A1B2C3");
    MtaServiceCC::trackCustomKVEvent("Rebuy_EVENT", {{"roomNum", "123456"}});
    // The pairs are given as b, a and recorded as a, b: the values are kept sorted by key.
    MtaServiceCC::trackCustomBeginKVEvent("t", {{"b", "2"}, {"a", "1"}});
    MtaServiceCC::trackCustomEndKVEvent("t", {});
    MtaServiceCC::trackBeginPage("hall");
    MtaServiceCC::trackEndPage("hall");
    // Missing texts are refused.
    MtaServiceCC::setInstallChannel(nullptr);
    // Empty counts as missing, as null does, and the stored channel and key keep their earlier
    // values.
    MtaServiceCC::startStatServiceWithAppKey("");
    MtaServiceCC::trackCustomKVEvent(nullptr, {{"roomNum", "1"}});

    EXPECT_THAT(hktest::analyticsCalls(),
                ElementsAre("setInstallChannel KT-Android", "startStatServiceWithAppKey A1B2C3",
                            "trackCustomKVEvent Rebuy_EVENT {roomNum=123456}",
                            "trackCustomBeginKVEvent t {a=1, b=2}", "trackCustomEndKVEvent t {}",
                            "trackBeginPage hall", "trackEndPage hall"));
    EXPECT_EQ(hostkit::analyticsInstallChannel(), "KT-Android");
    EXPECT_EQ(hostkit::analyticsAppKey(), "A1B2C3");
    EXPECT_EQ(hostkit::analyticsCalls()[2].values.at("roomNum"), "123456");
    EXPECT_EQ(hostkit::logLines().size(), 3u);
}

} // namespace
