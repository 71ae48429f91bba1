// The HTTP client and the downloader against the loopback HTTP server: real worker threads,
// completions waited for through the main-thread queue.

#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/net/Downloader.h"
#include "hostkit/net/HttpClient.h"
#include "hostkit/net/Transfers.h"
#include "support/FrameDriver.h"
#include "support/HttpTestServer.h"
#include "support/LoopbackPeer.h"
#include "support/StepUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using hktest::stepUntil;
using hostkit::Downloader;
using hostkit::DownloadTask;
using hostkit::HttpClient;
using hostkit::HttpRequest;
using hostkit::HttpResponse;
using hostkit::Transfers;

// What one request's completion delivered.
struct Answer {
    bool succeed = false;
    // Starts at -1 because 0 is a real result: the client reports it when no HTTP answer arrived.
    long code = -1;
    std::string body;
    std::string tag;
    std::string error;
    bool onMain = false;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Sends at once and collects the completion into `out`.
    void send(const std::string& url, std::optional<Answer>& out, const std::string& tag = "t",
              HttpRequest::Type type = HttpRequest::Type::Get, const std::string& body = "",
              long totalMs = 0, bool queued = false) {
        // The callback writes through a reference to the caller's variable, which must therefore
        // outlive the request. Tests either wait for the completion or shut the transfers down
        // before they return.
        HttpRequest req;
        req.setRequestType(type);
        req.setUrl(url);
        req.setTag(tag);
        req.setRequestData(body.data(), body.size());
        req.setHeaders({"X-Probe: 1"});
        // A totalMs of 0 leaves the client's own time limit in force.
        req.setTimeouts(0, totalMs);
        req.setResponseCallback([&out](HttpClient*, HttpResponse* r) {
            // Everything is copied out here, so a test never reads the response object after the
            // callback has returned. The thread has to be noted here too, since only the callback
            // can tell where it runs.
            Answer a;
            a.succeed = r->isSucceed();
            a.code = r->getResponseCode();
            a.body.assign(r->responseData().begin(), r->responseData().end());
            a.tag = r->getHttpRequest().getTag();
            a.error = r->getErrorBuffer();
            a.onMain = hostkit::isMainThread();
            out = a;
        });
        if (queued)
            HttpClient::getInstance()->send(req);
        else
            HttpClient::getInstance()->sendImmediate(req);
    }
    // Completions run only while frames are stepped, so waiting means stepping the driver.
    // Blocking the main thread would hold back the very callback being waited for.
    bool wait(const std::optional<Answer>& a) {
        return stepUntil(driver, [&] { return a.has_value(); });
    }

    // Members are destroyed in reverse order, so the server goes before the driver.
    hktest::FrameDriver driver;
    hktest::HttpTestServer server;
};

TEST_F(HttpClientTest, GetAndPostCompleteOnTheMainThreadWithCodeBodyAndTag) {
    server.answer("/get", 200, R"({"a":1})");
    server.answer("/post", 201, "made");
    std::optional<Answer> get, post;
    send(server.url("/get?x=1"), get, "getTag");
    send(server.url("/post"), post, "postTag", HttpRequest::Type::Post, "traceid=a&b&goods=1");
    ASSERT_TRUE(wait(get));
    ASSERT_TRUE(wait(post));

    EXPECT_TRUE(get->succeed);
    EXPECT_EQ(get->code, 200);
    EXPECT_EQ(get->body, R"({"a":1})");
    EXPECT_EQ(get->tag, "getTag");
    EXPECT_TRUE(get->onMain);
    EXPECT_TRUE(post->succeed);
    EXPECT_EQ(post->code, 201);
    EXPECT_EQ(post->body, "made");

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    // The two requests were sent without waiting in between and may reach the server in either
    // order, so the entries are told apart by method and not by position.
    for (const auto& e : log) {
        EXPECT_EQ(e.headers.at("X-Probe"), "1");
        if (e.method == "POST") {
            EXPECT_EQ(e.body, "traceid=a&b&goods=1"); // sent as given, byte for byte
        } else {
            EXPECT_EQ(e.params.at("x"), "1");
        }
    }
    // A request stops counting as pending once its completion has run.
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, ACompletionWaitsForTheNextFrame) {
    server.answer("/a", 200, "x");
    std::optional<Answer> a;
    send(server.url("/a"), a);
    ASSERT_TRUE(server.waitForRequests("/a", 1));
    // Waits until the completion sits in the main-thread queue, without running it. That makes the
    // next check certain: the answer is there, and only the missing frame holds it back.
    ASSERT_TRUE(hostkit::waitForPosted(std::chrono::seconds(20)));
    EXPECT_FALSE(a.has_value()); // posted, not run
    driver.step();
    EXPECT_TRUE(a.has_value());
}

