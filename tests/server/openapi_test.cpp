// The stand-in WeChat open API through the game's HTTP client: the code-for-token exchange, the
// profile, and WeChat's own refusals.

#include "hostkit/net/HttpClient.h"
#include "localserver/OpenApiServer.h"
#include "support/FrameDriver.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <optional>
#include <string>

namespace {

using localserver::OpenApiServer;

class OpenApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Port 0 lets the system pick a free port; api_.url() then builds addresses that include
        // it.
        ASSERT_TRUE(api_.start(0, &error)) << error;
    }

    // GET of path and query; the body of a successful answer.
    std::string get(const std::string& pathAndQuery) {
        // Empty until the callback runs, which keeps "no answer yet" apart from an answer with an
        // empty body.
        std::optional<std::string> body;
        hostkit::HttpRequest request;
        request.setUrl(api_.url(pathAndQuery));
        request.setTag("t");
        // The callback writes to a local of this call, so the response has to arrive during
        // stepUntil below.
        request.setResponseCallback([&body](hostkit::HttpClient*, hostkit::HttpResponse* r) {
            // A failure becomes text such as "failed 503", so tests can compare bodies and HTTP
            // errors through the same string.
            body = r->isSucceed() ? std::string(r->responseData().begin(), r->responseData().end())
                                  : "failed " + std::to_string(r->getResponseCode());
        });
        hostkit::HttpClient::getInstance()->sendImmediate(request);
        EXPECT_TRUE(hktest::stepUntil(driver_, [&] { return body.has_value(); }));
        return body.value_or("");
    }
    // Parse copies the strings into the document, so the result stays valid after the text, often
    // a temporary, is gone.
    static rapidjson::Document json(const std::string& text) {
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.HasParseError()) << text;
        return doc;
    }
    // The ampersand in the secret is sent as %26; a bare one would end the parameter after "s".
    static std::string token(const std::string& code) {
        return "/sns/oauth2/access_token?appid=wxapp&secret=s%26cret&code=" + code +
               "&grant_type=authorization_code";
    }

    hktest::FrameDriver driver_;
    OpenApiServer api_{"wxapp", "s&cret"};
};

TEST_F(OpenApiTest, ACodeGivesATokenAndTheTokenGivesTheProfile) {
    localserver::WeChatUser user;
    user.openid = "oABC";
    user.unionid = "uXYZ";
    // The quote and the backslash must be escaped in the JSON answer and come back unchanged after
    // parsing.
    user.nickname = "Quote \" and \\ back";
    user.sex = 2;
    user.headimgurl = "http://127.0.0.1/h.png";
    api_.setUser(user);

    rapidjson::Document t = json(get(token("code1")));
    ASSERT_TRUE(t.IsObject());
    ASSERT_TRUE(t["access_token"].IsString());
    EXPECT_STREQ(t["openid"].GetString(), "oABC");
    EXPECT_STREQ(t["unionid"].GetString(), "uXYZ");
    EXPECT_EQ(t["expires_in"].GetInt(), 7200);
    const std::string access = t["access_token"].GetString();

    rapidjson::Document p = json(get("/sns/userinfo?access_token=" + access + "&openid=oABC"));
    ASSERT_TRUE(p.IsObject());
    EXPECT_STREQ(p["nickname"].GetString(), user.nickname.c_str());
    EXPECT_EQ(p["sex"].GetInt(), 2);
    EXPECT_STREQ(p["headimgurl"].GetString(), "http://127.0.0.1/h.png");
    EXPECT_STREQ(p["unionid"].GetString(), "uXYZ");
    // One code exchange and one profile request were made; asking for the profile issues no
    // further token.
    EXPECT_EQ(api_.tokensIssued(), 1u);
    EXPECT_EQ(api_.requestCount("/sns/userinfo"), 1u);
}

TEST_F(OpenApiTest, RefusalsComeAsWeChatErrorObjects) {
    // The temporary document lives to the end of this statement, long enough for the string to be
    // copied.
    const std::string access =
        json(get(token("good")))["access_token"].GetString(); // "good" is used from now on
    api_.refuseCode("refused");
    // Each request departs from a valid one in a single respect, such as the app id, the secret or
    // the code, except the last, which is a refresh. A used code and a refused code share 40163,
    // while a missing code gives 40029.
    const struct {
        std::string request;
        int errcode;
    } cases[] = {
        {"/sns/oauth2/access_token?appid=other&secret=s%26cret&code=c&grant_type="
         "authorization_code",
         40013},
        {"/sns/oauth2/access_token?appid=wxapp&secret=wrong&code=c&grant_type=authorization_code",
         40125},
        {token("good"), 40163},
        {token("refused"), 40163},
        {"/sns/oauth2/access_token?appid=wxapp&secret=s%26cret&grant_type=authorization_code",
         40029},
        {"/sns/userinfo?access_token=unknown&openid=oLocalPlayer0001", 40001},
        {"/sns/userinfo?access_token=" + access + "&openid=someoneelse", 40003},
        {"/sns/oauth2/refresh_token?appid=wxapp&grant_type=refresh_token&refresh_token=x", 40030},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Refusals arrive with a successful HTTP status and the error in the body; otherwise get()
        // would return "failed ..." and parsing would fail.
        rapidjson::Document e = json(get(c.request));
        ASSERT_TRUE(e.IsObject());
        ASSERT_TRUE(e.HasMember("errcode"));
        EXPECT_EQ(e["errcode"].GetInt(), c.errcode);
        EXPECT_FALSE(e.HasMember("access_token"));
    }
    // An unknown path fails at the HTTP level instead, with no error object.
    EXPECT_EQ(get("/elsewhere"), "failed 404");
}

TEST_F(OpenApiTest, TheStandInsFailuresReachTheClient) {
    // Only the next request fails with 503. The one after it is handled normally and refused with
    // 40001, because x is not an issued token.
    api_.failNext("/sns/userinfo", 1, 503);
    EXPECT_EQ(get("/sns/userinfo?access_token=x&openid=y"), "failed 503");
    EXPECT_NE(get("/sns/userinfo?access_token=x&openid=y").find("40001"), std::string::npos);
}

} // namespace
