// The HTTP wrapper nodes against the loopback HTTP server: bodies stored by tag and handed over
// once, the callback's node tag, completions for nodes that are gone, and the shared client
// surviving the last wrapper.

#include "Function/CActiveHttp.h"
#include "Function/HttpManger.h"
#include "Function/XHttpClient.h"
#include "hostkit/base/Log.h"
#include "hostkit/net/HttpClient.h"
#include "hostkit/scene/Ref.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes the string's exact length, with no terminating zero, so an empty string gives an empty
// vector.
std::vector<char> bytes(const std::string& s) {
    return std::vector<char>(s.begin(), s.end());
}

TEST(HttpManger, EachStoredBodyComesOutOnceWithItsTag) {
    HttpManger store;
    const std::vector<char> a = bytes("a1"), b = bytes("a2"), c = bytes("b1"), none;
    EXPECT_TRUE(store.insert("a", &a));
    EXPECT_TRUE(store.insert("a", &b)); // one tag, several bodies
    EXPECT_TRUE(store.insert("b", &c));
    // An empty body and a null pointer are both refused, which leaves the count at three after
    // five inserts.
    EXPECT_FALSE(store.insert("c", &none));
    EXPECT_FALSE(store.insert("c", nullptr));
    EXPECT_EQ(store.size(), 3u);

    std::vector<std::string> out;
    std::string tag;
    // takeFirst writes the body's tag into `tag` and returns nullptr once the store is empty,
    // which ends the loop.
    while (Https* body = store.takeFirst(tag)) {
        std::unique_ptr<Https> owned(body); // the caller owns it
        EXPECT_EQ(owned->getText(), std::string(owned->getData(), owned->getSize()));
        out.push_back(tag + "=" + owned->getText());
    }
    // Sorted first, so the test does not depend on the order in which the store hands bodies out.
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::string>{"a=a1", "a=a2", "b=b1"}));
    EXPECT_EQ(store.takeFirst(tag), nullptr);

    store.insert("left", &a); // freed with the store
}

class HttpWrapperTest : public ::testing::Test {
protected:
    // Declared before the server, so it is destroyed after it.
    hktest::FrameDriver driver_;
    hktest::HttpTestServer server_;
};

TEST_F(HttpWrapperTest, CallbackSeesOneForAStoredBodyAndMinusOneForAFailure) {
    server_.answer("/ok", 200, "payload");
    server_.answer("/gone", 404, "not found");
    std::vector<int> tags;
    // The outcome travels as the node's own tag, so it has to be read inside the callback: the
    // next completion overwrites it.
    auto* http = new CActiveHttp([&](hostkit::Node* node) { tags.push_back(node->tag()); });
    http->SendHttp(server_.url("/ok"), "first");
    http->SendHttp(server_.url("/gone"), "second");
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return tags.size() == 2; }));
    EXPECT_EQ(tags, (std::vector<int>{1, -1})); // queued: in the order sent
    std::string tag;
    // Only the 200 answer was stored. The 404's text was not, so the second getHttpData below
    // finds nothing.
    std::unique_ptr<Https> body(http->getHttpData(tag));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(tag, "first");
    EXPECT_EQ(body->getText(), "payload");
    EXPECT_EQ(http->getHttpData(tag), nullptr);
    const auto log = hostkit::logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "response failed"), 1);
    http->release();
}

TEST_F(HttpWrapperTest, ACompletionForANodeThatIsGoneIsDroppedAndACallbackMayLetItGo) {
    server_.answer("/held", 200, "late");
    // Holding the answer back keeps the request in flight while its node is released.
    server_.hold("/held");
    server_.answer("/now", 200, "now");
    int calls = 0;
    auto* gone = new CActiveHttp([&](hostkit::Node*) { ++calls; });
    gone->SendHttp(server_.url("/held"), "held");
    // Without this wait the node could be gone before its request had reached the server.
    ASSERT_TRUE(server_.waitForRequests("/held", 1));
    gone->release();

    // Declared apart from the assignment because the lambda captures it by reference and compares
    // it with the node it is given.
    CActiveHttp* self = nullptr;
    self = new CActiveHttp([&](hostkit::Node* node) {
        ++calls;
        EXPECT_EQ(node, self);
        node->release(); // the last reference, inside its own completion
    });
    // Must come before the wait below, since the pending count cannot reach 0 while this answer is
    // held.
    server_.release("/held");
    self->SendHttp(server_.url("/now"), "now");
    ASSERT_TRUE(hktest::stepUntil(
        driver_, [] { return hostkit::HttpClient::getInstance()->pendingCount() == 0; }));
    // Extra frames give a stray callback the chance to show up in the count.
    driver_.step(2);
    // One call, from `self`; the completion for `gone` would have made it 2.
    EXPECT_EQ(calls, 1);
    // Both nodes are destroyed: `gone` by the test, `self` by its own callback, so nothing is
    // released here.
    EXPECT_EQ(XHttpClient::instanceCount(), 0);
}

TEST_F(HttpWrapperTest, TheLastWrapperLeavingKeepsOtherRequestsInFlight) {
    server_.answer("/other", 200, "still here");
    server_.hold("/other");
    auto* http = new XHttpClient();
    http->setTimeoutForConnect(7);
    // The later comparison with the default tells something only while 9 differs from
    // kDefaultReadSeconds.
    http->setTimeoutForRead(9);
    EXPECT_EQ(hostkit::HttpClient::getInstance()->getTimeoutForRead(), 9);

    std::string answer;
    // Goes straight to the shared client, so no wrapper stands behind this request.
    hostkit::HttpRequest other;
    other.setUrl(server_.url("/other"));
    other.setResponseCallback([&](hostkit::HttpClient*, hostkit::HttpResponse* r) {
        answer.assign(r->responseData().begin(), r->responseData().end());
    });
    hostkit::HttpClient::getInstance()->sendImmediate(other);
    // The request has to be at the server before the last wrapper goes, or the test would not
    // cover one in flight.
    ASSERT_TRUE(server_.waitForRequests("/other", 1));
    http->release(); // the last wrapper: the shared client is "destroyed"
    EXPECT_EQ(hostkit::HttpClient::getInstance()->getTimeoutForRead(),
              hostkit::HttpClient::kDefaultReadSeconds);
    server_.release("/other");
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return !answer.empty(); }));
    EXPECT_EQ(answer, "still here");
}

TEST_F(HttpWrapperTest, ATargetAndSelectorCompletionKeepsItsTargetAlive) {
    server_.answer("/t", 200, "t");
    struct Target : hostkit::Ref {
        // The flag lives outside the object, so it can still be read after the destructor has run.
        bool* alive;
        explicit Target(bool* a) : alive(a) { *alive = true; }
        ~Target() override { *alive = false; }
    };
    bool alive = false;
    auto* target = new Target(&alive);
    bool seenAlive = false;
    XHttpClient* http = new XHttpClient();
    http->SendHttp(
        server_.url("/t"), target,
        [&](hostkit::HttpClient*, hostkit::HttpResponse* r) {
            // Stays false if the target died before the completion or if the request failed.
            seenAlive = alive && r->isSucceed();
        },
        "t");
    target->release(); // the request holds it now
    EXPECT_TRUE(alive);
    // Waits for the destructor, which shows that the request also gives up its reference; by then
    // the completion has set seenAlive.
    ASSERT_TRUE(hktest::stepUntil(driver_, [&] { return !alive; }));
    EXPECT_TRUE(seenAlive);
    http->release();
}

} // namespace