TEST_F(HttpClientTest, StatusFailuresRedirectsAndRetries) {
    server.answer("/missing", 404, "not here");
    server.answer("/flaky", 200, "ok now");
    // Only the next request to /flaky gets the 503. The first one must therefore finish before the
    // second is sent, or either of them could receive the failure.
    server.failNext("/flaky", 1, 503);
    server.redirect("/old", "/new");
    server.answer("/new", 200, "moved");
    server.redirect("/toFile", "file:///etc/passwd");

    std::optional<Answer> missing, flaky1, flaky2, moved, toFile;
    send(server.url("/missing"), missing);
    send(server.url("/old"), moved);
    send(server.url("/toFile"), toFile);
    send(server.url("/flaky"), flaky1);
    ASSERT_TRUE(wait(flaky1));
    send(server.url("/flaky"), flaky2);
    for (auto* a : {&missing, &flaky2, &moved, &toFile})
        ASSERT_TRUE(wait(*a));

    EXPECT_FALSE(missing->succeed);
    // The transfer itself went through, so the status is kept even though the request counts as
    // failed.
    EXPECT_EQ(missing->code, 404);
    EXPECT_EQ(missing->body, ""); // a failure hands on no body
    EXPECT_FALSE(flaky1->succeed);
    EXPECT_EQ(flaky1->code, 503);
    EXPECT_TRUE(flaky2->succeed);
    EXPECT_EQ(flaky2->body, "ok now");
    EXPECT_TRUE(moved->succeed);
    EXPECT_EQ(moved->body, "moved");
    EXPECT_EQ(server.requestCount("/new"), 1u);
    EXPECT_FALSE(toFile->succeed); // a redirect may not leave http and https
    EXPECT_EQ(toFile->body, "");
}

TEST_F(HttpClientTest, BrokenBodiesFailWithoutAPartialBody) {
    const std::string tenBytes = "0123456789";
    server.answer("/short", 200, tenBytes);
    server.cutShort("/short", 1000); // closes after 10 of 1000 bytes
    // The answer is 20 bytes long and the server stops after 10, so the client has part of a body
    // when its time runs out.
    server.answer("/stall", 200, tenBytes + tenBytes);
    server.holdAfter("/stall", 10); // then silence
    // One byte above the limit, the smallest body that has to be refused.
    server.answer("/huge", 200, std::string(HttpClient::kMaxBodyBytes + 1, 'h'));
    // A redirect off http(s) whose target carries a code: refused, and the code is not repeated.
    server.redirect("/away", "ftp://127.0.0.1/login?code=SECRETCODE");
    // An empty errorHas is found in any text, so those rows demand only that some error is given.
    // "imed out" leaves off the first letter so that the match does not depend on its case.
    const struct {
        const char* path;
        const char* errorHas;
        long totalMs; // 0: the client's own
    } cases[] = {
        {"/short", "", 0}, {"/stall", "imed out", 500}, {"/huge", "larger", 0}, {"/away", "", 0}};
    // The vector gets its full size up front because each callback keeps a reference to its
    // element. Growing it later would move the elements and leave those references dangling.
    std::vector<std::optional<Answer>> answers(std::size(cases));
    // All requests are sent before any is waited for, so the slow case runs beside the others.
    for (size_t i = 0; i < std::size(cases); ++i)
        send(server.url(cases[i].path), answers[i], "t", HttpRequest::Type::Get, "",
             cases[i].totalMs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(wait(answers[i])) << cases[i].path;
        const Answer& a = *answers[i];
        EXPECT_FALSE(a.succeed) << cases[i].path;
        EXPECT_EQ(a.body, "") << cases[i].path;
        EXPECT_FALSE(a.error.empty()) << cases[i].path;
        EXPECT_THAT(a.error, ::testing::HasSubstr(cases[i].errorHas)) << cases[i].path;
        EXPECT_THAT(a.error, ::testing::Not(::testing::HasSubstr("SECRETCODE")));
    }
    // Lets the server finish the answer it is still holding before the test ends.
    server.release("/stall");
    // The target of the refused redirect must stay out of the log as well as out of the error
    // text.
    for (const std::string& line : hostkit::logLines())
        EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("SECRETCODE")));
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreSent) {
    const std::string port = std::to_string(server.port());
    // Covers other schemes, a missing scheme, a missing host, a space in the path and an empty
    // text. Several entries aim at this server's own port, so one that slipped through could show
    // up in its request list.
    const std::vector<std::string> refused = {"",
                                              "ftp://127.0.0.1:" + port + "/x",
                                              "file:///etc/passwd",
                                              "127.0.0.1:" + port + "/x",
                                              "http://",
                                              "gopher://127.0.0.1:" + port,
                                              "http://127.0.0.1:" + port + "/a b"};
    std::vector<std::optional<Answer>> answers(refused.size());
    for (size_t i = 0; i < refused.size(); ++i)
        send(refused[i], answers[i]);
    for (size_t i = 0; i < refused.size(); ++i) {
        // A refused URL still gets its completion through the normal callback, so a caller needs
        // no second path for errors.
        ASSERT_TRUE(wait(answers[i])) << refused[i];
        EXPECT_FALSE(answers[i]->succeed) << refused[i];
        EXPECT_EQ(answers[i]->code, 0) << refused[i];
        EXPECT_FALSE(answers[i]->error.empty()) << refused[i];
    }
    EXPECT_TRUE(server.requests().empty());
    // The scheme is compared without regard to case.
    EXPECT_TRUE(Transfers::isHttpUrl("HTTPS://example.org"));
}

