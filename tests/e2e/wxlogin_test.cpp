// WeChat login and share against the loopback HTTP server in place of the open API, with the
// recording Java side: the chain from Java's code to "wxloginsuccess", every way it can fail,
// the secret-free log, and the share links and Java arguments.

#include "CConfig/CCConfig.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "Interface/WXLogin.h"
#include "hostkit/base/Log.h"
#include "hostkit/files/Files.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/net/HttpClient.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/cPlayer.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using hostkit::JavaBridge;
using hostkit::JavaValue;
using hostkit::Value;
using ::testing::ElementsAre;

constexpr const char* kClass = "org/hostkit/cpp/AppActivity";
// The secret, the code and the token hold characters with a meaning of their own in a query
// string. Put in unencoded, the code 0a1b/c+d&e would end at the "&" and its "+" would read as a
// space, so comparing the received parameters with these constants proves the encoding.
constexpr const char* kSecret = "s3cr3t&key=1";
constexpr const char* kCode = "0a1b/c+d&e";
constexpr const char* kToken = "T0KEN_ab&cd";
const char kTokenPath[] = "/sns/oauth2/access_token";
const char kUserPath[] = "/sns/userinfo";

// The token is spelled out here a second time and has to stay the same text as kToken, which the
// chain test expects in the second request.
std::string tokenReply() {
    return std::string(R"({"access_token":")") + "T0KEN_ab&cd" +
           R"(","expires_in":7200,"refresh_token":"R","openid":"O1","scope":"snsapi_userinfo"})";
}
const std::string kUserReply =
    R"({"openid":"O1","nickname":"阿水","headimgurl":"http://127.0.0.1/h.png","unionid":"U1"})";

// Runs one WXLogin against a loopback server and collects what it raises on the event bus:
// profiles in success_, a count in failures_. Most tests skip login() and start at javaAnswers(),
// the point where the HTTP part begins.
class WXLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class name in the configuration and the one declareJava() uses are the same
        // constant; the two have to agree for a call to land on a declared method.
        Levels* group = new Levels();
        group->insert("javaStr", kClass);
        script_.insert("Config", group);
        ASSERT_EQ(config_.setConfig(&script_), 1);
        declareJava();
        // overlayShown() dereferences driver_.scene(), so a scene has to be running before a test
        // asks for the overlay.
        hostkit::Director::get().runFirstScene(hostkit::create<hostkit::Scene>());
        driver_.step();
        wx_.setApiHost(server_.url());
        wx_.setAppSecret(kSecret);
        auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
        bus.AddEventListener("wxloginsuccess", [this](Value v) { success_.push_back(v); });
        bus.AddEventListener("wxloginfailed", [this](Value) { ++failures_; });
    }
    // The listeners capture this, so they must be off the bus before the fixture is destroyed.
    // Removal goes by event name and so also takes off the extra listeners a test added, whose
    // captured locals are gone by now.
    void TearDown() override {
        auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
        bus.RemoveAllEventListener("wxloginsuccess");
        bus.RemoveAllEventListener("wxloginfailed");
    }

    // The two requestShareToWX overloads differ just in their signature: four strings for a link,
    // three for a picture. The share test calls this again after it resets the services.
    static void declareJava() {
        JavaBridge::get().declareStatic(kClass, "requestLoginWX", "()V", JavaValue());
        const std::string s = "Ljava/lang/String;";
        JavaBridge::get().declareStatic(kClass, "requestShareToWX", "(" + s + s + s + s + ")V",
                                        JavaValue());
        JavaBridge::get().declareStatic(kClass, "requestShareToWX", "(" + s + s + s + ")V",
                                        JavaValue());
    }

    // Java's answer through the native entry, as Java gives it.
    void javaAnswers(int err, const char* code) {
        // A null code becomes an empty JavaString instead of a string with no characters, which is
        // how the "no code" case is produced.
        JavaBridge& java = JavaBridge::get();
        Java_org_hostkit_cpp_CommonNative_responseLoginWXCode(
            &java, nullptr, err, code ? java.newString(code) : hostkit::JavaString{});
    }
    // True once either event has come, false if stepping gave up first. It looks at the collected
    // results, so a second login in the same test must clear them beforehand or this is satisfied
    // at once by the old ones.
    bool ended() {
        return hktest::stepUntil(driver_, [&] { return !success_.empty() || failures_ > 0; });
    }
    bool overlayShown() const {
        return driver_.scene()->childByTag(LoadingLayer::kLoadingTag) != nullptr;
    }

    // Members are destroyed in reverse order, so wx_ goes before the configuration, the server and
    // the driver it works with. config_ was given the address of script_ and therefore has to stay
    // declared after it.
    hktest::FrameDriver driver_;
    hktest::ServiceScope services_;
    hktest::HttpTestServer server_;
    LevelManage script_;
    CCConfig config_;
    WXLogin wx_;
    std::vector<Value> success_;
    int failures_ = 0;
};

