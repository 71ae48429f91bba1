/*
 * Stands in for a voice service: the game's calls are checked, written to a call log and reflected
 * in simple state fields, while test code queues the results that listeners will see. The two
 * sides are independent, so delivering a queued login or stop-talk outcome does not itself change
 * the account or talk state. A call runs argument check, lock, recordCall(), then state change, in
 * that order. mainLoop() takes queued outcomes one by one and runs them on the listeners with the
 * lock released. One mutex guards all the shared fields.
 */
#include "hostkit/sdk/GotyeAPI.h"

#include "hostkit/base/Log.h"

#include <algorithm>

namespace gotyeapi {

namespace {

// The enum may carry a number without an enumerator, which falls out of the switch and prints as
// digits: 5 gives "5".
std::string typeText(MessageType type) {
    switch (type) {
    case MessageType::Text:
        return "text";
    case MessageType::Voice:
        return "voice";
    }
    return std::to_string(static_cast<int>(type));
}

std::string flagText(bool b) {
    return b ? "1" : "0";
}

// Callers use this before locking and before recordCall(), so a refused call leaves no line in
// calls_ and does not use up a failure requested with throwOnNextCall().
int refuse(const char* call, const char* why) {
    hostkit::log("voice: %s refused: %s", call, why);
    return StatusBadArgument;
}

} // namespace

GotyeMessage GotyeMessage::createTextMessage(const VoiceUser& target, const std::string& text) {
    GotyeMessage m;
    m.type = MessageType::Text;
    // Locks the API's mutex inside loggedInAccount(). The mutex is not recursive, so this function
    // must not be called while it is held.
    m.sender = GotyeAPI::get().loggedInAccount();
    m.receiver = target;
    m.text = text;
    return m;
}

GotyeAPI& GotyeAPI::get() {
    static GotyeAPI api;
    return api;
}

// The line is stored before the throw, so a call made to fail still shows in calls(). Callers
// change their state after this returns, which is why the exception leaves that state as it was;
// their lock_guard releases the mutex during unwinding.
void GotyeAPI::recordCall(const std::string& name, const std::string& line) {
    calls_.push_back(line);
    auto it = failNext_.find(name);
    if (it != failNext_.end()) {
        // Erasing by iterator removes a single entry of the multiset, so a name requested twice
        // fails two calls.
        failNext_.erase(it);
        throw GotyeError("voice: " + name + " failed as the test asked");
    }
}

int GotyeAPI::setJVM(hostkit::JavaVm* vm) {
    if (vm == nullptr) {
        return refuse("setJVM", "no Java VM");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("setJVM", "setJVM");
    vm_ = vm;
    return StatusOk;
}

int GotyeAPI::init(const std::string& appKey, const std::string& packageName) {
    if (appKey.empty() || packageName.empty()) {
        return refuse("init", "empty application key or package name");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("init", "init " + appKey + " " + packageName);
    appKey_ = appKey;
    packageName_ = packageName;
    initialised_ = true;
    return StatusOk;
}

// The key, package name, Java VM, listeners and queued outcomes are kept, so a later mainLoop()
// still delivers what was pending. reset() is the one that drops those too.
int GotyeAPI::exit() {
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("exit", "exit");
    initialised_ = false;
    account_.clear();
    talking_ = false;
    talkTarget_ = VoiceUser{};
    playing_ = false;
    return StatusOk;
}

int GotyeAPI::login(const std::string& account, const char* password) {
    if (account.empty()) {
        return refuse("login", "empty account");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The password is neither stored nor included in the recorded line.
    recordCall("login", "login " + account);
    account_ = account;
    return StatusOk;
}

// Unlike exit(), this leaves the talking and playing flags alone.
int GotyeAPI::logout() {
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("logout", "logout");
    account_.clear();
    return StatusOk;
}

int GotyeAPI::addListener(GotyeDelegate* listener) {
    if (listener == nullptr) {
        return refuse("addListener", "no listener");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("addListener", "addListener");
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
    return StatusOk;
}

int GotyeAPI::removeListener(GotyeDelegate* listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("removeListener", "removeListener");
    // A listener that was not registered, null included, simply matches nothing and the call still
    // answers StatusOk.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    return StatusOk;
}

int GotyeAPI::removeAllListeners() {
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("removeAllListeners", "removeAllListeners");
    listeners_.clear();
    return StatusOk;
}

int GotyeAPI::startTalk(const VoiceUser& target, int mode, bool realtime, int maxDurationMs) {
    if (target.account.empty()) {
        return refuse("startTalk", "no target account");
    }
    // Both ends are inclusive: 1 and 10000 pass, 0 and 10001 are refused.
    if (maxDurationMs <= 0 || maxDurationMs > kMaxTalkMs) {
        return refuse("startTalk", "duration outside 1..10000 ms");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("startTalk", "startTalk " + target.account + " mode=" + std::to_string(mode) +
                                " realtime=" + flagText(realtime) +
                                " max=" + std::to_string(maxDurationMs));
    talking_ = true;
    talkTarget_ = target;
    return StatusOk;
}

int GotyeAPI::stopTalk() {
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("stopTalk", "stopTalk");
    // talkTarget_ is kept, so talkTarget() still names the last target until the next startTalk(),
    // exit() or reset().
    talking_ = false;
    return StatusOk;
}

int GotyeAPI::sendMessage(const GotyeMessage& message) {
    if (message.receiver.account.empty()) {
        return refuse("sendMessage", "no receiver");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Any type other than Voice, unknown numbers included, is logged with its text.
    const std::string& body = message.type == MessageType::Voice ? message.mediaLink : message.text;
    recordCall("sendMessage", "sendMessage " + typeText(message.type) + " " +
                                  message.receiver.account + " " + body);
    // Comes after recordCall(), so a send made to fail appears in calls() but not in
    // sentMessages().
    sent_.push_back(message);
    return StatusOk;
}

int GotyeAPI::downloadMediaInMessage(const GotyeMessage& message) {
    if (message.mediaLink.empty()) {
        return refuse("downloadMediaInMessage", "no media link");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The two names differ: throwOnNextCall() must be given "downloadMediaInMessage", while the
    // log line begins with "downloadMedia".
    recordCall("downloadMediaInMessage", "downloadMedia " + message.mediaLink);
    return StatusOk;
}

int GotyeAPI::playMessage(const GotyeMessage& message) {
    if (message.mediaLink.empty()) {
        return refuse("playMessage", "no media link");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("playMessage", "playMessage " + message.mediaLink);
    playing_ = true;
    return StatusOk;
}

int GotyeAPI::stopPlay() {
    std::lock_guard<std::mutex> lock(mutex_);
    recordCall("stopPlay", "stopPlay");
    playing_ = false;
    return StatusOk;
}

// Each round takes one outcome and a copy of the listener list under the lock, runs the callbacks
// unlocked, then locks again to log the result. The lock must not be held across a callback,
// because a listener calling back into the API would deadlock on it.
void GotyeAPI::mainLoop() {
    std::vector<GotyeDelegate*> snapshot;
    size_t batch = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag also turns away a second thread that calls mainLoop() while the first is still
        // delivering.
        if (delivering_) {
            hostkit::log("voice: mainLoop called from inside a callback; ignored");
            return;
        }
        delivering_ = true;
        // Fixing the count here bounds the pass: with 2 outcomes pending and a third queued by a
        // callback, the loop runs twice and the third stays for the next call.
        batch = pending_.size();
    }
    // The destructor locks the mutex itself, so this object is created after the block above has
    // released it, and the locks taken in the loop end before it is destroyed.
    struct Done { // clears the flag even when a listener throws
        GotyeAPI& api;
        ~Done() {
            std::lock_guard<std::mutex> lock(api.mutex_);
            api.delivering_ = false;
        }
    } done{*this};

    for (size_t n = 0; n < batch; ++n) {
        Outcome outcome;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (pending_.empty()) {
                break; // reset from inside a callback
            }
            // Taken off the queue before delivery: if a listener throws, this outcome is not
            // repeated and gets no delivery line, while the ones behind it stay queued.
            outcome = std::move(pending_.front());
            pending_.pop_front();
            // Iterating over a copy keeps the loop valid when a callback adds or removes
            // listeners. One added during this outcome is first called for the next.
            snapshot = listeners_;
        }
        // Shared by all listeners of this outcome: a later one sees what an earlier one set and
        // may overwrite it, and the final value goes into the log line.
        bool flag = false;
        for (GotyeDelegate* l : snapshot) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) {
                    continue; // removed by an earlier callback
                }
            }
            outcome.call(*l, flag);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Logged even when no listener is registered, with the flag still false.
        deliveries_.push_back(outcome.line(flag));
    }
}

void GotyeAPI::queue(Outcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(outcome));
}

void GotyeAPI::queueLogin(int code, const VoiceUser& user) {
    // Both lambdas capture by value, since they run in a later mainLoop(), when the caller's
    // arguments may be gone. The other queue functions with arguments do the same.
    queue({[=](GotyeDelegate& l, bool&) { l.onLogin(code, user); },
           [=](bool) { return "onLogin " + std::to_string(code) + " " + user.account; }});
}

void GotyeAPI::queueLogout(int code) {
    queue({[=](GotyeDelegate& l, bool&) { l.onLogout(code); },
           [=](bool) { return "onLogout " + std::to_string(code); }});
}

void GotyeAPI::queueStartTalk(int code, const VoiceUser& target, bool realtime) {
    queue({[=](GotyeDelegate& l, bool&) { l.onStartTalk(code, target, realtime); },
           [=](bool) { return "onStartTalk " + std::to_string(code) + " " + target.account; }});
}

void GotyeAPI::queueStopTalk(int code, bool realtime, const GotyeMessage& message) {
    // The shared flag serves as cancelSending here. The answer ends up in the delivery line only;
    // nothing is added to or taken from the sent messages.
    queue({[=](GotyeDelegate& l, bool& cancel) { l.onStopTalk(code, realtime, message, &cancel); },
           [=](bool cancel) {
               return "onStopTalk " + std::to_string(code) + " cancelSending=" + flagText(cancel);
           }});
}

void GotyeAPI::queueSendMessage(int code, const GotyeMessage& message) {
    queue({[=](GotyeDelegate& l, bool&) { l.onSendMessage(code, message); },
           [=](bool) {
               return "onSendMessage " + std::to_string(code) + " " + typeText(message.type) + " " +
                      message.receiver.account;
           }});
}

void GotyeAPI::queueReceiveMessage(const GotyeMessage& message) {
    // The flag is the download answer here. Setting it does not start a download; it just makes
    // the line end in downloadMedia=1.
    queue({[=](GotyeDelegate& l, bool& download) { l.onReceiveMessage(message, &download); },
           [=](bool download) {
               return "onReceiveMessage " + typeText(message.type) + " " + message.sender +
                      " downloadMedia=" + flagText(download);
           }});
}

void GotyeAPI::queueDownloadMedia(int code, const GotyeMessage& message) {
    queue({[=](GotyeDelegate& l, bool&) { l.onDownloadMediaInMessage(code, message); },
           [=](bool) {
               return "onDownloadMedia " + std::to_string(code) + " " + message.mediaLink;
           }});
}

void GotyeAPI::queuePlaying(int position) {
    queue({[=](GotyeDelegate& l, bool&) { l.onPlaying(position); },
           [=](bool) { return "onPlaying " + std::to_string(position); }});
}

void GotyeAPI::queuePlayStop() {
    queue({[](GotyeDelegate& l, bool&) { l.onPlayStop(); },
           [](bool) { return std::string("onPlayStop"); }});
}

// The outcome being delivered is already off the queue, so a callback asking for this count does
// not find itself included.
size_t GotyeAPI::pendingCallbacks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

hostkit::JavaVm* GotyeAPI::vm() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return vm_;
}

bool GotyeAPI::initialised() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return initialised_;
}

// Returned by value, like the other strings and lists, because a reference would be read after the
// lock is released.
std::string GotyeAPI::appKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appKey_;
}

std::string GotyeAPI::packageName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return packageName_;
}