TEST_F(HttpClientTest, ASilentServerTimesOutAndAClosedPortFails) {
    // The path is held and no answer is set for it, so only the 300 ms limit given below can end
    // the request.
    server.hold("/slow");
    std::optional<Answer> slow, closed;
    send(server.url("/slow"), slow, "slow", HttpRequest::Type::Get, "", 300);
    send("http://127.0.0.1:" + std::to_string(hktest::LoopbackPeer::closedPort()) + "/", closed);
    ASSERT_TRUE(wait(slow));
    ASSERT_TRUE(wait(closed));
    server.release("/slow");
    EXPECT_FALSE(slow->succeed);
    // Neither request received a status line, so both report 0 and differ only in how they failed.
    EXPECT_EQ(slow->code, 0);
    EXPECT_THAT(slow->error, ::testing::HasSubstr("imed out"));
    EXPECT_FALSE(closed->succeed);
    EXPECT_EQ(closed->code, 0);
}

TEST_F(HttpClientTest, AnUntrustedCertificateIsRefused) {
    // HK_TLS_DIR has to be a string literal supplied by the build, because it is joined to the
    // file names at compile time.
    hktest::HttpTestServer tls(HK_TLS_DIR "/cert.pem", HK_TLS_DIR "/key.pem");
    tls.answer("/x", 200, "never read");
    std::optional<Answer> a;
    send(tls.url("/x"), a);
    ASSERT_TRUE(wait(a));
    EXPECT_FALSE(a->succeed);
    EXPECT_EQ(a->code, 0);
    EXPECT_THAT(a->error, ::testing::HasSubstr("certificate"));
    EXPECT_TRUE(tls.requests().empty()); // refused in the handshake
}

TEST_F(HttpClientTest, QueuedRequestsRunOneAfterAnotherInOrder) {
    server.hold("/first");
    server.answer("/first", 200, "1");
    server.answer("/second", 200, "2");
    std::optional<Answer> first, second, beside;
    // The last argument selects the queued send(), where a request waits for the one before it.
    // The request to /beside further down goes out at once.
    send(server.url("/first"), first, "1", HttpRequest::Type::Get, "", 0, true);
    send(server.url("/second"), second, "2", HttpRequest::Type::Get, "", 0, true);
    server.answer("/beside", 200, "b");
    send(server.url("/beside"), beside);
    ASSERT_TRUE(wait(beside)); // an immediate request passes the held queue
    // The first queued request must have arrived before the count for /second means anything.
    // Otherwise a zero could simply say that the queue has not started.
    ASSERT_TRUE(server.waitForRequests("/first", 1));
    EXPECT_EQ(server.requestCount("/second"), 0u);
    // The two are /first, which is in flight, and /second, which waits behind it. The request to
    // /beside has already completed.
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 2u);

    server.release("/first");
    // Waiting for the second is enough, because the queue completes the first before it.
    ASSERT_TRUE(wait(second));
    EXPECT_EQ(first->body, "1");
    EXPECT_EQ(second->body, "2");
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    // Only the last place is fixed. /first and /beside ran side by side and may have arrived in
    // either order.
    EXPECT_EQ(log[2].path, "/second");
}

