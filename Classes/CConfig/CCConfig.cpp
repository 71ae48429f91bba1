/*
 * Builds JNI signatures from C++ types to call static Java methods, and keeps the configuration,
 * game-server records, room number and heartbeat tokens that the rest of the program reads. The
 * Java call forms all go through callJava, which finds the method, wraps the arguments and picks
 * an invoke overload by result type. Forms without a class name use javaClass_, which is empty
 * until setConfig has read it. The native entry points reach the object through its singleton
 * pointer and do nothing while that is null. Payment checks go out on the link at once or from a
 * delayed thread, which is why destruction ends threads first.
 */
#include "CConfig/CCConfig.h"

#include "Basic/NKTFormat.h"
#include "Basic/SaturatedInt.h"
#include "Basic/TextCut.h"
#include "CConfig/CCSceneList.h"
#include "CilentComm/SocketClient/MessageIds.h"
#include "CommonUIFile/LoadingLayer.h"
#include "GUI/Base/VXAudioEngine.h"
#include "Interface/RoomLogic.h"
#include "hostkit/base/Log.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/cPlayer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using hostkit::JavaArg;
using hostkit::JavaBridge;
using hostkit::JavaMethod;
using hostkit::JavaString;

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
    // The size tests are needed because compare cuts its ranges to the text's end: without them
    // "1" and "1" would count as agreeing.
    return a.size() >= 2 && b.size() >= 2 && a.compare(0, 2, b, 0, 2) == 0;
}

// Java type codes of the C++ types the calls use, as arguments and as results.
template <class T>
struct JavaType;
// The general template is only declared, so a call with a type that has no code here fails to
// compile instead of looking up a wrong signature.
template <>
struct JavaType<void> {
    static constexpr const char* code = "V";
};
template <>
struct JavaType<bool> {
    static constexpr const char* code = "Z";
};
template <>
struct JavaType<int> {
    static constexpr const char* code = "I";
};
template <>
struct JavaType<std::string> {
    static constexpr const char* code = "Ljava/lang/String;";
};

// The JNI signature of a static method taking Args and answering R: "(Ljava/lang/String;I)V".
template <class R, class... Args>
std::string javaSignature() {
    // The codes are appended in argument order with nothing between them. R = void with int and
    // std::string gives "(ILjava/lang/String;)V"; no arguments give "()V".
    std::string s = "(";
    (s.append(JavaType<Args>::code), ...);
    return s.append(")").append(JavaType<R>::code);
}

// The arguments of one Java call; the Java strings it made are released when it goes.
class JavaArgs {
public:
    // Only a reference is kept, so the bridge has to outlive this object; the destructor still
    // uses it.
    explicit JavaArgs(JavaBridge& bridge) : bridge_(bridge) {}
    ~JavaArgs() {
        for (JavaString s : strings_)
            bridge_.releaseString(s);
    }
    // A copy would release the same Java strings a second time.
    JavaArgs(const JavaArgs&) = delete;
    JavaArgs& operator=(const JavaArgs&) = delete;

    void add(int value) { args_.emplace_back(value); }
    void add(const std::string& text) {
        // The handle is kept twice: in strings_ for the release and in args_ for the call.
        JavaString s = bridge_.newString(text);
        strings_.push_back(s);
        args_.emplace_back(s);
    }
    const std::vector<JavaArg>& list() const { return args_; }

private:
    JavaBridge& bridge_;
    std::vector<JavaString> strings_;
    std::vector<JavaArg> args_;
};

// One call per result form; a void method answers true, since it was found and called.
bool invoke(JavaBridge& bridge, const JavaMethod& m, const JavaArgs& args, void*) {
    // The unnamed last parameter is never read. Its pointer type alone selects the overload, since
    // the void and bool forms both return bool and could not be told apart otherwise.
    bridge.callStaticVoid(m, args.list());
    return true;
}
bool invoke(JavaBridge& bridge, const JavaMethod& m, const JavaArgs& args, bool*) {
    return bridge.callStaticBool(m, args.list());
}
int invoke(JavaBridge& bridge, const JavaMethod& m, const JavaArgs& args, int*) {
    return bridge.callStaticInt(m, args.list());
}
std::string invoke(JavaBridge& bridge, const JavaMethod& m, const JavaArgs& args, std::string*) {
    // A returned string is a new reference: read it and release it.
    JavaString result = bridge.callStaticString(m, args.list());
    std::string text = bridge.utf8(result);
    bridge.releaseString(result);
    return text;
}

