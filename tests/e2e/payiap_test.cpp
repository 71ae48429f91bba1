// Payment against a loopback pay server: where the order is asked for, what is sent, which replies
// reach Java's "requestPay", and Java's result of the payment.

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "Interface/PayIAP.h"
#include "ServerFixture.h"
#include "hostkit/base/Log.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/net/HttpClient.h"
#include "lobby/LobbyScene.h"
#include "support/HttpTestServer.h"
#include "support/ServiceRecorders.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using hostkit::JavaBridge;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs PayIAP through an order: doPay posts the ids to a loopback server, the reply is handled
// while frames are stepped, and a complete order ends in one recorded Java call. The tests set the
// server's answer, call payAndComplete(), and then look at the recorded calls, the stored order
// and the loading overlay. The overlay stays after an accepted order, since Java still has to
// report the payment, and goes after a refused one. Java's result code is tested by itself.
const char kOrder[] =
    R"({"retcode":"ok","prepayid":"wx201","noncestr":"N5","timestamp":"1500000000","sign":"S9"})";
// The call as the recorder writes it: method name, signature, then the quoted prepayid, noncestr,
// timestamp and sign of kOrder, in that order.
const char kPaid[] = "requestPay(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/"
                     "lang/String;)V \"wx201\" \"N5\" \"1500000000\" \"S9\"";

class PayIAPTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = lobbytest::startScene(driver_);
        Levels* group = new Levels();
        group->insert("javaStr", e2etest::kPayActivity);
        script_.insert("Config", group);
        ASSERT_EQ(config_.setConfig(&script_), 1);
        ASSERT_NO_FATAL_FAILURE(e2etest::declareRequestPay());
        // The update configuration of the sample pack, whose pay address the tests replace.
        ASSERT_TRUE(
            Singleton<DBConfig>::mSingleton->LoadHttpUpAutoSpript("DBHttpUpConfigAuto.txt"));
        // Set after the configuration file is loaded, so that the file's own address does not
        // replace it. The built-in address has another path on the same server, so the request
        // counts per path tell which one was used.
        e2etest::setPayUrl(server_.url("/wxpayRequst"));
        pay_.setDefaultPayUrl(server_.url("/builtin"));
    }

    // doPay, then frames until its completion has run.
    void payAndComplete(const std::string& traceid = "acc9", const std::string& goods = "3") {
        EXPECT_EQ(pay_.doPay(traceid, goods), 1);
        EXPECT_NE(overlay(), nullptr) << "the overlay shows while the order is prepared";
        ASSERT_TRUE(hktest::stepUntil(
            driver_, [] { return hostkit::HttpClient::getInstance()->pendingCount() == 0; }));
    }
    hostkit::Node* overlay() const { return scene_->childByTag(LoadingLayer::kLoadingTag); }

    hktest::ServiceScope services_;
    hktest::FrameDriver driver_;
    hktest::HttpTestServer server_;
    hostkit::Scene* scene_ = nullptr;
    LevelManage script_;
    CCConfig config_;
    PayIAP pay_;
};

TEST_F(PayIAPTest, TheOrderIsAskedOfTheConfiguredAddressElseTheBuiltInOne) {
    const struct {
        const char* wxUrl; // null: no "payUrl" group
        const char* path;
    } cases[] = {{"/wxpayRequst", "/wxpayRequst"},
                 {"0", "/builtin"},
                 {"", "/builtin"},
                 {nullptr, "/builtin"}};
    for (const auto& c : cases) {
        // A path becomes a full address on the test server; "0", "" and null go through unchanged,
        // as settings that name no address. The temporary string behind c_str() lives until the
        // call has returned.
        e2etest::setPayUrl(c.wxUrl && c.wxUrl[0] == '/' ? server_.url(c.wxUrl).c_str() : c.wxUrl);
        // Three cases share /builtin, so its count is compared with the one before: 0 to 1, 1 to
        // 2, 2 to 3.
        const size_t before = server_.requestCount(c.path);
        payAndComplete();
        EXPECT_EQ(server_.requestCount(c.path), before + 1) << (c.wxUrl ? c.wxUrl : "no group");
    }
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "traceid=acc9&goods=3");
}

TEST_F(PayIAPTest, IdsAreSentAsFormValuesSoNoneCanAddAField) {
    // Unescaped, the first id would end at its "&" and add a second goods field with 6. Here &
    // becomes %26, = becomes %3D, a space %20 and # %23.
    payAndComplete("acc&goods=6", "3 #");
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].body, "traceid=acc%26goods%3D6&goods=3%20%23");
}

