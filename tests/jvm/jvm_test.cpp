// The Java side through a real Java VM: every Java method the game calls, by the game's own
// names and signatures, the answers Java hands back to the game's entries (on the main thread,
// at a later frame), and what the JNI backend does with exceptions, misfits and strings.
// Its own executable: the VM handles SIGSEGV itself (see the README for the sanitizer options).

#include "CConfig/CCConfig.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "Interface/GetInfoAPI.h"
#include "Interface/PayIAP.h"
#include "Interface/WXLogin.h"
#include "JavaSide.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/java/JniNatives.h"
#include "hostkit/net/HttpClient.h"
#include "lobby/LobbyScene.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using hostkit::JavaArg;
using hostkit::JavaBridge;
using hostkit::JavaMethod;
using hostkit::JavaString;
using hostkit::JniBackend;
using hostkit::ScopedJavaString;

// The class name in JNI form, with slashes. loadPackConfig checks that the pack's configuration
// names this same class, and JvmEntriesTest binds an entry to it.
const char kActivity[] = "org/hostkit/cpp/AppActivity";
// JNI descriptor of java.lang.String, joined into signatures below: "(" + kS + ")I" gives
// "(Ljava/lang/String;)I", one text in and an int out.
const char kS[] = "Ljava/lang/String;";

// The VM lives for the whole test process (a process can make one only).
JniBackend* g_java = nullptr;

// googletest calls SetUp before the first test and TearDown after the last, so the tests of a run
// share one VM. The environment owns the backend; g_java borrows it.
class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        // -Xcheck:jni makes the VM check the arguments and state of JNI calls as they are made, so
        // misuse shows up near its cause.
        java_ = startJavaSide(HK_JAVA_CLASSES, {"-Xcheck:jni"}, error);
        ASSERT_NE(java_, nullptr) << error;
        g_java = java_.get();
    }
    void TearDown() override {
        // Cleared before the backend is destroyed, so the borrowed pointer is never left dangling.
        g_java = nullptr;
        java_.reset();
    }

private:
    std::unique_ptr<JniBackend> java_;
};

// Registration happens while the globals are initialised, before the tests are run. googletest
// takes ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

// Returns copies of the log lines that contain the text, in log order. SetUp clears the log, so
// the sizes checked in the tests count lines of the current test.
std::vector<std::string> linesWith(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : hostkit::logLines()) {
        if (l.find(text) != std::string::npos)
            out.push_back(l);
    }
    return out;
}

class JvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_java, nullptr);
        // The calls under test go through the bridge, so it must be using the VM's backend and not
        // another one.
        ASSERT_EQ(JavaBridge::get().backend(), g_java);
        // Tasks and log lines left by an earlier test would run in this test's first frame or
        // spoil its counts.
        hostkit::clearPosted();
        hostkit::clearLog();
    }
    // Runs after the test body has returned, so its ScopedJavaString locals have already released
    // their strings; what is still counted was left by a raw handle or by an entry.
    void TearDown() override {
        EXPECT_EQ(JavaBridge::get().liveStringCount(), 0u) << "a Java string was not released";
    }

    // The configuration of the sample pack, so the Java class is the one the game ships with.
    void loadPackConfig() {
        // The script must be loaded before its "Config" section can be read, and setConfig must
        // have run before the config knows its Java class. A failed ASSERT leaves this helper
        // only; the calling test goes on, already marked as failed.
        DBConfig* db = Singleton<DBConfig>::mSingleton;
        ASSERT_TRUE(db->LoadAutoSpript("Script/DBConfigAuto.txt", false));
        ASSERT_EQ(config().setConfig(db->getAutoSpript("Config")), 1);
        ASSERT_EQ(config().getJavaClass(), kActivity);
    }
    static CCConfig& config() { return *Singleton<CCConfig>::mSingleton; }

    hktest::FrameDriver driver_;
};

