/*
 * Exercises the Java bridge with C++ handlers in the place of static Java methods. A handler is
 * declared under class, name and signature, looked up into a JavaMethod, and called through the
 * function for its result type. Strings cross as references that the caller must release, so
 * several tests end by checking that none are live. The bridge is a singleton shared by the tests,
 * and each test opens a ServiceScope before touching it. Refused lookups and calls are checked
 * through the answer, the recorded calls and the log.
 */
#include "hostkit/audio/AudioEngine.h"
#include "hostkit/base/Log.h"
#include "hostkit/java/JavaBridge.h"
#include "support/FrameDriver.h"
#include "support/ServiceRecorders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using hostkit::JavaArg;
using hostkit::JavaBridge;
using hostkit::JavaMethod;
using hostkit::JavaString;
using hostkit::JavaValue;
using ::testing::ElementsAre;

const char kActivity[] = "org/hostkit/cpp/AppActivity";
const char kS[] = "Ljava/lang/String;";

// For example, sig("I" + s, "V") gives "(ILjava/lang/String;)V": argument types run together
// without separators.
std::string sig(const std::string& args, const std::string& ret) {
    return "(" + args + ")" + ret;
}

TEST(JavaBridge, CallsEveryFormWithItsArgumentsAndAnswers) {
    hktest::ServiceScope services;
    JavaBridge& java = JavaBridge::get();
    const std::string s = kS;
    std::vector<std::vector<JavaValue>> seen;
    // Builds a handler that stores its arguments and gives a fixed answer. The answer is captured
    // by value because the parameter is gone once echo returns; `seen` is captured by reference
    // and must outlive the calls.
    auto echo = [&](JavaValue answer) {
        return [&seen, answer](const std::vector<JavaValue>& args) {
            seen.push_back(args);
            return answer;
        };
    };
    ASSERT_TRUE(java.declareStatic(kActivity, "requestLoginWX", "()V", echo(JavaValue())));
    ASSERT_TRUE(java.declareStatic(kActivity, "Command", sig("I" + s, "V"), echo(JavaValue())));
    ASSERT_TRUE(
        java.declareStatic(kActivity, "requestPay", sig(s + s + s + s, "V"), echo(JavaValue())));
    ASSERT_TRUE(java.declareStatic(kActivity, "checkNetwork", "(I)Z", echo(true)));
    ASSERT_TRUE(java.declareStatic(kActivity, "count", "()I", echo(42)));
    ASSERT_TRUE(java.declareStatic(kActivity, "length", sig(s, "I"), echo(-7)));
    ASSERT_TRUE(java.declareStatic(kActivity, "getIp", sig("", s), echo("10.0.0.2")));
    ASSERT_TRUE(java.declareStatic(kActivity, "upper", sig(s, s), echo("房号")));

    // One variable serves all lookups; each successful find overwrites it, so a call has to follow
    // its own find.
    JavaMethod m;
    ASSERT_TRUE(java.findStaticMethod(kActivity, "requestLoginWX", "()V", m));
    EXPECT_TRUE(java.callStaticVoid(m, {}));

    ASSERT_TRUE(java.findStaticMethod(kActivity, "Command", sig("I" + s, "V"), m));
    {
        // This is a string with the text null, not a null reference, and it is recorded in quotes
        // as such. The braces end the scope, and with it the string's life, before the live
        // strings are counted.
        hostkit::ScopedJavaString arg(java, "null");
        EXPECT_TRUE(java.callStaticVoid(m, {2000, arg.get()}));
    }

    ASSERT_TRUE(java.findStaticMethod(kActivity, "requestPay", sig(s + s + s + s, "V"), m));
    {
        hostkit::ScopedJavaString a(java, "wx1"), b(java, "nonce"), c(java, "1497"),
            d(java, "SIGN");
        EXPECT_TRUE(java.callStaticVoid(m, {a.get(), b.get(), c.get(), d.get()}));
    }

    ASSERT_TRUE(java.findStaticMethod(kActivity, "checkNetwork", "(I)Z", m));
    EXPECT_TRUE(java.callStaticBool(m, {3}));
    ASSERT_TRUE(java.findStaticMethod(kActivity, "count", "()I", m));
    EXPECT_EQ(java.callStaticInt(m, {}), 42);
    ASSERT_TRUE(java.findStaticMethod(kActivity, "length", sig(s, "I"), m));
    {
        hostkit::ScopedJavaString a(java, "abc");
        EXPECT_EQ(java.callStaticInt(m, {a.get()}), -7);
    }
    ASSERT_TRUE(java.findStaticMethod(kActivity, "getIp", sig("", s), m));
    {
        // The returned reference belongs to the caller, and the scoped object takes over its
        // release.
        hostkit::ScopedJavaString ip(java, java.callStaticString(m, {}));
        EXPECT_EQ(ip.text(), "10.0.0.2");
        // A count of one also shows that the argument strings of the earlier blocks are already
        // released.
        EXPECT_EQ(java.liveStringCount(), 1u); // the answer lives until the caller releases it
    }
    ASSERT_TRUE(java.findStaticMethod(kActivity, "upper", sig(s, s), m));
    {
        hostkit::ScopedJavaString a(java, "fanghao");
        hostkit::ScopedJavaString r(java, java.callStaticString(m, {a.get()}));
        EXPECT_EQ(r.text(), "房号");
    }

    EXPECT_EQ(java.liveStringCount(), 0u);
    // A recorded line is the name joined to the signature, then the arguments after spaces: whole
    // numbers bare, strings as their text in quotes. The answers are not part of it.
    EXPECT_THAT(hktest::javaCalls(),
                ElementsAre("requestLoginWX()V", "Command(ILjava/lang/String;)V 2000 \"null\"",
                            "requestPay(Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
                            "String;Ljava/lang/String;)V \"wx1\" \"nonce\" \"1497\" \"SIGN\"",
                            "checkNetwork(I)Z 3", "count()I", "length(Ljava/lang/String;)I \"abc\"",
                            "getIp()Ljava/lang/String;",
                            "upper(Ljava/lang/String;)Ljava/lang/String; \"fanghao\""));
    ASSERT_EQ(seen.size(), 8u);
    // Handlers receive string arguments as text, not as references, so Command's arguments compare
    // equal to plain values.
    EXPECT_EQ(seen[1], (std::vector<JavaValue>{2000, "null"}));
}