TEST_F(HttpClientTest, ShutdownJoinsTheWorkerAndDropsWhatIsInFlight) {
    server.hold("/held");
    std::optional<Answer> held, later;
    send(server.url("/held"), held);
    // Makes sure the request is really in flight, so that shutdown has something to drop.
    ASSERT_TRUE(server.waitForRequests("/held", 1));
    Transfers::get().shutdown();
    EXPECT_EQ(Transfers::get().active(), 0u);
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
    // A few frames give a completion that was posted in spite of the shutdown the chance to run
    // and be noticed.
    driver.step(3);
    EXPECT_FALSE(held.has_value());
    server.release("/held");

    server.answer("/later", 200, "again");
    send(server.url("/later"), later); // a new worker starts
    ASSERT_TRUE(wait(later));
    EXPECT_EQ(later->body, "again");
}

// Counts where the objects a request's callback holds are let go: they belong to the main
// thread (nodes, refs), so the network worker must never release the last reference.
struct ReleaseCounts {
    // The counters are atomic because a probe may be destroyed on the worker, which is the very
    // case the tests look for.
    std::atomic<int> onMain{0};
    std::atomic<int> offMain{0};
    int total() const { return onMain.load() + offMain.load(); }
};

struct ReleaseProbe {
    explicit ReleaseProbe(ReleaseCounts& c) : counts(c) {}
    // The conditional picks one of the two counters itself, not a copy of it, and the increment
    // then applies to that counter.
    ~ReleaseProbe() { ++(hostkit::isMainThread() ? counts.onMain : counts.offMain); }
    // Held by reference, so the counts must outlive every probe.
    ReleaseCounts& counts;
};

TEST_F(HttpClientTest, CallbacksAndWhatTheyHoldAreReleasedOnTheMainThread) {
    ReleaseCounts counts;
    auto sendProbed = [&](const std::string& path, bool queued, int& calls) {
        HttpRequest req;
        req.setUrl(server.url(path));
        // The callback and its copies share one probe, whose destructor runs once, on the thread
        // that lets go of the last copy.
        auto probe = std::make_shared<ReleaseProbe>(counts);
        req.setResponseCallback([probe, &calls](HttpClient*, HttpResponse*) { ++calls; });
        // Drops the local share, so that from here on only the request and its copies keep the
        // probe alive.
        probe.reset();
        if (queued)
            HttpClient::getInstance()->send(req);
        else
            HttpClient::getInstance()->sendImmediate(req);
    };
    // Completed ones, many at once so the worker races the main thread.
    server.answer("/quick", 200, "q");
    constexpr int kQuick = 40;
    int quickCalls = 0;
    // Even numbers go through the queue and odd ones at once, 20 of each, so both ways of sending
    // are covered.
    for (int i = 0; i < kQuick; ++i)
        sendProbed("/quick", i % 2 == 0, quickCalls);
    // Waits for the releases and not for the calls, because a callback may be let go some time
    // after it has run.
    ASSERT_TRUE(stepUntil(driver, [&] { return counts.total() == kQuick; }));
    EXPECT_EQ(quickCalls, kQuick);

    // Dropped at shutdown: one in flight and the queue behind it.
    server.hold("/held");
    int droppedCalls = 0;
    sendProbed("/held", true, droppedCalls);
    sendProbed("/held", true, droppedCalls);
    sendProbed("/held", false, droppedCalls);
    // Two arrivals are all there can be: the first queued request and the immediate one. The
    // second queued request stays behind the first and never reaches the server.
    ASSERT_TRUE(server.waitForRequests("/held", 2));
    Transfers::get().shutdown();
    server.release("/held");
    // The dropped callbacks may still be on their way to the main thread after shutdown, so frames
    // are stepped until all 43 probes are gone.
    ASSERT_TRUE(stepUntil(driver, [&] { return counts.total() == kQuick + 3; }));
    // Dropped requests give back what they hold without being called.
    EXPECT_EQ(droppedCalls, 0);
    EXPECT_EQ(counts.offMain.load(), 0);
    EXPECT_EQ(counts.onMain.load(), kQuick + 3);
}