TEST_F(JvmTest, EveryJavaMethodTheGameCallsIsThereWithItsSignature) {
    loadPackConfig();
    CCConfig& c = config();
    // WeChat login and share, payment, and the activity's commands.
    EXPECT_TRUE(c.CallJavaFun("requestLoginWX"));
    // Four texts here and three in the next call: the same Java name with two signatures, so both
    // overloads have to exist.
    EXPECT_TRUE(c.CallJavaFun("requestShareToWX", "http://share.example/html/game.html?id=123456",
                              "澜鹊十三水【房号：123456】", "我在澜鹊十三水玩牌", "res/icon.png"));
    EXPECT_TRUE(c.CallJavaFun("requestShareToWX", "title", "text", "/tmp/share.png"));
    EXPECT_TRUE(c.CallJavaFun("requestPay", "wx201", "nonce", "1500000000", "SIGN"));
    // An int followed by a text, which gives the signature (ILjava/lang/String;)V. The two calls
    // differ only in the command number and its text.
    EXPECT_TRUE(c.CallJavaFun("Command", 2000, "null"));
    EXPECT_TRUE(c.CallJavaFun("Command", 1000, "/data/update.apk"));
    // The device queries of the configuration.
    c.checkNetWork(1);
    c.getIp();
    c.getMac();
    EXPECT_EQ(c.getImei(), "");

    // These three phrases cover a method that was not found, one that threw, and a call refused
    // before it reached Java. The device queries return nothing that is checked here, so the log
    // is what shows their failures.
    EXPECT_THAT(linesWith("no static method"), ::testing::IsEmpty());
    EXPECT_THAT(linesWith("threw"), ::testing::IsEmpty());
    EXPECT_THAT(linesWith("nothing called"), ::testing::IsEmpty());
    EXPECT_EQ(linesWith("desktop WeChat: link shared").size(), 1u);
    EXPECT_EQ(linesWith("desktop WeChat: picture shared: /tmp/share.png").size(), 1u);
    EXPECT_EQ(linesWith("cannot be installed on a desktop").size(), 1u);
    // The payment's order and signature stay out of the log.
    EXPECT_THAT(linesWith("wx201"), ::testing::IsEmpty());
    EXPECT_THAT(linesWith("SIGN"), ::testing::IsEmpty());
    hostkit::clearPosted(); // Java's answers; the next tests follow them
}

// Java lookup matches the name with its case and the full signature, so each of these near misses
// fails by itself.
TEST_F(JvmTest, AWrongNameOrSignatureIsAMissAndCallsNothing) {
    loadPackConfig();
    CCConfig& c = config();
    EXPECT_FALSE(c.CallJavaFun("requestLoginWx"));            // the name's case
    EXPECT_FALSE(c.CallJavaFun("requestLoginWX", 1));         // (I)V
    EXPECT_FALSE(c.CallJavaFun("requestPay", "a", "b", "c")); // three texts, not four
    EXPECT_EQ(c.CallJavaFunRetString("getIp", "eth0"), "");   // (Ljava/lang/String;)...
    EXPECT_EQ(c._CallJavaFunRetString("org/hostkit/cpp/NoSuchActivity", "getIp"), "");
    // One line for each of the five calls above; the unknown class is reported with the same
    // phrase as an unknown method.
    EXPECT_EQ(linesWith("no static method").size(), 5u);
    // No Java code ran, so no answer was posted to the main thread.
    EXPECT_EQ(hostkit::postedCount(), 0u);
}

TEST_F(JvmTest, JavaAnswersReachTheGameEntriesAtTheNextFrame) {
    // Both values start at -1, which none of the expected reports equals, so a report that arrives
    // too early or not at all can be told apart.
    GetInfoAPI::m_netstate = -1;
    GetInfoAPI::m_battery = -1;
    ASSERT_TRUE(launchJavaSide("http://lanque.example/join?id=654321"));
    // Nothing arrives inside the call: Java hands its reports to the main thread.
    EXPECT_EQ(GetInfoAPI::getNetState(), -1);
    EXPECT_EQ(GetInfoAPI::getBattery(), -1);
    driver_.step();
    const int state = GetInfoAPI::getNetState();
    EXPECT_TRUE(state == 0 || state == 2) << state;
    EXPECT_EQ(GetInfoAPI::getBattery(), 100);
    // The room number is cut out of the link's id parameter: "...join?id=654321" gives "654321".
    EXPECT_EQ(config().getJumpRoomId(), "654321");
    EXPECT_EQ(linesWith("setNetworkState============> state = ").size(), 1u);
    EXPECT_EQ(linesWith("setBatteryChanged============> battery = 100").size(), 1u);
}