// Calls the static method `name` of className whose signature follows from R and the argument
// types; `missing` when there is no such method. A void call answers whether it ran.
template <class R, class Answer, class... Args>
Answer callJava(const std::string& className, const std::string& name, Answer missing,
                const Args&... args) {
    JavaBridge& bridge = JavaBridge::get();
    JavaMethod m;
    if (!bridge.findStaticMethod(className, name, javaSignature<R, Args...>(), m))
        return missing;
    // Made only once the method is found, so a missing method creates no Java strings. It lives
    // until after invoke has returned, which keeps the strings valid during the call.
    JavaArgs list(bridge);
    (list.add(args), ...);
    return invoke(bridge, m, list, static_cast<R*>(nullptr));
}

} // namespace

CCConfig::CCConfig() : Singleton<CCConfig>(this), CClineConfig() {}

CCConfig::~CCConfig() {
    // Pay threads call Sends, so they end before the link part goes.
    payConfirmation_.stop();
    // The link's threads call into this object: they end while it is still whole.
    clear();
    RoomLogic::DestroySingletonPtr();
    VX::VXAudioEngine::destroyInstance();
}

// --- configuration ---

int CCConfig::setConfig(LevelManage* script) {
    // Stored before the checks, so a failed call also replaces the earlier script, while the
    // values read from that one stay.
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
    // Entries handed out by the lookups below belong to the table, so a pointer to one must not be
    // used after the table is replaced.
    gameServers_.reset(table);
}

Levels* CCConfig::getGameSrvIPDate(const std::string& group) {
    if (!gameServers_)
        return nullptr;
    LevelManage* entries = gameServers_->getLevels(group);
    if (entries == nullptr || entries->groups().empty())
        return nullptr;
    // Written only on success: after a failed lookup the count still belongs to the last group
    // found.
    gameServerEntryCount_ = static_cast<int>(entries->groups().size());
    return entries->groups().begin()->second.get();
}

int CCConfig::gameModeOf(const std::string& gameType) {
    // Works on a copy because jumpString changes its argument. Each call drops the text through
    // the next '_': "a_b_3" becomes "b_3", then "3", and the mode is 3.
    std::string rest = gameType;
    jumpString(rest, '_');
    jumpString(rest, '_');
    return clampedInt(rest);
}

Levels* CCConfig::isChangeGameSrvIP(const std::string& room, int& mode) {
    if (!currentGameServer_)
        return nullptr;
    // A record with "GameRoom" "12" serves room "123456". A room text of one character matches
    // nothing.
    if (!samePrefix2(currentGameServer_->getStrValue("GameRoom"), room))
        return nullptr;
    mode = gameModeOf(currentGameServer_->getStrValue("GameType"));
    return currentGameServer_.get();
}

Levels* CCConfig::getGameSrvIpByRoomNumber(int roomNumber, int& mode) {
    if (!gameServers_)
        return nullptr;
    // Sixteen bytes hold any 32-bit int: "-2147483648" takes eleven characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", roomNumber);
    const std::string room = text;
    for (const auto& manager : gameServers_->managers()) {
        if (!manager.second)
            continue;
        for (const auto& entry : manager.second->groups()) {
            // Compares the entry's name, not its "GameRoom" value as isChangeGameSrvIP does. Room
            // 123456 finds an entry named "12..."; rooms 0 to 9 have one digit and find none. When
            // several names share the two characters, the first in iteration order wins.
            if (entry.second && samePrefix2(entry.first, room)) {
                mode = gameModeOf(entry.second->getStrValue("GameType"));
                return entry.second.get();
            }
        }
    }
    return nullptr;
}

void CCConfig::setCurrentGameSrv(Levels* record) {
    // The record must be a separate heap object: an entry still owned by gameServers_ would be
    // deleted twice.
    currentGameServer_.reset(record);
}

// --- room number from Java ---

void CCConfig::setJumpRoomId(const std::string& text) {
    // Only the first '=' counts, and it needs text on both sides: "room=123456" stores "123456",
    // while "=123456" and "room=" are stored whole. An empty text replaces the initial "-1" with
    // "".
    const size_t eq = text.find('=');
    if (eq != std::string::npos && eq >= 1 && eq + 1 < text.size())
        jumpRoomId_ = text.substr(eq + 1);
    else
        jumpRoomId_ = text;
}

// Java finds this function by its name, made of package, class and method, so renaming any of them
// on one side breaks the binding.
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

bool CCConfig::CallJavaFun(const std::string& name) {
    // The result type is part of the signature: a Java method of this name that returns something
    // other than void counts as missing.
    return callJava<void>(javaClass_, name, false);
}

bool CCConfig::CallJavaFun(const std::string& name, int value) {
    return callJava<void>(javaClass_, name, false, value);
}