TEST(JavaBridge, AMissingMethodIsReportedAndNothingRuns) {
    hktest::ServiceScope services;
    hostkit::clearLog();
    JavaBridge& java = JavaBridge::get();
    int ran = 0;
    auto count = [&ran](const std::vector<JavaValue>&) {
        ++ran;
        return JavaValue();
    };
    ASSERT_TRUE(java.declareStatic(kActivity, "Command", "(I)V", count));

    // Only "(I)V" on Command of kActivity is declared. The first three rows each change one part
    // of that key, and the last asks for a name never declared, so all three parts must match
    // exactly.
    const struct {
        const char* cls;
        const char* name;
        std::string signature;
    } lookups[] = {
        {kActivity, "Command", sig(std::string("I") + kS, "V")}, // other signature
        {"org/other/Activity", "Command", "(I)V"},               // other class
        {kActivity, "command", "(I)V"},                          // names are case-sensitive
        {kActivity, "requestLoginWX", "()V"},
    };
    JavaMethod m;
    // A marker value: a failed lookup must leave the caller's JavaMethod as it was.
    m.name = "untouched";
    for (const auto& l : lookups) {
        EXPECT_FALSE(java.findStaticMethod(l.cls, l.name, l.signature, m)) << l.name;
    }
    EXPECT_EQ(m.name, "untouched");
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(hktest::javaCalls().empty());
    // One entry per failed lookup, in lookup order, written as class, dot, name, space, signature.
    // The log gets four lines as well.
    ASSERT_EQ(hktest::javaMisses().size(), 4u);
    EXPECT_EQ(hktest::javaMisses()[0],
              "org/hostkit/cpp/AppActivity.Command (ILjava/lang/String;)V");
    EXPECT_EQ(hostkit::logLines().size(), 4u);
}

