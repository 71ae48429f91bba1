#pragma once
// The voice and messaging SDK the table talks through. There is no voice service here: every call
// is recorded, and the listener callbacks are the outcomes a test (or the desktop launcher) queues.
// Callbacks are delivered only inside mainLoop, on the thread that runs it (the main thread, once
// per frame while the game scene runs), in the order they were queued; an outcome queued while
// mainLoop delivers waits for the next mainLoop. A listener removed (or all listeners removed)
// gets nothing more, even within the same mainLoop.
// Safe from any thread; callbacks run outside the SDK's lock, so they may call the SDK again.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace hostkit {
class JavaVm;
}

namespace gotyeapi {

// A user account: the user logged in, or the target a recording or message goes to.
struct VoiceUser {
    std::string account;
};

// Message kinds as the SDK numbers them; other numbers may arrive and are the listener's to skip.
enum class MessageType : int { Text = 0, Voice = 2 };

struct GotyeMessage {
    MessageType type = MessageType::Text;
    std::string sender; // account of the sender
    VoiceUser receiver;
    std::string text;      // text messages
    std::string mediaLink; // voice messages: where the recorded audio lives

    // A text message from the logged-in account (the sender is "" while nobody is logged in).
    static GotyeMessage createTextMessage(const VoiceUser& target, const std::string& text);
};

// Status codes of the calls below; callback codes are whatever the test queues (0 success).
enum Status : int { StatusOk = 0, StatusBadArgument = 1 };

// Raised by a call a test asked to fail (throwOnNextCall).
class GotyeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Listener base: every callback does nothing unless overridden.
class GotyeDelegate {
public:
    virtual ~GotyeDelegate() = default;
    virtual void onLogin(int code, const VoiceUser& user) {}
    virtual void onLogout(int code) {}
    virtual void onStartTalk(int code, const VoiceUser& target, bool realtime) {}
    // Setting *cancelSending drops the recording instead of sending it (false on entry).
    virtual void onStopTalk(int code, bool realtime, const GotyeMessage& message,
                            bool* cancelSending) {}
    virtual void onSendMessage(int code, const GotyeMessage& message) {}
    // Setting *downloadMedia asks the SDK to fetch a voice message's audio (false on entry).
    virtual void onReceiveMessage(const GotyeMessage& message, bool* downloadMedia) {}
    virtual void onDownloadMediaInMessage(int code, const GotyeMessage& message) {}
    virtual void onPlaying(int position) {}
    virtual void onPlayStop() {}
};

class GotyeAPI {
public:
    static GotyeAPI& get();

    // The longest recording the SDK takes, in milliseconds.
    static constexpr int kMaxTalkMs = 10000;

    // --- what the game calls; each answers StatusOk or, for a malformed argument (logged,
    // nothing recorded), StatusBadArgument ---
    int setJVM(hostkit::JavaVm* vm);                                     // vm not null
    int init(const std::string& appKey, const std::string& packageName); // both non-empty
    int exit();      // shuts down: logged out, not talking or playing; listeners stay
    void mainLoop(); // delivers the outcomes queued before it started
    int login(const std::string& account, const char* password); // account non-empty
    int logout();
    int addListener(GotyeDelegate* listener); // not null; adding twice keeps one
    int removeListener(GotyeDelegate* listener);
    int removeAllListeners();
    // maxDurationMs in 1..kMaxTalkMs, the target's account non-empty.
    int startTalk(const VoiceUser& target, int mode, bool realtime, int maxDurationMs);
    int stopTalk();
    int sendMessage(const GotyeMessage& message);            // receiver non-empty
    int downloadMediaInMessage(const GotyeMessage& message); // media link non-empty
    int playMessage(const GotyeMessage& message);            // media link non-empty
    int stopPlay();

    // --- state, as the calls left it ---
    hostkit::JavaVm* vm() const;
    bool initialised() const; // init called and no exit since
    std::string appKey() const;
    std::string packageName() const;
    std::string loggedInAccount() const; // "" before login and after logout or exit
    bool isTalking() const;              // between startTalk and stopTalk
    VoiceUser talkTarget() const;
    bool isPlaying() const; // between playMessage and stopPlay
    size_t listenerCount() const;

    // --- test side ---
    // Outcomes the next mainLoop delivers to every listener, in the order queued.
    void queueLogin(int code, const VoiceUser& user);
    void queueLogout(int code);
    void queueStartTalk(int code, const VoiceUser& target, bool realtime);
    void queueStopTalk(int code, bool realtime, const GotyeMessage& message);
    void queueSendMessage(int code, const GotyeMessage& message);
    void queueReceiveMessage(const GotyeMessage& message);
    void queueDownloadMedia(int code, const GotyeMessage& message);
    void queuePlaying(int position);
    void queuePlayStop();
    size_t pendingCallbacks() const;

    // The game's calls in order, one line each (arguments as the call got them):
    //   "setJVM", "init <appKey> <package>", "exit", "login <account>", "logout",
    //   "addListener", "removeListener", "removeAllListeners",
    //   "startTalk <target> mode=<m> realtime=<0|1> max=<ms>", "stopTalk",
    //   "sendMessage <type> <receiver> <text or media link>", "downloadMedia <link>",
    //   "playMessage <link>", "stopPlay". mainLoop is not recorded.
    std::vector<std::string> calls() const;
    // Outcomes delivered, with the answers the listeners gave:
    //   "onLogin <code> <account>", "onLogout <code>", "onStartTalk <code> <account>",
    //   "onStopTalk <code> cancelSending=<0|1>", "onSendMessage <code> <type> <receiver>",
    //   "onReceiveMessage <type> <sender> downloadMedia=<0|1>", "onDownloadMedia <code> <link>",
    //   "onPlaying <position>", "onPlayStop". Types print as "text", "voice" or the number.
    std::vector<std::string> deliveries() const;
    // Every message passed to sendMessage, in order.
    std::vector<GotyeMessage> sentMessages() const;
    void clearCalls(); // calls, deliveries and sent messages
    // The next call of that name ("login", "stopTalk", ...) is recorded and then raises
    // GotyeError instead of taking effect.
    void throwOnNextCall(const std::string& callName);

    // No listeners, nothing queued or recorded, nothing set.
    void reset();

private:
    GotyeAPI() = default;
    // One queued callback: `call` runs it on a listener (sharing the out flag across
    // listeners), `line` describes the delivery with the flag the listeners left.
    struct Outcome {
        std::function<void(GotyeDelegate&, bool& flag)> call;
        std::function<std::string(bool flag)> line;
    };
    // Records the call, and raises when a test asked this call to fail. Called under the lock.
    void recordCall(const std::string& name, const std::string& line);
    void queue(Outcome outcome);

    mutable std::mutex mutex_;
    hostkit::JavaVm* vm_ = nullptr;
    bool initialised_ = false;
    std::string appKey_;
    std::string packageName_;
    std::string account_;
    bool talking_ = false;
    VoiceUser talkTarget_;
    bool playing_ = false;
    std::vector<GotyeDelegate*> listeners_;
    std::deque<Outcome> pending_;
    bool delivering_ = false;
    std::vector<std::string> calls_;
    std::vector<std::string> deliveries_;
    std::vector<GotyeMessage> sent_;
    std::multiset<std::string> failNext_;
};

} // namespace gotyeapi