// A bare transfer that posts nothing: only the worker itself can hand it back to the main thread.
class ProbeTransfer : public hostkit::Transfer {
public:
    explicit ProbeTransfer(ReleaseCounts& counts) : probe_(counts) {}
    // Accepts every chunk and discards it, since the body does not matter here.
    bool write(const char*, size_t) override { return true; }
    void finished(const hostkit::TransferOutcome&) override { ++finishedCount; }
    // Static, so it can be read after the transfers are gone, and atomic because finished() need
    // not run on the main thread.
    static std::atomic<int> finishedCount;

private:
    ReleaseProbe probe_;
};
std::atomic<int> ProbeTransfer::finishedCount{0};

TEST_F(HttpClientTest, TheWorkerLetsGoOfEveryTransferOnTheMainThread) {
    ReleaseCounts counts;
    server.answer("/done", 200, "d");
    server.hold("/held");
    auto start = [&](const std::string& path) {
        auto t = std::make_shared<ProbeTransfer>(counts);
        t->url = server.url(path);
        // The move gives away the test's only reference, so the last one is released somewhere
        // inside Transfers. A copy kept here could hide a release on the worker.
        return Transfers::get().start(std::move(t));
    };
    start("/done");                        // finished
    const auto cancelled = start("/held"); // cancelled
    start("/held");                        // dropped at shutdown
    // Both held transfers must have reached the server first, so that the cancel and the shutdown
    // each meet one in flight.
    ASSERT_TRUE(server.waitForRequests("/held", 2));
    Transfers::get().cancel(cancelled);
    // The two are the completed transfer and the cancelled one. The third is still held when the
    // shutdown comes.
    ASSERT_TRUE(stepUntil(driver, [] { return ProbeTransfer::finishedCount.load() == 2; }));
    Transfers::get().shutdown();
    server.release("/held");
    // Counts destroyed probes, hence destroyed transfers, however each of the three came to its
    // end.
    ASSERT_TRUE(stepUntil(driver, [&] { return counts.total() == 3; }));
    EXPECT_EQ(counts.offMain.load(), 0);
}

TEST_F(HttpClientTest, DestroyingTheClientKeepsRequestsInFlight) {
    server.hold("/held");
    server.answer("/held", 200, "kept");
    // Marks the old instance. Finding the default again further down proves that getInstance built
    // a new client.
    HttpClient::getInstance()->setTimeoutForConnect(5);
    std::optional<Answer> held;
    send(server.url("/held"), held);
    HttpClient::destroyInstance();
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(),
              HttpClient::kDefaultConnectSeconds);
    server.release("/held");
    // The request must complete although the client that sent it is gone, so a transfer may not
    // depend on that object.
    ASSERT_TRUE(wait(held));
    EXPECT_EQ(held->body, "kept");
}

// --- downloader ---

struct Events {
    std::vector<std::string> lines; // "progress <received>/<expected>", "ok <id>", "error <code>"
    // Running totals as reported, not the size of each step.
    std::vector<std::int64_t> received;
    std::vector<unsigned char> data;
    // Carries the detail behind the error code. The tests see an HTTP status here, such as 404, or
    // a libcurl result, such as 28.
    int errorInternal = 0;
    // Set by success and by error but not by progress, which makes it the signal that wait() looks
    // for.
    bool ended = false;
};