std::string GotyeAPI::loggedInAccount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return account_;
}

bool GotyeAPI::isTalking() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return talking_;
}

VoiceUser GotyeAPI::talkTarget() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return talkTarget_;
}

bool GotyeAPI::isPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_;
}

size_t GotyeAPI::listenerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_.size();
}

std::vector<std::string> GotyeAPI::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<std::string> GotyeAPI::deliveries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveries_;
}

std::vector<GotyeMessage> GotyeAPI::sentMessages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
}

// Queued outcomes, requested failures, listeners and login or talk state survive, so a test can
// clear the logs between steps.
void GotyeAPI::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    deliveries_.clear();
    sent_.clear();
}

void GotyeAPI::throwOnNextCall(const std::string& callName) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The name is not checked. One that recordCall() never receives, such as "mainLoop", stays
    // here without effect until reset().
    failNext_.insert(callName);
}

// delivering_ is deliberately absent from the list: a callback may call this while mainLoop() is
// running, and that pass clears the flag itself when it ends. Emptying listeners_ and pending_
// makes the running pass skip its remaining listeners and stop if nothing new is queued.
void GotyeAPI::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    vm_ = nullptr;
    initialised_ = false;
    appKey_.clear();
    packageName_.clear();
    account_.clear();
    talking_ = false;
    talkTarget_ = VoiceUser{};
    playing_ = false;
    listeners_.clear();
    pending_.clear();
    calls_.clear();
    deliveries_.clear();
    sent_.clear();
    failNext_.clear();
}

} // namespace gotyeapi