// Follows a login from the game through Java and back: the code is posted, the next frame delivers
// it to the game's entry, and the game then sends it to the open API, here a local server.
TEST_F(JvmTest, WeChatLoginAndShareGoThroughTheJavaSideAndTheCodeComesBack) {
    loadPackConfig();
    hostkit::Scene* scene = lobbytest::startScene(driver_);
    hktest::HttpTestServer openApi;
    // The server answers with an error body, so the login stops after the code exchange and needs
    // no further replies.
    openApi.answer("/sns/oauth2/access_token", 200, R"({"errcode":40029,"errmsg":"invalid code"})");
    WXLogin& wx = *Singleton<WXLogin>::mSingleton;
    // Host and secret are set before login, because the request goes out as soon as the code has
    // arrived.
    wx.setApiHost(openApi.url());
    wx.setAppSecret("test-secret");
    EXPECT_EQ(wx.login(), 1);
    EXPECT_EQ(wx.shareURL("res/icon.png"), 1);
    EXPECT_EQ(wx.shareImg("/tmp/share.png"), 1);
    EXPECT_EQ(linesWith("desktop WeChat: link shared").size(), 1u);
    EXPECT_EQ(linesWith("desktop WeChat: picture shared: /tmp/share.png").size(), 1u);
    EXPECT_THAT(linesWith("no static method"), ::testing::IsEmpty());

    // WeChat's code arrives at the next frame on the main thread, and goes on to the open API.
    EXPECT_EQ(scene->childByTag(LoadingLayer::kLoadingTag), nullptr);
    driver_.step();
    // The loading layer appears in the same frame as the code, which shows that the game's entry
    // ran and began the exchange.
    EXPECT_NE(scene->childByTag(LoadingLayer::kLoadingTag), nullptr);
    // The request travels asynchronously. Without this wait requests() could still be empty and
    // at(0) would throw.
    ASSERT_TRUE(openApi.waitForRequests("/sns/oauth2/access_token", 1));
    const std::string code = openApi.requests().at(0).params.at("code");
    EXPECT_EQ(code.size(), 32u);
    // Frames are stepped until the client has nothing pending, so the reply is handled while the
    // scene and the local server still exist.
    ASSERT_TRUE(hktest::stepUntil(
        driver_, [] { return hostkit::HttpClient::getInstance()->pendingCount() == 0; }));
    // WXLogin is a singleton that outlives the test, so the secret is emptied for the tests that
    // follow.
    wx.setAppSecret("");
}

TEST_F(JvmTest, APreparedOrderGoesToWeChatAndItsResultComesBackToThePayment) {
    loadPackConfig();
    hostkit::Scene* scene = lobbytest::startScene(driver_);
    // The layer is put up by hand, as no real pay request is made; its removal is the visible sign
    // that the payment's answer was handled.
    LoadingLayer::createLoading(scene, "loading", "loading.png");
    // The pay server's reply, as the HTTP client completes it.
    hostkit::HttpRequest request;
    hostkit::HttpResponse response(request);
    response.setSucceed(true);
    response.setResponseCode(200);
    const std::string order =
        R"({"retcode":"ok","prepayid":"wx201","noncestr":"N5","timestamp":"1500000000",)"
        R"("sign":"S9"})";
    response.data().assign(order.begin(), order.end());
    // The completion handler is called directly with no client, so the test needs no server. It
    // reads the order from the response and calls requestPay on the Java side.
    Singleton<PayIAP>::mSingleton->onHttpRequestCompleted(nullptr, &response);
    EXPECT_EQ(linesWith("desktop WeChat: payment asked, answering -2").size(), 1u);
    EXPECT_THAT(linesWith("no static method"), ::testing::IsEmpty());
    // Java has already decided on -2, but the answer is still a posted task, so the layer must
    // stay until the next frame.
    EXPECT_NE(scene->childByTag(LoadingLayer::kLoadingTag), nullptr);
    // WeChat's "cancelled" comes back through the game's entry at the next frame.
    driver_.step();
    EXPECT_EQ(scene->childByTag(LoadingLayer::kLoadingTag), nullptr);
    // A cancelled payment must not start a confirmation with the pay server.
    EXPECT_EQ(config().payConfirmationsRunning(), 0u);
}

