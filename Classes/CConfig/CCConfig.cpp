#include "CConfig/CCConfig.h"

#include "Basic/NKTFormat.h"
#include "Basic/SaturatedInt.h"
#include "Basic/TextCut.h"
#include "CConfig/CCSceneList.h"
#include "CommonUIFile/LoadingLayer.h"
#include "GUI/Base/VXAudioEngine.h"
#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/cPlayer.h"

#include <cstdio>

namespace {

using hostkit::JavaArg;
using hostkit::JavaBridge;
using hostkit::JavaMethod;
using hostkit::JavaString;

const char* const kStringArg = "Ljava/lang/String;";

// The leading decimal integer of text (after blanks and a sign), saturated to the int range;
// 0 when there is none. Server texts can hold anything.
int clampedInt(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return saturatedInt(text, at);
}

// True when both texts have at least two characters and those agree.
bool samePrefix2(const std::string& a, const std::string& b) {
    return a.size() >= 2 && b.size() >= 2 && a.compare(0, 2, b, 0, 2) == 0;
}

// The arguments of one Java call; the Java strings it made are released when it goes.
class JavaArgs {
public:
    explicit JavaArgs(JavaBridge& bridge) : bridge_(bridge) {}
    ~JavaArgs() {
        for (JavaString s : strings_)
            bridge_.releaseString(s);
    }
    JavaArgs(const JavaArgs&) = delete;
    JavaArgs& operator=(const JavaArgs&) = delete;

    JavaArgs& add(int value) {
        args_.emplace_back(value);
        return *this;
    }
    JavaArgs& add(const std::string& text) {
        JavaString s = bridge_.newString(text);
        strings_.push_back(s);
        args_.emplace_back(s);
        return *this;
    }
    const std::vector<JavaArg>& list() const { return args_; }

private:
    JavaBridge& bridge_;
    std::vector<JavaString> strings_;
    std::vector<JavaArg> args_;
};

// "(" + parts + ")" + result, the parts being "I" or the string type.
std::string signature(std::initializer_list<const char*> parts, const char* result) {
    std::string s = "(";
    for (const char* p : parts)
        s += p;
    return s + ")" + result;
}

// A returned Java string as text; the reference is released.
std::string takeText(JavaBridge& bridge, JavaString s) {
    std::string text = bridge.utf8(s);
    bridge.releaseString(s);
    return text;
}

} // namespace

CCConfig::CCConfig() : Singleton<CCConfig>(this), CClineConfig() {}

CCConfig::~CCConfig() {
    // Pay threads call Sends, so they end before the link part goes.
    stopPayThreads();
    // The room logic's singleton is destroyed here (first) once the room logic exists.
    VX::VXAudioEngine::destroyInstance();
}

// --- configuration ---

int CCConfig::setConfig(LevelManage* script) {
    configScript_ = script;
    Levels* group = script ? script->getLevels("Config") : nullptr;
    if (group == nullptr) {
        hostkit::messageBox(NKTFormat("LINE = %d: FILE = %s", __LINE__, __FILE__), "");
        return 0;
    }
    designWidth_ = group->getIntValue("basicwidth");
    designHeight_ = group->getIntValue("basicHeight");
    javaClass_ = group->getStrValue("javaStr");
    server_ = group->getStrValue("Server");
    masterFile_ = group->getStrValue("MasterFile");
    version_ = group->getStrValue("Ver");
    return 1;
}

// --- game servers ---

void CCConfig::setAllGameSrvIPData(sLevelManage* table) {
    gameServers_.reset(table);
}

Levels* CCConfig::getGameSrvIPDate(const std::string& group) {
    if (!gameServers_)
        return nullptr;
    LevelManage* entries = gameServers_->getLevels(group);
    if (entries == nullptr || entries->groups().empty())
        return nullptr;
    gameServerEntryCount_ = static_cast<int>(entries->groups().size());
    return entries->groups().begin()->second.get();
}

int CCConfig::gameModeOf(const std::string& gameType) {
    std::string rest = gameType;
    jumpString(rest, '_');
    jumpString(rest, '_');
    return clampedInt(rest);
}

Levels* CCConfig::isChangeGameSrvIP(const std::string& room, int& mode) {
    if (!currentGameServer_)
        return nullptr;
    if (!samePrefix2(currentGameServer_->getStrValue("GameRoom"), room))
        return nullptr;
    mode = gameModeOf(currentGameServer_->getStrValue("GameType"));
    return currentGameServer_.get();
}