TEST_F(WXLoginTest, TheChainSignsInWithEncodedValuesAndLogsNoSecret) {
    server_.answer(kTokenPath, 200, tokenReply());
    server_.answer(kUserPath, 200, kUserReply); // no "sex"
    EXPECT_EQ(wx_.login(), 1);
    EXPECT_THAT(hktest::javaCalls(), ElementsAre("requestLoginWX()V"));
    javaAnswers(0, kCode);
    // No frame has been stepped since Java's answer, so the overlay must go up within that call,
    // not when the first reply arrives.
    EXPECT_TRUE(overlayShown());
    ASSERT_TRUE(ended());

    ASSERT_EQ(success_.size(), 1u);
    EXPECT_EQ(failures_, 0);
    const hostkit::ValueMap& profile = success_[0].asValueMap();
    EXPECT_EQ(profile.at("nickname").asString(), "阿水");
    // A missing "sex" is tolerated and becomes 0, whereas a missing "unionid" fails the login, as
    // the next test shows.
    EXPECT_EQ(profile.at("sex").asInt(), 0);
    EXPECT_EQ(profile.at("openid").asString(), "O1");
    EXPECT_EQ(profile.at("unionid").asString(), "U1");
    EXPECT_EQ(profile.at("headimgurl").asString(), "http://127.0.0.1/h.png");
    EXPECT_TRUE(overlayShown()); // the account panel's chain removes it

    // Token first, then profile, with nothing else sent. The parameter maps are compared whole, so
    // a stray parameter split off by an unencoded "&" fails as surely as a wrong value.
    const auto log = server_.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, kTokenPath);
    EXPECT_EQ(log[0].params,
              (std::map<std::string, std::string>{{"appid", WXLogin::kDefaultAppId},
                                                  {"secret", kSecret},
                                                  {"code", kCode},
                                                  {"grant_type", "authorization_code"}}));
    EXPECT_EQ(log[1].path, kUserPath);
    EXPECT_EQ(log[1].params,
              (std::map<std::string, std::string>{{"access_token", kToken}, {"openid", "O1"}}));

    for (const std::string& line : hostkit::logLines()) {
        // The name "access_token=" is searched for as well because a logged URL could carry the
        // token percent-encoded, and the plain text of kToken would not match that.
        for (const char* secret : {kSecret, kCode, kToken, "access_token="})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_EQ(JavaBridge::get().liveStringCount(), 0u);
}

TEST_F(WXLoginTest, EveryFailedStepRaisesTheFailureAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void(hktest::HttpTestServer&)> serve;
        int err;
        const char* code;
        size_t requests; // reaching the server in all
    };
    // The returned function captures copies, since the arguments are gone by the time a case is
    // served.
    auto both = [](std::string token, int tokenStatus, std::string user, int userStatus) {
        return [=](hktest::HttpTestServer& s) {
            s.answer(kTokenPath, tokenStatus, token);
            s.answer(kUserPath, userStatus, user);
        };
    };
    const std::string ok = tokenReply();
    // Each row spoils one step and keeps the others good, so the request count shows where the
    // chain stopped: 0 before any HTTP, 1 at the token reply, 2 at the profile. "WeChat error"
    // comes with status 200, so the status alone cannot reveal it.
    const Case cases[] = {
        {"error code", both(ok, 200, kUserReply, 200), -2, kCode, 0},
        {"no code", both(ok, 200, kUserReply, 200), 0, nullptr, 0},
        {"token HTTP 500", both(ok, 500, kUserReply, 200), 0, kCode, 1},
        {"token not JSON", both("<html>", 200, kUserReply, 200), 0, kCode, 1},
        {"token array", both("[1,2]", 200, kUserReply, 200), 0, kCode, 1},
        {"WeChat error", both(R"({"errcode":40029,"errmsg":"invalid code"})", 200, kUserReply, 200),
         0, kCode, 1},
        {"no openid", both(R"({"access_token":"T"})", 200, kUserReply, 200), 0, kCode, 1},
        {"token not text", both(R"({"access_token":5,"openid":"O"})", 200, kUserReply, 200), 0,
         kCode, 1},
        {"user HTTP 404", both(ok, 200, kUserReply, 404), 0, kCode, 2},
        {"user cut JSON", both(ok, 200, R"({"openid":"O1",)", 200), 0, kCode, 2},
        {"no unionid", both(ok, 200, R"({"openid":"O1","nickname":"N","headimgurl":""})", 200), 0,
         kCode, 2},
        {"sex as text",
         both(ok, 200, R"({"openid":"O1","nickname":"N","headimgurl":"","unionid":"U","sex":"1"})",
              200),
         0, kCode, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts the request count at zero; wx_ has to be pointed at it
        // before the code arrives.
        hktest::HttpTestServer server;
        wx_.setApiHost(server.url());
        c.serve(server);
        success_.clear();
        failures_ = 0;
        javaAnswers(c.err, c.code);
        ASSERT_TRUE(ended());
        // Two more frames give a second event time to show up, so the check for exactly one
        // failure also catches a failure raised twice.
        driver_.step(2);
        EXPECT_EQ(failures_, 1);
        EXPECT_TRUE(success_.empty());
        EXPECT_EQ(server.requests().size(), c.requests);
    }
}