class DownloaderTest : public ::testing::Test {
protected:
    // The callbacks write into the Events by reference, so a test declares its Events before the
    // downloader and they are destroyed after it.
    std::unique_ptr<Downloader> make(Events& ev, const hostkit::DownloaderHints& hints = {}) {
        auto d = std::make_unique<Downloader>(hints);
        d->onTaskProgress = [&ev](const DownloadTask&, std::int64_t delta, std::int64_t total,
                                  std::int64_t expected) {
            ev.received.push_back(total);
            ev.lines.push_back("progress " + std::to_string(total) + "/" +
                               std::to_string(expected));
            // A report without new bytes would be a mistake, so every call must bring a positive
            // step.
            EXPECT_GT(delta, 0);
        };
        d->onFileTaskSuccess = [&ev](const DownloadTask& t) {
            ev.lines.push_back("ok " + t.identifier);
            ev.ended = true;
        };
        d->onDataTaskSuccess = [&ev](const DownloadTask& t, std::vector<unsigned char>& bytes) {
            ev.lines.push_back("data " + t.identifier);
            // The bytes are copied out, so the test does not depend on the buffer after the
            // callback returns.
            ev.data = bytes;
            ev.ended = true;
        };
        d->onTaskError = [&ev](const DownloadTask& t, int code, int internal, const std::string&) {
            ev.lines.push_back("error " + std::to_string(code));
            ev.errorInternal = internal;
            ev.ended = true;
        };
        return d;
    }
    bool wait(const Events& ev) {
        return stepUntil(driver, [&] { return ev.ended; });
    }
    std::string lastLine(const Events& ev) const { return ev.lines.empty() ? "" : ev.lines.back(); }
    // An old "f.bin", and a server that holds the new one after its first 4000 bytes.
    void holdTheNewFileHalfWay() {
        driver.folder().write("f.bin", "old");
        server.answer("/f.bin", 200, body);
        // Stops at 4000 of 100003 bytes, so the transfer stays open with a partial file until the
        // test releases it.
        server.holdAfter("/f.bin", 4000);
    }
    // "f.bin" as it was: the old copy, and no part of the new one.
    void expectTheOldFile() {
        EXPECT_EQ(driver.folder().read("f.bin"), "old");
        // The part received so far lives beside the target under the same name with ".tmp" added,
        // and no failed download may leave it behind.
        EXPECT_FALSE(driver.folder().has("f.bin.tmp"));
    }

    hktest::FrameDriver driver;
    hktest::HttpTestServer server;
    // 100000 bytes and a distinct ending, 100003 in all. A lost tail would show up in the
    // comparison.
    const std::string body = std::string(100000, 'b') + "end";
};

TEST_F(DownloaderTest, ACompleteDownloadReplacesTheFileThroughATemporaryOne) {
    driver.folder().write("pic.png", "old");
    server.answer("/pic.png", 200, body, "image/png");
    Events ev;
    auto d = make(ev);
    auto task =
        d->createDownloadFileTask(server.url("/pic.png"), driver.folder().file("pic.png"), "acct");
    EXPECT_EQ(task->identifier, "acct");
    // The task counts as running as soon as the call returns, before any frame has been stepped.
    EXPECT_EQ(d->runningCount(), 1u);
    ASSERT_TRUE(wait(ev));
    EXPECT_EQ(lastLine(ev), "ok acct");
    // The line before the success must be a progress report of the whole file, here "progress
    // 100003/100003".
    EXPECT_EQ(ev.lines[ev.lines.size() - 2],
              "progress " + std::to_string(body.size()) + "/" + std::to_string(body.size()));
    // The totals may never fall from one report to the next.
    EXPECT_TRUE(std::is_sorted(ev.received.begin(), ev.received.end()));
    EXPECT_EQ(driver.folder().read("pic.png"), body);
    EXPECT_FALSE(driver.folder().has("pic.png.tmp"));
    EXPECT_EQ(d->runningCount(), 0u);
}

TEST_F(DownloaderTest, AFailedOrBrokenDownloadLeavesTheOldFile) {
    struct Case {
        const char* name;
        int code;
        int internal; // 0: any
    };
    server.answer("/500", 200, body);
    server.failNext("/500", 1, 500);
    // The server announces 100003 bytes but closes after 5000. That counts as a network error, not
    // an HTTP one, because the status itself was good.
    server.answer("/short", 200, body.substr(0, 5000));
    server.cutShort("/short", body.size());
    // /absent was never given an answer, so the server replies 404. The 500 and the 404 must come
    // back as the internal code.
    const Case cases[] = {{"/500", Downloader::kErrorHttp, 500},
                          {"/short", Downloader::kErrorNetwork, 0},
                          {"/absent", Downloader::kErrorHttp, 404}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, so that every failure is tested against an old file that is
        // really there.
        driver.folder().write("f.bin", "old");
        Events ev;
        auto d = make(ev);
        // A relative path lands in the driver's folder, where expectTheOldFile looks for it.
        d->createDownloadFileTask(server.url(c.name), "f.bin", c.name);
        ASSERT_TRUE(wait(ev));
        EXPECT_EQ(lastLine(ev), "error " + std::to_string(c.code));
        if (c.internal) {
            EXPECT_EQ(ev.errorInternal, c.internal);
        }
        expectTheOldFile();
    }
}