// A call is checked against the found signature before the handler runs. On a mismatch the handler
// is skipped, nothing is recorded, and the caller gets the default of the result type: a null
// string, 0 or false.
TEST(JavaBridge, CallsThatDoNotFitTheMethodRunNothingAndAnswerTheDefault) {
    hktest::ServiceScope services;
    hostkit::clearLog();
    JavaBridge& java = JavaBridge::get();
    int ran = 0;
    const std::string fn = std::string("(I") + kS + ")Ljava/lang/String;";
    ASSERT_TRUE(java.declareStatic(kActivity, "f", fn, [&ran](const std::vector<JavaValue>&) {
        ++ran;
        return JavaValue("x");
    }));
    JavaMethod m;
    ASSERT_TRUE(java.findStaticMethod(kActivity, "f", fn, m));
    JavaString live = java.newString("ok");
    JavaString released = java.newString("gone");
    // Releasing before the calls leaves a reference of the right type that no longer names a live
    // string.
    java.releaseString(released);

    // The method takes a whole number, then a string. The first three rows break the count or the
    // order; the last has the right shape and fails only because its string was released.
    const struct {
        const char* what;
        std::vector<JavaArg> args;
    } wrong[] = {
        {"too few arguments", {1}},
        {"too many arguments", {1, live, 2}},
        {"arguments swapped", {live, 1}},
        {"a released string", {1, released}},
    };
    for (const auto& w : wrong) {
        EXPECT_TRUE(java.callStaticString(m, w.args).isNull()) << w.what;
    }
    // The right arguments but another result form.
    EXPECT_FALSE(java.callStaticVoid(m, {1, live}));
    EXPECT_EQ(java.callStaticInt(m, {1, live}), 0);
    EXPECT_FALSE(java.callStaticBool(m, {1, live}));
    // A method removed after it was found.
    ASSERT_TRUE(java.removeStatic(kActivity, "f", fn));
    // The JavaMethod found earlier doesn't keep the declaration alive, so a call after removal is
    // refused like the others.
    EXPECT_TRUE(java.callStaticString(m, {1, live}).isNull());

    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(hktest::javaCalls().empty());
    // One line per refused call: four with wrong arguments, three with the wrong result form and
    // one after the removal.
    EXPECT_EQ(hostkit::logLines().size(), 8u);
    // This string was made without a scoped owner, so it is released by hand. The zero that
    // follows also shows that the refused string calls left no reference behind.
    java.releaseString(live);
    EXPECT_EQ(java.liveStringCount(), 0u);
}

TEST(JavaBridge, RefusesSignaturesOutsideTheForms) {
    hktest::ServiceScope services;
    JavaBridge& java = JavaBridge::get();
    // Among these are an unsupported type (J), a missing bracket or result, a class type other
    // than String, a String without its closing semicolon, and extra text after the result.
    const char* bad[] = {
        "", "()", "V", "(J)V", "(I", "(I)", "()Ljava/lang/Object;", "(Ljava/lang/String)V", "()VV"};
    for (const char* s : bad) {
        // A plain JavaValue is passed in the place of a handler, as a fixed answer.
        EXPECT_FALSE(java.declareStatic(kActivity, "m", s, JavaValue())) << s;
    }
    // The signature is valid in these three, so each refusal comes from the one empty part: class,
    // name or handler.
    EXPECT_FALSE(java.declareStatic("", "m", "()V", JavaValue()));
    EXPECT_FALSE(java.declareStatic(kActivity, "", "()V", JavaValue()));
    EXPECT_FALSE(java.declareStatic(kActivity, "m", "()V", JavaBridge::Handler()));
}