// What the entries saw, by the recorders bound in place of the game's entries.
struct Arrival {
    std::string entry;
    // Taken at the moment the entry runs, so it tells which thread the adapter chose, not which
    // thread called from Java.
    bool onMain;
    // Stays 0 for entries that carry no number; such arrivals are told apart by their entry name.
    int value;
    std::string text;
};
// Global because the recorders are plain functions given as template arguments, which cannot
// capture a fixture.
std::vector<Arrival> g_arrivals;

void record(const char* entry, int value, const std::string& text) {
    g_arrivals.push_back(Arrival{entry, hostkit::isMainThread(), value, text});
}
// This recorder releases its string itself, while jumpRoom leaves that to the adapter. Both ways
// must end with no live string, which the fixture's TearDown checks.
void loginCode(hostkit::JavaEnv* env, hostkit::JavaClass, int err, JavaString code) {
    record("responseLoginWXCode", err, env->utf8(code));
    env->releaseString(code);
}
void notInstalled(hostkit::JavaEnv*, hostkit::JavaClass) {
    record("responseWXNotInstalled", 0, "");
}
void payCode(hostkit::JavaEnv*, hostkit::JavaClass, int code) {
    record("responsePayWXCode", code, "");
}
void network(hostkit::JavaEnv*, hostkit::JavaClass, int state) {
    record("setNetworkState", state, "");
}
void battery(hostkit::JavaEnv*, hostkit::JavaClass, int level) {
    record("setBatteryChanged", level, "");
}
void phoneCall(hostkit::JavaEnv*, hostkit::JavaClass) {
    record("responsePhoneCallBack", 0, "");
}
void payResult(hostkit::JavaEnv*, hostkit::JavaClass) {
    record("cppDealPayResult", 0, "");
}
void jumpRoom(hostkit::JavaEnv* env, hostkit::JavaObject, JavaString text) {
    record("responseJumpRoomData", 0, env->utf8(text)); // left to the adapter to release
}

// Runs the same Java side with recorders bound in place of the game's entries, so a test can see
// the order, thread and arguments of what arrives.
class JvmEntriesTest : public JvmTest {
protected:
    void SetUp() override {
        // The base SetUp comes first: it checks the backend and drops posted tasks, which could
        // otherwise reach the recorders bound below.
        JvmTest::SetUp();
        g_arrivals.clear();
        using namespace hostkit::jni;
        // Binding a native again replaces its former function. Each name and signature must match
        // the Java declaration, and each adapter must fit the signature: classInt for (I)V,
        // classIntString for an int and a text, classNone for no arguments.
        ASSERT_TRUE(g_java->registerNatives(
            "org/hostkit/cpp/CommonNative",
            {
                {"setNetworkState", "(I)V", reinterpret_cast<void*>(&classInt<network>)},
                {"setBatteryChanged", "(I)V", reinterpret_cast<void*>(&classInt<battery>)},
                {"responsePayWXCode", "(I)V", reinterpret_cast<void*>(&classInt<payCode>)},
                {"responseLoginWXCode", "(ILjava/lang/String;)V",
                 reinterpret_cast<void*>(&classIntString<loginCode>)},
                {"responseWXNotInstalled", "()V",
                 reinterpret_cast<void*>(&classNone<notInstalled>)},
                {"responsePhoneCallBack", "()V", reinterpret_cast<void*>(&classNone<phoneCall>)},
            }));
        ASSERT_TRUE(g_java->registerNatives(
            "org/hostkit/cpp/PayHelper",
            {{"cppDealPayResult", "()V", reinterpret_cast<void*>(&classNone<payResult>)}}));
        // objectString is used because this entry is an instance method: the recorder is handed a
        // JavaObject where the static ones get a JavaClass.
        ASSERT_TRUE(g_java->registerNatives(kActivity,
                                            {{"responseJumpRoomData", "(Ljava/lang/String;)V",
                                              reinterpret_cast<void*>(&objectString<jumpRoom>)}}));
    }