TEST_F(DownloaderTest, ACancelledDownloadEndsWithItsErrorAndLeavesTheOldFile) {
    holdTheNewFileHalfWay();
    Events ev;
    auto d = make(ev);
    auto task = d->createDownloadFileTask(server.url("/f.bin"), "f.bin", "f");
    // The server sends exactly 4000 bytes and then waits, so reaching that total means the
    // download has stopped in the middle and cannot finish before the cancel.
    ASSERT_TRUE(
        stepUntil(driver, [&] { return !ev.received.empty() && ev.received.back() == 4000; }));
    EXPECT_TRUE(driver.folder().has("f.bin.tmp")); // the part so far
    EXPECT_TRUE(d->cancelTask(task->id));
    // The cancel is reported like any other failure, through the error callback, so the test waits
    // for that.
    ASSERT_TRUE(wait(ev));
    server.release("/f.bin");
    EXPECT_EQ(lastLine(ev), "error " + std::to_string(Downloader::kErrorCancelled));
    expectTheOldFile();
    // The task has already ended, so there is nothing left to cancel and the answer is false.
    EXPECT_FALSE(d->cancelTask(task->id));
}

TEST_F(DownloaderTest, AStalledDownloadTimesOut) {
    server.answer("/stall", 200, body);
    server.holdAfter("/stall", 0); // headers, then silence
    Events ev;
    hostkit::DownloaderHints hints;
    // Shortened to one second so that the test does not have to sit out the default limit.
    hints.stallTimeoutSeconds = 1;
    auto d = make(ev, hints);
    d->createDownloadFileTask(server.url("/stall"), "s.bin");
    ASSERT_TRUE(wait(ev));
    server.release("/stall");
    EXPECT_EQ(lastLine(ev), "error " + std::to_string(Downloader::kErrorNetwork));
    EXPECT_EQ(ev.errorInternal, 28); // libcurl's time-out
    // No old file was written here, so neither the target nor its temporary part may exist
    // afterwards.
    EXPECT_FALSE(driver.folder().has("s.bin"));
    EXPECT_FALSE(driver.folder().has("s.bin.tmp"));
}

TEST_F(DownloaderTest, RefusedUrlsAndPathsFailAtTheNextFrameWithoutARequest) {
    const std::string ok = server.url("/x");
    // The first two rows pair a bad URL with a good path, the others a good URL with a bad path.
    // "a/../../x" enters a, steps back out of it and then climbs above the folder, so checking
    // only the start of the path would miss it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ftp://127.0.0.1/x", "x"},
        {"file:///etc/passwd", "x"},
        {ok, "../x"},
        {ok, "a/../../x"},
        {ok, "/etc/x"},
        {ok, ""},
        {ok, "dir/"},
    };
    for (const auto& [url, path] : cases) {
        SCOPED_TRACE(url + " -> " + path);
        Events ev;
        auto d = make(ev);
        d->createDownloadFileTask(url, path);
        EXPECT_TRUE(ev.lines.empty()); // never inside the call
        ASSERT_TRUE(wait(ev));
        EXPECT_EQ(lastLine(ev), "error " + std::to_string(Downloader::kErrorRefused));
    }
    // The five rows with a good URL would each have reached this server if the path were checked
    // only after the transfer had begun.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloaderTest, TwoTasksOnOnePathRefuseTheSecond) {
    server.answer("/a", 200, body);
    // Keeps the first download open, so the path is still taken when the second task asks for it.
    server.hold("/a");
    Events first, second;
    auto d1 = make(first);
    // A second downloader, not just a second task, which shows that the claim on a path is shared
    // between instances.
    auto d2 = make(second);
    d1->createDownloadFileTask(server.url("/a"), "same.bin");
    d2->createDownloadFileTask(server.url("/a"), "same.bin");
    ASSERT_TRUE(wait(second));
    EXPECT_EQ(lastLine(second), "error " + std::to_string(Downloader::kErrorRefused));
    server.release("/a");
    ASSERT_TRUE(wait(first));
    // No identifier was passed, so nothing follows the space.
    EXPECT_EQ(lastLine(first), "ok ");
    EXPECT_EQ(driver.folder().read("same.bin"), body);
}