Levels* CCConfig::getGameSrvIpByRoomNumber(int roomNumber, int& mode) {
    if (!gameServers_)
        return nullptr;
    char text[16];
    std::snprintf(text, sizeof text, "%d", roomNumber);
    const std::string room = text;
    for (const auto& manager : gameServers_->managers()) {
        if (!manager.second)
            continue;
        for (const auto& entry : manager.second->groups()) {
            if (entry.second && samePrefix2(entry.first, room)) {
                mode = gameModeOf(entry.second->getStrValue("GameType"));
                return entry.second.get();
            }
        }
    }
    return nullptr;
}

void CCConfig::setCurrentGameSrv(Levels* record) {
    currentGameServer_.reset(record);
}

// --- room number from Java ---

void CCConfig::setJumpRoomId(const std::string& text) {
    const size_t eq = text.find('=');
    if (eq != std::string::npos && eq >= 1 && eq + 1 < text.size())
        jumpRoomId_ = text.substr(eq + 1);
    else
        jumpRoomId_ = text;
}

extern "C" void Java_org_hostkit_cpp_AppActivity_responseJumpRoomData(hostkit::JavaEnv* env,
                                                                      hostkit::JavaObject,
                                                                      hostkit::JavaString text) {
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (env == nullptr || config == nullptr)
        return;
    std::string chars = env->utf8(text);
    config->setJumpRoomId(chars);
    env->releaseString(text);
}

// --- Java calls ---

namespace {

bool findJava(const std::string& className, const std::string& name, const std::string& sig,
              JavaMethod& method) {
    return JavaBridge::get().findStaticMethod(className, name, sig, method);
}

} // namespace

bool CCConfig::CallJavaFun(const std::string& name) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({}, "V"), m))
        return false;
    JavaBridge::get().callStaticVoid(m, {});
    return true;
}

bool CCConfig::CallJavaFun(const std::string& name, int value) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({"I"}, "V"), m))
        return false;
    JavaArgs args(JavaBridge::get());
    JavaBridge::get().callStaticVoid(m, args.add(value).list());
    return true;
}

bool CCConfig::CallJavaFun(const std::string& name, const std::string& text) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({kStringArg}, "V"), m))
        return false;
    JavaArgs args(JavaBridge::get());
    JavaBridge::get().callStaticVoid(m, args.add(text).list());
    return true;
}

bool CCConfig::CallJavaFun(const std::string& name, int value, const std::string& text) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({"I", kStringArg}, "V"), m))
        return false;
    JavaArgs args(JavaBridge::get());
    JavaBridge::get().callStaticVoid(m, args.add(value).add(text).list());
    return true;
}

bool CCConfig::CallJavaFun(const std::string& name, const std::string& a, const std::string& b) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({kStringArg, kStringArg}, "V"), m))
        return false;
    JavaArgs args(JavaBridge::get());
    JavaBridge::get().callStaticVoid(m, args.add(a).add(b).list());
    return true;
}

bool CCConfig::CallJavaFun(const std::string& name, const std::string& a, const std::string& b,
                           const std::string& c) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({kStringArg, kStringArg, kStringArg}, "V"), m))
        return false;
    JavaArgs args(JavaBridge::get());
    JavaBridge::get().callStaticVoid(m, args.add(a).add(b).add(c).list());
    return true;
}

bool CCConfig::CallJavaFun(const std::string& name, const std::string& a, const std::string& b,
                           const std::string& c, const std::string& d) {
    JavaMethod m;
    if (!findJava(javaClass_, name,
                  signature({kStringArg, kStringArg, kStringArg, kStringArg}, "V"), m))
        return false;
    JavaArgs args(JavaBridge::get());
    JavaBridge::get().callStaticVoid(m, args.add(a).add(b).add(c).add(d).list());
    return true;
}

int CCConfig::CallJavaFunRet(const std::string& name) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({}, "I"), m))
        return LEVELS_NO_VALUE;
    return JavaBridge::get().callStaticInt(m, {});
}

int CCConfig::CallJavaFunRet(const std::string& name, const std::string& text) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({kStringArg}, "I"), m))
        return 0;
    JavaArgs args(JavaBridge::get());
    return JavaBridge::get().callStaticInt(m, args.add(text).list());
}

int CCConfig::CallJavaFunRet(const std::string& name, int value) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({"I"}, "I"), m))
        return 0;
    JavaArgs args(JavaBridge::get());
    return JavaBridge::get().callStaticInt(m, args.add(value).list());
}