// Each refused case breaks a condition of an accepted order: status 200, the exact lower-case
// "ok", fields that are present, non-empty and strings, and a body that is a JSON object. The
// status counts by itself: the 500 case carries the same body that is paid with 200. The paid case
// comes first, so the later ones run with an order already stored.
TEST_F(PayIAPTest, OnlyAPreparedCompleteOrderReachesJava) {
    const struct {
        const char* what;
        int status;
        std::string body;
        bool paid;
    } cases[] = {
        {"prepared", 200, kOrder, true},
        {"retcode in other case", 200,
         R"({"retcode":"OK","prepayid":"p","noncestr":"n","timestamp":"1","sign":"s"})", false},
        {"refused", 200, R"({"retcode":"fail"})", false},
        {"no sign", 200, R"({"retcode":"ok","prepayid":"p","noncestr":"n","timestamp":"1"})",
         false},
        {"empty order id", 200,
         R"({"retcode":"ok","prepayid":"","noncestr":"n","timestamp":"1","sign":"s"})", false},
        {"timestamp as a number", 200,
         R"({"retcode":"ok","prepayid":"p","noncestr":"n","timestamp":1,"sign":"s"})", false},
        {"not JSON", 200, "<html>busy</html>", false},
        {"a JSON array", 200, "[1,2]", false},
        {"server error", 500, kOrder, false},
    };
    for (const auto& c : cases) {
        JavaBridge::get().clearCalls();
        server_.answer("/wxpayRequst", c.status, c.body);
        payAndComplete();
        if (c.paid) {
            EXPECT_THAT(hktest::javaCalls(), ElementsAre(kPaid)) << c.what;
            EXPECT_NE(overlay(), nullptr) << "waits for Java's result: " << c.what;
        } else {
            EXPECT_THAT(hktest::javaCalls(), IsEmpty()) << c.what;
            EXPECT_EQ(overlay(), nullptr) << "a failed request takes the overlay: " << c.what;
        }
    }
    // Nothing of the order or its signature is logged.
    for (const std::string& line : hostkit::logLines()) {
        EXPECT_EQ(line.find("wx201"), std::string::npos) << line;
        EXPECT_EQ(line.find("S9"), std::string::npos) << line;
    }
}

TEST_F(PayIAPTest, AReplyLackingAFieldKeepsTheLastOrderAndPaysNothing) {
    server_.answer("/wxpayRequst", 200, kOrder);
    payAndComplete();
    ASSERT_THAT(hktest::javaCalls(), ElementsAre(kPaid));
    const auto stored = pay_.getPayData();
    EXPECT_EQ(stored.at("prepayid"), "wx201");

    // An "ok" without the order id must not pay the last order again.
    server_.answer("/wxpayRequst", 200,
                   R"({"retcode":"ok","noncestr":"N6","timestamp":"1500000001","sign":"S10"})");
    payAndComplete();
    // The recorded calls are not cleared between the replies, so one entry here means that the
    // second reply made no call.
    EXPECT_THAT(hktest::javaCalls(), ElementsAre(kPaid));
    EXPECT_EQ(pay_.getPayData(), stored);
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(PayIAPTest, ADeeplyNestedReplyIsRefusedWithoutExhaustingTheStack) {
    server_.answer("/wxpayRequst", 200, kOrder);
    payAndComplete();
    const auto stored = pay_.getPayData();
    // Far deeper than any call stack holds one frame per level.
    server_.answer("/wxpayRequst", 200, std::string(1u << 18, '['));
    payAndComplete();
    EXPECT_THAT(hktest::javaCalls(), ElementsAre(kPaid));
    EXPECT_EQ(pay_.getPayData(), stored);
    EXPECT_EQ(overlay(), nullptr);
    // The handler is called directly with nests of 262144 levels, first unclosed within an object,
    // then closed level by level.
    const std::string object = "{\"a\":" + std::string(1u << 18, '[') + "}";
    EXPECT_FALSE(pay_.requestUserInfoResp(object));
    const size_t depth = 1u << 18;
    EXPECT_FALSE(pay_.requestUserInfoResp(std::string(depth, '[') + std::string(depth, ']')));
    EXPECT_EQ(pay_.getPayData(), stored);
}

// The overlay is put up again between the two codes, so each has one to remove. After -2 no
// confirmation runs; after 0 exactly one does.
TEST_F(PayIAPTest, JavasResultStartsTheConfirmationOnlyOnSuccessAndAlwaysTakesTheOverlay) {
    LoadingLayer::createLoading(scene_, "loading", "loading.png");
    Java_org_hostkit_cpp_CommonNative_responsePayWXCode(&JavaBridge::get(), nullptr, -2);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(config_.payConfirmationsRunning(), 0u);

    LoadingLayer::createLoading(scene_, "loading", "loading.png");
    EXPECT_EQ(pay_.respUserCode(0), 0);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(config_.payConfirmationsRunning(), 1u);
}

TEST_F(PayIAPTest, ACompletionAfterThePaymentObjectIsGoneIsDropped) {
    server_.answer("/wxpayRequst", 200, kOrder);
    // Holding the answer fixes the order of events: the request reaches the server, shortLived is
    // destroyed, and the reply is let go after that. The completion must notice that its object is
    // gone before it uses it.
    server_.hold("/wxpayRequst");
    {
        PayIAP shortLived;
        shortLived.setDefaultPayUrl(server_.url("/builtin"));
        shortLived.doPay("acc9", "1");
        ASSERT_TRUE(server_.waitForRequests("/wxpayRequst", 1));
    }
    server_.release("/wxpayRequst");
    ASSERT_TRUE(hktest::stepUntil(
        driver_, [] { return hostkit::HttpClient::getInstance()->pendingCount() == 0; }));
    EXPECT_THAT(hktest::javaCalls(), IsEmpty());
}

TEST(PayIAPText, GetStringGivesTheBytesAsText) {
    PayIAP pay;
    std::vector<char> bytes{'o', 'k', '\0', '!'};
    // The length is given because the literal would otherwise end at its zero byte and compare as
    // "ok".
    EXPECT_EQ(pay.getString(&bytes), std::string("ok\0!", 4));
    std::vector<char> none;
    EXPECT_EQ(pay.getString(&none), "");
    EXPECT_EQ(pay.getString(nullptr), "");
}

} // namespace