    // java.lang.System.setProperty through the bridge: the Java side reads its settings there.
    void setProperty(const std::string& key, const std::string& value) {
        JavaBridge& java = JavaBridge::get();
        JavaMethod m;
        ASSERT_TRUE(java.findStaticMethod("java/lang/System", "setProperty",
                                          std::string("(") + kS + kS + ")" + kS, m));
        ScopedJavaString k(java, key), v(java, value);
        // System.setProperty returns the previous value, or null if there was none. That string
        // belongs to the caller, so it is wrapped to be released; dropping it would fail the live
        // string check.
        ScopedJavaString old(java, java.callStaticString(m, {k.get(), v.get()}));
    }

    // Calls a static native of the Java side from a thread of its own, as a Java thread would.
    static void callFromOtherThread(const char* cls, const char* name, int value) {
        std::thread t([=] {
            JavaVM* vm = nullptr;
            jsize count = 0;
            // A JNIEnv is valid on its own thread alone, so the new thread finds the VM and
            // attaches itself to get one.
            ASSERT_EQ(JNI_GetCreatedJavaVMs(&vm, 1, &count), JNI_OK);
            JNIEnv* env = nullptr;
            ASSERT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
            jclass c = env->FindClass(cls);
            // The signature is fixed, so this helper suits static entries that take a single int.
            jmethodID m = env->GetStaticMethodID(c, name, "(I)V");
            env->CallStaticVoidMethod(c, m, static_cast<jint>(value));
            EXPECT_FALSE(env->ExceptionCheck());
            env->DeleteLocalRef(c);
            // An attached thread must detach before it ends, and the local reference is dropped
            // while the environment is still valid.
            vm->DetachCurrentThread();
        });
        // Once this returns the call is over, so the caller can check what has been recorded or
        // posted without a race.
        t.join();
    }
};

TEST_F(JvmEntriesTest, WeChatLoginAndPaymentAnswerOnTheMainThreadAtALaterFrame) {
    loadPackConfig();
    ASSERT_TRUE(config().CallJavaFun("requestLoginWX"));
    ASSERT_TRUE(config().CallJavaFun("requestPay", "wx201", "nonce", "1500000000", "SIGN"));
    EXPECT_TRUE(g_arrivals.empty());
    driver_.step();
    // The two answers arrive in one frame, in the order in which they were asked for.
    ASSERT_EQ(g_arrivals.size(), 2u);
    EXPECT_EQ(g_arrivals[0].entry, "responseLoginWXCode");
    EXPECT_TRUE(g_arrivals[0].onMain);
    EXPECT_EQ(g_arrivals[0].value, 0);
    EXPECT_EQ(g_arrivals[0].text.size(), 32u); // a fresh code
    EXPECT_EQ(g_arrivals[1].entry, "responsePayWXCode");
    EXPECT_TRUE(g_arrivals[1].onMain);
    EXPECT_EQ(g_arrivals[1].value, -2); // a desktop's WeChat cannot pay: "cancelled"
    // The authorisation code stays out of the log.
    EXPECT_THAT(linesWith(g_arrivals[0].text), ::testing::IsEmpty());

    // Each login gets a code of its own; a missing WeChat says so instead.
    ASSERT_TRUE(config().CallJavaFun("requestLoginWX"));
    // The property goes back to "true" before the frame is stepped, yet the second login below
    // still reports a missing WeChat: Java reads the setting during the request, not when the
    // posted answer runs.
    setProperty("hostkit.wechat.installed", "false");
    setProperty("hostkit.wechat.payResult", "0");
    ASSERT_TRUE(config().CallJavaFun("requestLoginWX"));
    ASSERT_TRUE(config().CallJavaFun("requestPay", "wx202", "nonce", "1500000001", "SIGN"));
    setProperty("hostkit.wechat.installed", "true");
    driver_.step();
    // Two arrivals from before, then the login made while WeChat was installed, the refused login
    // and the payment: 2 + 3 = 5.
    ASSERT_EQ(g_arrivals.size(), 5u);
    EXPECT_NE(g_arrivals[2].text, g_arrivals[0].text);
    EXPECT_EQ(g_arrivals[3].entry, "responseWXNotInstalled");
    EXPECT_EQ(g_arrivals[4].entry, "responsePayWXCode");
    EXPECT_EQ(g_arrivals[4].value, 0);
    for (const Arrival& a : g_arrivals)
        EXPECT_TRUE(a.onMain) << a.entry;
}