bool CCConfig::CallJavaFunRetB(const std::string& name, int value) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({"I"}, "Z"), m))
        return false;
    JavaArgs args(JavaBridge::get());
    return JavaBridge::get().callStaticBool(m, args.add(value).list());
}

std::string CCConfig::CallJavaFunRetString(const std::string& name) {
    return _CallJavaFunRetString(javaClass_, name);
}

std::string CCConfig::CallJavaFunRetString(const std::string& name, const std::string& text) {
    JavaMethod m;
    if (!findJava(javaClass_, name, signature({kStringArg}, kStringArg), m))
        return "";
    JavaArgs args(JavaBridge::get());
    JavaString result = JavaBridge::get().callStaticString(m, args.add(text).list());
    return takeText(JavaBridge::get(), result);
}

std::string CCConfig::_CallJavaFunRetString(const std::string& className, const std::string& name) {
    JavaMethod m;
    if (!findJava(className, name, signature({}, kStringArg), m))
        return "";
    JavaString result = JavaBridge::get().callStaticString(m, {});
    return takeText(JavaBridge::get(), result);
}

// --- room state and checks ---

void CCConfig::CallScene() {
    setRequestedClose(true);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

void CCConfig::ResetData() {
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    if (Levels* user = player ? player->getLevel("userdb", "userdb") : nullptr) {
        user->changeStrValue("roomNumber", "0");
        user->changeStrValue("roomPassword", "0");
        user->changeStrValue("SeatPos", "-1");
        user->changeStrValue("TotalRoundPoint", "0");
    }
    resumeAnswer_.reset();
    if (player) {
        player->setIsRoundEND(false);
        player->setRoundALL(0);
    }
    // The room logic's requested room number joins here with the room logic.
}

namespace {

// The id the payment check carries: "Id" of the login answer.
std::string playerId() {
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    return player ? player->getUserId() : std::string();
}

} // namespace

void CCConfig::CheckNetWork() {
    setSilentCheck(true);
    if (!CheckSends(kPayCheckMessage, playerId())) {
        if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
            scenes->witchScene(CCSceneList::SceneId_Login, false);
    }
}

void CCConfig::doPayCallBack() {
    if (hostkit::Scene* running = hostkit::Director::get().runningScene())
        LoadingLayer::createLoading(running, "loading", "loading.png");
    startPayConfirmation(playerId());
}

extern "C" void Java_org_hostkit_cpp_CommonNative_responsePhoneCallBack(hostkit::JavaEnv*,
                                                                        hostkit::JavaObject) {
    if (CCConfig* config = Singleton<CCConfig>::mSingleton)
        config->CheckNetWork();
}

extern "C" void Java_org_hostkit_cpp_PayHelper_cppDealPayResult(hostkit::JavaEnv*,
                                                                hostkit::JavaObject) {
    if (CCConfig* config = Singleton<CCConfig>::mSingleton)
        config->doPayCallBack();
}

void CCConfig::startPayConfirmation(const std::string& playerId) {
    joinFinishedPayThreads();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, playerId, done] {
        // Pay-confirmation thread: waits 2 s unless the program ends, then only queues.
        bool stopped;
        {
            std::unique_lock<std::mutex> lock(payMutex_);
            stopped = hostkit::Clock::get().waitFor(lock, payWake_, 2 * hostkit::kMicrosPerSecond,
                                                    [this] { return payStop_; });
        }
        if (!stopped)
            Sends(kPayCheckMessage, playerId);
        done->store(true);
    });
    payThreads_.push_back(PayThread{std::move(thread), std::move(done)});
}

size_t CCConfig::payConfirmationsRunning() const {
    size_t running = 0;
    for (const PayThread& t : payThreads_)
        running += t.done->load() ? 0 : 1;
    return running;
}

void CCConfig::joinFinishedPayThreads() {
    for (auto it = payThreads_.begin(); it != payThreads_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = payThreads_.erase(it);
        } else {
            ++it;
        }
    }
}

void CCConfig::stopPayThreads() {
    {
        std::lock_guard<std::mutex> lock(payMutex_);
        payStop_ = true;
    }
    payWake_.notify_all();
    for (PayThread& t : payThreads_)
        t.thread.join();
    payThreads_.clear();
}

void CCConfig::addHeartbeatToken() {
    if (!heartbeats_)
        heartbeats_ = std::make_unique<std::list<int>>();
    heartbeats_->push_back(1);
}

bool CCConfig::checkHeat() {
    if (!heartbeats_ || heartbeats_->empty())
        return false;
    while (heartbeats_->size() >= 3)
        heartbeats_->pop_front();
    heartbeats_->pop_front();
    return true;
}