TEST(JavaBridge, StringsAreKeptByteForByteAndReleasedOnce) {
    hktest::ServiceScope services;
    hostkit::clearLog();
    JavaBridge& java = JavaBridge::get();
    const std::string text = "澜鹊十三水 id=123456";
    JavaString s = java.newString(text);
    // An empty string is a real reference that counts as live and must be released, unlike a null
    // one.
    JavaString empty = java.newString("");
    EXPECT_FALSE(s.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(java.utf8(s), text);
    EXPECT_EQ(java.utf8(empty), "");
    EXPECT_EQ(java.liveStringCount(), 2u);

    EXPECT_TRUE(java.releaseString(s));
    EXPECT_FALSE(java.releaseString(s)); // a second release is an error, not a crash
    EXPECT_EQ(java.utf8(s), "");
    EXPECT_TRUE(java.releaseString(JavaString{})); // releasing null is allowed
    EXPECT_EQ(java.utf8(JavaString{}), "");
    EXPECT_TRUE(java.releaseString(empty));
    EXPECT_EQ(java.liveStringCount(), 0u);
    EXPECT_EQ(hostkit::logLines().size(), 2u);

    // References made before a reset stay invalid after it.
    JavaString old = java.newString("old");
    java.reset();
    JavaString fresh = java.newString("fresh");
    // Ids must not start over after a reset. If fresh got old's id, the stale reference would read
    // "fresh" instead of nothing.
    EXPECT_NE(old.id, fresh.id);
    EXPECT_EQ(java.utf8(old), "");
}

TEST(JavaBridge, HandlersMayUseTheBridgeAndCallsMayComeFromAnyThread) {
    hktest::ServiceScope services;
    JavaBridge& java = JavaBridge::get();
    // Handlers run on whichever thread makes the call, so this counter is changed by four threads
    // at once.
    std::atomic<int> ran{0};
    // The handler itself looks up and calls another method, as Java code calling back would.
    ASSERT_TRUE(java.declareStatic(kActivity, "inner", "(I)I", [](const std::vector<JavaValue>& a) {
        return JavaValue(a[0].asInt() * 2);
    }));
    ASSERT_TRUE(java.declareStatic(
        kActivity, "outer", "(I)I", [&java, &ran](const std::vector<JavaValue>& a) {
            ++ran;
            JavaMethod inner;
            if (!java.findStaticMethod(kActivity, "inner", "(I)I", inner)) {
                return JavaValue(-1);
            }
            // The nested call happens while outer is still running, so the bridge can't hold a
            // plain lock across a handler: the inner lookup would wait for it forever.
            return JavaValue(java.callStaticInt(inner, {a[0].asInt()}));
        }));
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&java, &wrong, t] {
            for (int i = 0; i < 25; ++i) {
                JavaMethod m;
                // Not passed to any call; making and releasing one each round puts the string
                // table under the same load, and the live count at the end checks it.
                hostkit::ScopedJavaString s(java, "t");
                // Inputs differ between threads, so an answer delivered to the wrong call shows
                // up. For t = 3 and i = 7 the input is 307 and the answer must be 614.
                if (!java.findStaticMethod(kActivity, "outer", "(I)I", m) ||
                    java.callStaticInt(m, {t * 100 + i}) != 2 * (t * 100 + i)) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ran.load(), 100);
    // 4 threads times 25 rounds give 100 outer calls, and each one makes an inner call that is
    // recorded too.
    EXPECT_EQ(java.calls().size(), 200u);
    EXPECT_EQ(java.liveStringCount(), 0u);
}

} // namespace

namespace {

// The frame driver reads the same recorders, so a scene test needs no second include.
TEST(FrameDriverReaders, AudioAndJavaCallsAsLines) {
    hktest::ServiceScope services;
    hktest::FrameDriver driver;
    hostkit::JavaBridge& java = hostkit::JavaBridge::get();
    ASSERT_TRUE(java.declareStatic("org/hostkit/cpp/AppActivity", "requestLoginWX", "()V",
                                   hostkit::JavaValue()));
    hostkit::JavaMethod m;
    ASSERT_TRUE(java.findStaticMethod("org/hostkit/cpp/AppActivity", "requestLoginWX", "()V", m));
    java.callStaticVoid(m, {});
    hostkit::AudioEngine::get().playMusic("sound/bgm_home.mp3", true);
    EXPECT_EQ(driver.javaCalls(), (std::vector<std::string>{"requestLoginWX()V"}));
    EXPECT_EQ(driver.audioCalls(), hktest::audioCalls());
    // Without this check, the comparison above would also pass if both lists were empty.
    EXPECT_EQ(driver.audioCalls().size(), 1u);
}

} // namespace