TEST_F(JvmEntriesTest, LaunchReportsAndEntriesCalledOffTheMainThreadArriveOnIt) {
    ASSERT_TRUE(launchJavaSide("id=777"));
    driver_.step();
    ASSERT_EQ(g_arrivals.size(), 3u);
    EXPECT_EQ(g_arrivals[0].entry, "setNetworkState");
    EXPECT_EQ(g_arrivals[1].entry, "setBatteryChanged");
    EXPECT_EQ(g_arrivals[1].value, 100);
    EXPECT_EQ(g_arrivals[2].entry, "responseJumpRoomData");
    // The recorder gets the launch text whole; picking the number out of it is the work of the
    // game's own entry.
    EXPECT_EQ(g_arrivals[2].text, "id=777");

    // A Java thread that calls an entry itself: the entry still runs on the main thread.
    callFromOtherThread("org/hostkit/cpp/CommonNative", "setBatteryChanged", 42);
    // The entry has not run yet: the adapter saw the wrong thread, logged it and left the call for
    // the next frame.
    EXPECT_EQ(g_arrivals.size(), 3u);
    EXPECT_EQ(linesWith("called off the main thread").size(), 1u);
    driver_.step();
    ASSERT_EQ(g_arrivals.size(), 4u);
    EXPECT_EQ(g_arrivals[3].entry, "setBatteryChanged");
    EXPECT_EQ(g_arrivals[3].value, 42);
    for (const Arrival& a : g_arrivals)
        EXPECT_TRUE(a.onMain) << a.entry;
}

// A pending Java exception makes most further JNI calls illegal, so the backend has to clear it
// before it returns. For an int call the default is 0.
TEST_F(JvmTest, JavaExceptionsAreLoggedClearedAndAnswerTheDefault) {
    JavaBridge& java = JavaBridge::get();
    JavaMethod parseInt;
    ASSERT_TRUE(java.findStaticMethod("java/lang/Integer", "parseInt", std::string("(") + kS + ")I",
                                      parseInt));
    {
        ScopedJavaString bad(java, "not a number");
        EXPECT_EQ(java.callStaticInt(parseInt, {bad.get()}), 0);
        EXPECT_EQ(java.callStaticInt(parseInt, {JavaString{}}), 0); // null: also an exception
    }
    auto thrown = linesWith("threw java.lang.NumberFormatException; answering the default");
    EXPECT_EQ(thrown.size(), 2u);
    // The exception's message (which holds the argument) stays out of the log.
    EXPECT_THAT(linesWith("not a number"), ::testing::IsEmpty());
    // The exception was cleared: the next call works.
    {
        ScopedJavaString good(java, "-42");
        EXPECT_EQ(java.callStaticInt(parseInt, {good.get()}), -42);
        // Characters, not bytes, reach Java: Arabic-Indic digits parse.
        ScopedJavaString eastern(java, "\u0661\u0662\u0663");
        // The three characters are the Arabic-Indic digits 1, 2 and 3, which Integer.parseInt
        // accepts as decimal digits, hence 123.
        EXPECT_EQ(java.callStaticInt(parseInt, {eastern.get()}), 123);
    }
    JavaMethod parseBool;
    ASSERT_TRUE(java.findStaticMethod("java/lang/Boolean", "parseBoolean",
                                      std::string("(") + kS + ")Z", parseBool));
    {
        // parseBoolean ignores case, so "TRUE" gives true; a false here could not be told from the
        // default.
        ScopedJavaString yes(java, "TRUE");
        EXPECT_TRUE(java.callStaticBool(parseBool, {yes.get()}));
    }
}