TEST_F(DownloaderTest, DataTasksHandTheBytesOver) {
    server.answer("/d", 200, "some bytes");
    Events ev;
    auto d = make(ev);
    d->createDownloadDataTask(server.url("/d"), "data");
    ASSERT_TRUE(wait(ev));
    EXPECT_EQ(lastLine(ev), "data data");
    EXPECT_EQ(std::string(ev.data.begin(), ev.data.end()), "some bytes");

    // Over the cap: an error, and no bytes handed over.
    server.answer("/big", 200, std::string(Downloader::kMaxDataBytes + 1, 'x'));
    Events big;
    auto d2 = make(big);
    d2->createDownloadDataTask(server.url("/big"), "big");
    ASSERT_TRUE(wait(big));
    // Going over the cap is reported with the network code, although the server answered 200.
    EXPECT_EQ(lastLine(big), "error " + std::to_string(Downloader::kErrorNetwork));
    EXPECT_TRUE(big.data.empty());
}

TEST_F(DownloaderTest, ARedirectOffHttpFailsAndLeavesTheOldFile) {
    driver.folder().write("f.bin", "old");
    server.redirect("/f.bin", "file:///etc/passwd");
    Events ev;
    auto d = make(ev);
    d->createDownloadFileTask(server.url("/f.bin"), "f.bin");
    // The redirect is met only after the request has gone out, so this ends as a network error and
    // not as the refusal that a bad starting URL gets.
    ASSERT_TRUE(wait(ev));
    EXPECT_EQ(lastLine(ev), "error " + std::to_string(Downloader::kErrorNetwork));
    expectTheOldFile();
}

TEST_F(DownloaderTest, ADestroyedDownloaderNeverCallsBack) {
    holdTheNewFileHalfWay();
    Events ev;
    auto d = make(ev);
    d->createDownloadFileTask(server.url("/f.bin"), "f.bin");
    // Waits for the first progress report, so that the downloader is destroyed while its transfer
    // is running.
    ASSERT_TRUE(stepUntil(driver, [&] { return !ev.received.empty(); }));
    d.reset();
    // Destroying the downloader does not wait for the worker, so the test steps frames until the
    // transfer is gone. The two extra frames then let any late callback show itself.
    ASSERT_TRUE(stepUntil(driver, [] { return Transfers::get().active() == 0; }));
    driver.step(2);
    server.release("/f.bin");
    EXPECT_FALSE(ev.ended);
    expectTheOldFile();
}

TEST_F(DownloaderTest, ShutdownDropsADownloadHalfWayAndLeavesTheOldFile) {
    holdTheNewFileHalfWay();
    Events ev;
    auto d = make(ev);
    d->createDownloadFileTask(server.url("/f.bin"), "f.bin");
    ASSERT_TRUE(stepUntil(driver, [&] { return !ev.received.empty(); }));
    // The downloader itself stays alive here, so its silence must come from the shutdown and not
    // from its destruction.
    Transfers::get().shutdown();
    server.release("/f.bin");
    driver.step(3);
    EXPECT_FALSE(ev.ended);
    expectTheOldFile();
    // The path is free again for a later download.
    server.answer("/g.bin", 200, "new");
    // Uses the same downloader, the same target and the same Events. Since ended is still false,
    // the wait below can only be satisfied by this new task.
    d->createDownloadFileTask(server.url("/g.bin"), "f.bin", "again");
    ASSERT_TRUE(wait(ev));
    EXPECT_EQ(lastLine(ev), "ok again");
    EXPECT_EQ(driver.folder().read("f.bin"), "new");
}

TEST_F(DownloaderTest, ACallbackMayDestroyItsOwnDownloader) {
    server.answer("/a", 200, "A");
    server.answer("/b", 200, "B");
    int successes = 0;
    // Held by a plain pointer because the success callback deletes the downloader itself.
    auto* d = new Downloader;
    d->onFileTaskSuccess = [&](const DownloadTask&) {
        ++successes;
        delete d; // the other task must then stay silent
        d = nullptr;
    };
    d->createDownloadFileTask(server.url("/a"), "a.bin");
    d->createDownloadFileTask(server.url("/b"), "b.bin");
    // Either download may finish first. The test does not ask which, only that the one that
    // succeeds first silences the other.
    ASSERT_TRUE(stepUntil(driver, [&] { return successes > 0; }));
    ASSERT_TRUE(stepUntil(driver, [] { return Transfers::get().active() == 0; }));
    driver.step(2);
    // A count of 2 would mean that the deleted downloader had called back once more.
    EXPECT_EQ(successes, 1);
}

} // namespace