// The counterpart of the "sex as text" case: the number 2 passes through unchanged, while the text
// "1" fails the login.
TEST_F(WXLoginTest, ASexGivenAsANumberIsKept) {
    server_.answer(kTokenPath, 200, tokenReply());
    server_.answer(kUserPath, 200,
                   R"({"openid":"O1","nickname":"N","sex":2,"headimgurl":"h","unionid":"U1"})");
    javaAnswers(0, kCode);
    ASSERT_TRUE(ended());
    ASSERT_EQ(success_.size(), 1u);
    EXPECT_EQ(success_[0].asValueMap().at("sex").asInt(), 2);
}

TEST_F(WXLoginTest, WithoutASecretNoTokenRequestGoesOut) {
    wx_.setAppSecret("");
    // The call returns 1 although the login cannot go on. The failure is reported through the
    // event, so a caller cannot learn it from the return value.
    EXPECT_EQ(wx_.respUserCode(0, kCode), 1);
    ASSERT_TRUE(ended());
    EXPECT_EQ(failures_, 1);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(WXLoginTest, TheRefreshReplyIsIgnored) {
    // The reply is the same valid body that carries a login forward, so silence here means it was
    // ignored and not that it was unusable.
    server_.answer("/sns/oauth2/refresh_token", 200, tokenReply());
    wx_.refreshToken("R&1");
    // That nothing happens can be judged only after the reply is in: the request has reached the
    // server, the client has nothing pending, and two further frames have passed.
    ASSERT_TRUE(server_.waitForRequests("/sns/oauth2/refresh_token", 1));
    ASSERT_TRUE(hktest::stepUntil(
        driver_, [] { return hostkit::HttpClient::getInstance()->pendingCount() == 0; }));
    driver_.step(2);
    EXPECT_TRUE(success_.empty());
    EXPECT_EQ(failures_, 0);
    EXPECT_EQ(server_.requests()[0].params,
              (std::map<std::string, std::string>{{"appid", WXLogin::kDefaultAppId},
                                                  {"grant_type", "refresh_token"},
                                                  {"refresh_token", "R&1"}}));
}

TEST_F(WXLoginTest, ACompletionAfterTheLoginObjectIsGoneIsDropped) {
    server_.answer(kTokenPath, 200, tokenReply());
    // Holding the reply keeps the request in flight until the block below has destroyed the object
    // that sent it.
    server_.hold(kTokenPath);
    {
        WXLogin other; // takes the singleton over, hands it back when it goes
        // The host and secret set in SetUp() belong to wx_, so this object needs its own before it
        // can send anything.
        other.setApiHost(server_.url());
        other.setAppSecret(kSecret);
        javaAnswers(0, kCode);
        ASSERT_TRUE(server_.waitForRequests(kTokenPath, 1));
    }
    server_.release(kTokenPath);
    ASSERT_TRUE(hktest::stepUntil(
        driver_, [] { return hostkit::HttpClient::getInstance()->pendingCount() == 0; }));
    driver_.step(2);
    // No profile request means the late reply neither continued the chain nor was picked up by
    // wx_, which is the singleton again by then.
    EXPECT_EQ(server_.requestCount(kUserPath), 0u);
    EXPECT_TRUE(success_.empty());
    EXPECT_EQ(failures_, 0);
}

TEST_F(WXLoginTest, TheLoginObjectMayGoInsideTheEventsItRaises) {
    server_.answer(kTokenPath, 200, tokenReply());
    server_.answer(kUserPath, 200, kUserReply);
    auto& bus = *Singleton<EventControllerDispatcher>::mSingleton;
    WXLogin* doomed = nullptr;
    // Deletes the login object while it is still raising the event, so WXLogin must not touch its
    // own members after that point. Setting the pointer to null is also what ends the wait in the
    // loop.
    auto let = [&doomed](Value) {
        delete doomed; // hands the singleton back to the fixture's
        doomed = nullptr;
    };
    bus.AddEventListener("wxloginsuccess", let);
    bus.AddEventListener("wxloginfailed", let);
    // The first round succeeds; the second replaces the profile reply with broken text and fails.
    // The fixture's own listeners stay registered, which gives one success and one failure in
    // total.
    for (const bool succeed : {true, false}) {
        doomed = new WXLogin();
        doomed->setApiHost(server_.url());
        doomed->setAppSecret(kSecret);
        if (!succeed)
            server_.answer(kUserPath, 200, "not json");
        javaAnswers(0, kCode);
        ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return doomed == nullptr; })) << succeed;
    }
    EXPECT_EQ(success_.size(), 1u);
    EXPECT_EQ(failures_, 1);
    EXPECT_EQ(Singleton<WXLogin>::mSingleton, &wx_);
}