// Goes through the void, bool and string forms; the int form is covered in the test before. The
// defaults are false, false and the null string.
TEST_F(JvmTest, AnExceptionInEveryFormOfCallAnswersTheDefaultAndTheNextCallWorks) {
    JavaBridge& java = JavaBridge::get();
    JavaMethod loadLibrary, isSupported, getProperty;
    ASSERT_TRUE(java.findStaticMethod("java/lang/System", "loadLibrary",
                                      std::string("(") + kS + ")V", loadLibrary));
    ASSERT_TRUE(java.findStaticMethod("java/nio/charset/Charset", "isSupported",
                                      std::string("(") + kS + ")Z", isSupported));
    ASSERT_TRUE(java.findStaticMethod("java/lang/System", "getProperty",
                                      std::string("(") + kS + ")" + kS, getProperty));
    ScopedJavaString missing(java, "no-such-library-here"), badName(java, "!not a charset"),
        empty(java, ""), utf8(java, "UTF-8"), version(java, "java.version");
    // loadLibrary throws an Error, not an Exception, so this also shows that the backend handles
    // any Throwable.
    EXPECT_FALSE(java.callStaticVoid(loadLibrary, {missing.get()}));
    EXPECT_FALSE(java.callStaticBool(isSupported, {badName.get()}));
    EXPECT_TRUE(java.callStaticString(getProperty, {empty.get()}).isNull());
    EXPECT_EQ(linesWith("threw java.lang.UnsatisfiedLinkError; answering the default").size(), 1u);
    EXPECT_EQ(linesWith("threw java.nio.charset.IllegalCharsetNameException").size(), 1u);
    EXPECT_EQ(linesWith("threw java.lang.IllegalArgumentException").size(), 1u);
    EXPECT_THAT(linesWith("no-such-library-here"), ::testing::IsEmpty());
    EXPECT_TRUE(java.callStaticBool(isSupported, {utf8.get()}));
    ScopedJavaString v(java, java.callStaticString(getProperty, {version.get()}));
    EXPECT_FALSE(v.text().empty());
}

// A native the Java side declares but the game does not bind (as "responseWXNotInstalled" until
// the account panel offers it): the task that calls it fails alone, and the tasks after it run.
TEST_F(JvmTest, AJavaTaskCallingAnUnboundEntryFailsAloneAndLaterTasksRun) {
    loadPackConfig();
    JNIEnv* env = nullptr;
    JavaVM* vm = nullptr;
    jsize count = 0;
    ASSERT_EQ(JNI_GetCreatedJavaVMs(&vm, 1, &count), JNI_OK);
    // GetEnv is enough here, without attaching, because the test's thread is already attached to
    // the VM.
    ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8), JNI_OK);
    jclass common = env->FindClass("org/hostkit/cpp/CommonNative");
    ASSERT_NE(common, nullptr);
    // Removes the bindings of the whole class, so the network and battery reports lose their
    // entries along with the WeChat answer. The launch link is bound on the activity class and
    // keeps its own.
    ASSERT_EQ(env->UnregisterNatives(common), JNI_OK);
    env->DeleteLocalRef(common);

    auto setProperty = [&](const char* key, const char* value) {
        JavaBridge& java = JavaBridge::get();
        JavaMethod m;
        ASSERT_TRUE(java.findStaticMethod("java/lang/System", "setProperty",
                                          std::string("(") + kS + kS + ")" + kS, m));
        ScopedJavaString k(java, key), v(java, value);
        ScopedJavaString old(java, java.callStaticString(m, {k.get(), v.get()}));
    };
    setProperty("hostkit.wechat.installed", "false");
    // The request itself succeeds: it only posts the answer, and the unbound entry is not reached
    // until the frame runs.
    EXPECT_TRUE(config().CallJavaFun("requestLoginWX"));
    setProperty("hostkit.wechat.installed", "true");
    ASSERT_TRUE(launchJavaSide("http://lanque.example/join?id=246810"));
    driver_.step();
    // The WeChat answer and the two device reports threw; the launch link still arrived.
    EXPECT_EQ(linesWith("a task Java posted to the main thread threw "
                        "java.lang.UnsatisfiedLinkError")
                  .size(),
              3u);
    EXPECT_EQ(config().getJumpRoomId(), "246810");
    EXPECT_EQ(hostkit::postedCount(), 0u);

    // The VM is shared, so the game's entries are bound again for the tests that follow.
    ASSERT_TRUE(registerGameNatives(*g_java));
}