bool CCConfig::CallJavaFun(const std::string& name, const std::string& text) {
    return callJava<void>(javaClass_, name, false, text);
}

bool CCConfig::CallJavaFun(const std::string& name, int value, const std::string& text) {
    return callJava<void>(javaClass_, name, false, value, text);
}

bool CCConfig::CallJavaFun(const std::string& name, const std::string& a, const std::string& b) {
    return callJava<void>(javaClass_, name, false, a, b);
}

bool CCConfig::CallJavaFun(const std::string& name, const std::string& a, const std::string& b,
                           const std::string& c) {
    return callJava<void>(javaClass_, name, false, a, b, c);
}

bool CCConfig::CallJavaFun(const std::string& name, const std::string& a, const std::string& b,
                           const std::string& c, const std::string& d) {
    return callJava<void>(javaClass_, name, false, a, b, c, d);
}

int CCConfig::CallJavaFunRet(const std::string& name) {
    // A missing method gives LEVELS_NO_VALUE here but 0 in the two forms with an argument, where
    // it looks the same as a real 0.
    return callJava<int>(javaClass_, name, LEVELS_NO_VALUE);
}

int CCConfig::CallJavaFunRet(const std::string& name, const std::string& text) {
    return callJava<int>(javaClass_, name, 0, text);
}

int CCConfig::CallJavaFunRet(const std::string& name, int value) {
    return callJava<int>(javaClass_, name, 0, value);
}

bool CCConfig::CallJavaFunRetB(const std::string& name, int value) {
    // False means either Java's own answer or a missing method, so checkNetWork reports false in
    // both cases.
    return callJava<bool>(javaClass_, name, false, value);
}

std::string CCConfig::CallJavaFunRetString(const std::string& name) {
    return _CallJavaFunRetString(javaClass_, name);
}

std::string CCConfig::CallJavaFunRetString(const std::string& name, const std::string& text) {
    return callJava<std::string>(javaClass_, name, std::string(), text);
}

std::string CCConfig::_CallJavaFunRetString(const std::string& className, const std::string& name) {
    return callJava<std::string>(className, name, std::string());
}

// --- room state and checks ---

void CCConfig::CallScene() {
    // Set before the switch and even when there is no scene list, so the receive thread can see
    // the close as requested.
    setRequestedClose(true);
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

void CCConfig::ResetData() {
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    // Without a player or its "userdb" row only these keys are skipped; the remaining resets still
    // run. jumpRoomId_ is not touched, so a room number from Java outlives the reset.
    if (Levels* user = player ? player->getLevel("userdb", "userdb") : nullptr) {
        user->changeStrValue("roomNumber", "0");
        user->changeStrValue("roomPassword", "0");
        user->changeStrValue("SeatPos", "-1");
        user->changeStrValue("TotalRoundPoint", "0");
    }
    // Deletes the answer, so a pointer taken earlier from getResumeAnswer is no longer valid.
    resumeAnswer_.reset();
    if (player) {
        player->setIsRoundEND(false);
        player->setRoundALL(0);
    }
    if (RoomLogic* logic = RoomLogic::existing())
        logic->setRequestedRoomNumber("-1");
}

namespace {

// The id the payment check carries: "Id" of the login answer.
std::string playerId() {
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    return player ? player->getUserId() : std::string();
}

} // namespace

void CCConfig::CheckNetWork() {
    // Set before the packet goes out, so the flag is already in place when the answer arrives.
    setSilentCheck(true);
    if (!CheckSends(MSG_PAY_CHECK, playerId())) {
        if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
            scenes->witchScene(CCSceneList::SceneId_Login, false);
    }
}

void CCConfig::doPayCallBack() {
    // Without a running scene only the overlay is left out; the check is still scheduled.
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
    // The id is copied into the thread's function, but this is a bare pointer: it stays valid
    // because the destructor joins these threads first.
    payConfirmation_.start([this, playerId] { Sends(MSG_PAY_CHECK, playerId); });
}

void CCConfig::addHeartbeatToken() {
    if (!heartbeats_)
        heartbeats_ = std::make_unique<std::list<int>>();
    // Only the number of tokens matters; the value 1 is not read.
    heartbeats_->push_back(1);
}

bool CCConfig::checkHeat() {
    if (!heartbeats_ || heartbeats_->empty())
        return false;
    // At most one token is left afterwards: five shrink to two here and to one below, so a burst
    // of echoes satisfies this call and one more, not five.
    while (heartbeats_->size() >= 3)
        heartbeats_->pop_front();
    heartbeats_->pop_front();
    return true;
}