TEST_F(WXLoginTest, ShareLinksAndJavaArguments) {
    DBConfig db;
    hostkit::Files::get().setSearchPaths({HK_RES_DIR});
    ASSERT_TRUE(db.LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
    LevelManage* update = db.getHttpUpAutoSpript("config");
    ASSERT_NE(update, nullptr);
    cPlayer player;

    struct Case {
        std::optional<std::string> shareUrl; // none: no group "urlConfig"
        std::string room;
        std::string link;
    };
    const std::string page = WXLogin::kDefaultSharePage;
    // The default page is used when the group is missing, when it has no "shareUrl" (the empty
    // string here) and when that is "0". Room 654321 appends "?id=654321", while the rooms
    // "nullptr", "0" and "" append nothing.
    const Case cases[] = {
        {std::nullopt, "123456", page + "?id=123456"},
        {std::string(""), "123456", page + "?id=123456"},
        {std::string("0"), "nullptr", page},
        {std::string("http://s.example/p.html"), "654321", "http://s.example/p.html?id=654321"},
        {std::string("http://s.example/p.html"), "0", "http://s.example/p.html"},
        {std::string("http://s.example/p.html"), "", "http://s.example/p.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Takes away the group left by the case before, or loaded from the file, so that the first
        // case really runs without one.
        update->delLevels("urlConfig");
        if (c.shareUrl) {
            Levels* urls = new Levels();
            if (!c.shareUrl->empty())
                urls->insert("shareUrl", *c.shareUrl);
            update->insert("urlConfig", urls);
        }
        player.setRoomNumber(c.room);
        EXPECT_EQ(wx_.shareLink(), c.link);
    }

    player.setRoomNumber("123456");
    // The last case left its own page configured; without this the shared link would not start
    // with the default page expected below.
    update->delLevels("urlConfig");
    hktest::resetServices();
    // The declarations come after the reset so that both share calls find their methods.
    declareJava();
    EXPECT_EQ(wx_.shareURL("res/icon.png"), 1);
    EXPECT_EQ(wx_.shareImg("/w/share.png"), 1);
    const std::string title = "澜鹊十三水【房号：123456】";
    const std::string text = "我在澜鹊十三水玩牌，房号：123456，速度来加入！";
    const std::string s = "Ljava/lang/String;";
    // Sharing a link passes link, title, text and icon. Sharing a picture passes no link, just
    // title, text and the picture's path, and both carry the room number in title and text.
    EXPECT_THAT(hktest::javaCalls(),
                ElementsAre("requestShareToWX(" + s + s + s + s + ")V \"" + page +
                                "?id=123456\" \"" + title + "\" \"" + text + "\" \"res/icon.png\"",
                            "requestShareToWX(" + s + s + s + ")V \"" + title + "\" \"" + text +
                                "\" \"/w/share.png\""));
    EXPECT_EQ(JavaBridge::get().liveStringCount(), 0u);
}

} // namespace