TEST_F(JvmTest, CallsThatDoNotFitRunNothing) {
    JavaBridge& java = JavaBridge::get();
    JavaMethod toHex;
    ASSERT_TRUE(
        java.findStaticMethod("java/lang/Integer", "toHexString", std::string("(I)") + kS, toHex));
    ScopedJavaString text(java, "12");
    // A raw handle on purpose: it is released by hand so that a stale string can be passed further
    // down.
    JavaString released = java.newString("gone");
    ASSERT_TRUE(java.releaseString(released));
    // toHexString takes exactly one int, so each row breaks its signature by number or kind of
    // arguments.
    const struct {
        const char* what;
        std::vector<JavaArg> args;
    } wrong[] = {
        {"no argument", {}},
        {"a string for the int", {text.get()}},
        {"two arguments", {1, 2}},
    };
    for (const auto& w : wrong)
        EXPECT_TRUE(java.callStaticString(toHex, w.args).isNull()) << w.what;
    // The arguments fit this time, but the method returns a string, so calling it in the void or
    // int form is refused too.
    EXPECT_FALSE(java.callStaticVoid(toHex, {255})); // another result form
    EXPECT_EQ(java.callStaticInt(toHex, {255}), 0);
    JavaMethod parseInt;
    ASSERT_TRUE(java.findStaticMethod("java/lang/Integer", "parseInt", std::string("(") + kS + ")I",
                                      parseInt));
    EXPECT_EQ(java.callStaticInt(parseInt, {released}), 0); // a released string
    // A second release of the same handle is reported as false and does not add to the "nothing
    // called" lines.
    EXPECT_FALSE(java.releaseString(released));
    JavaMethod unknown{"java/lang/Integer", "nope", "()V"}; // never found
    EXPECT_FALSE(java.callStaticVoid(unknown, {}));
    // Three rows of the table, the two wrong result forms, the released string and the method
    // never found: 3 + 2 + 1 + 1 = 7.
    EXPECT_EQ(linesWith("nothing called").size(), 7u);
    EXPECT_THAT(linesWith("threw"), ::testing::IsEmpty());

    // The same method with a fitting call still works after the refusals: 255 is "ff" in
    // hexadecimal.
    ScopedJavaString hex(java, java.callStaticString(toHex, {255}));
    EXPECT_EQ(hex.text(), "ff");
}

TEST_F(JvmTest, TextCrossesToJavaAndBackIntact) {
    JavaBridge& java = JavaBridge::get();
    JavaMethod set, get;
    ASSERT_TRUE(java.findStaticMethod("java/lang/System", "setProperty",
                                      std::string("(") + kS + kS + ")" + kS, set));
    ASSERT_TRUE(java.findStaticMethod("java/lang/System", "getProperty",
                                      std::string("(") + kS + ")" + kS, get));
    // Valid text must return unchanged. The emoji takes two UTF-16 units in Java, and the embedded
    // zero needs the explicit length of 10, as a plain literal would stop after "nul". Bytes that
    // are not valid UTF-8 come back as U+FFFD (EF BF BD), one for each bad byte: the cut E6 BE
    // gives two, and so does the overlong C0 AF.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"澜鹊十三水【房号：123456】", "澜鹊十三水【房号：123456】"},
        {"emoji \xF0\x9F\x80\x84 beyond the basic plane",
         "emoji \xF0\x9F\x80\x84 beyond the basic plane"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE6\xBE", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    ScopedJavaString key(java, "hostkit.test.text");
    for (const auto& c : cases) {
        ScopedJavaString value(java, c.in);
        // Each round overwrites the same property, so Java returns the text of the round before;
        // it is held only to be released.
        ScopedJavaString old(java, java.callStaticString(set, {key.get(), value.get()}));
        ScopedJavaString back(java, java.callStaticString(get, {key.get()}));
        EXPECT_EQ(back.text(), c.out) << c.in;
    }
    // Java's null answers the null string.
    ScopedJavaString missing(java, "hostkit.test.unset");
    EXPECT_TRUE(java.callStaticString(get, {missing.get()}).isNull());
}

} // namespace
