/*
 * Serves scripted answers on the loopback interface, over plain HTTP or TLS. Tests write the route
 * table under one mutex; a server thread logs its request and copies the route under that mutex,
 * then answers from the copy, so a change made meanwhile affects later requests only. The release
 * flag is the exception: it is read live while an answer is held. One condition variable announces
 * both logged requests and releases. The listening thread runs from construction until the
 * destructor has woken the held answers and joined it.
 */
#include "HttpTestServer.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

// Debian builds the server as a library without ThreadSanitizer, so the sanitizer cannot see
// the atomics its thread pool hands requests over with, and reports the library's own copies as
// races. Our handlers run instrumented and stay checked.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
#endif

namespace hktest {

HttpTestServer::HttpTestServer() : server_(std::make_unique<httplib::Server>()) {
    start();
}

HttpTestServer::HttpTestServer(const std::string& certFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), tls_(true) {
    // Checked before start(), so a certificate or key that did not load is reported before a port
    // or thread exists.
    if (!server_->is_valid())
        throw std::runtime_error("HttpTestServer: unusable certificate " + certFile);
    start();
}

void HttpTestServer::start() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        handle(&req, &res);
    };
    // One request per connection, so stopping never waits for an idle kept-alive one.
    server_->set_keep_alive_max_count(1);
    // The pattern matches any path, so the route table alone decides the answer.
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    // Thrown while thread_ is still empty; unwinding past a joinable std::thread would end the
    // process.
    if (port_ <= 0)
        throw std::runtime_error("HttpTestServer: no port on 127.0.0.1");
    // Bound and listening already: connections wait in the backlog until the loop accepts them.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing until the loop runs, so the destructor must not come before that; the
    // loop starts at once, and this wait is a few yields at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set before stop() and join(): a handler still waiting for its release would keep the
        // listening thread from finishing. The lock keeps a waiter from missing the change between
        // testing its condition and going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    thread_.join();
}

std::string HttpTestServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

// Only status, body and type change. A hold, a cut or a failure count set on the path earlier
// stays in force, so these calls can be combined.
void HttpTestServer::answer(const std::string& path, int status, const std::string& body,
                            const std::string& contentType) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route& r = routes_[path];
    r.status = status;
    r.body = body;
    r.contentType = contentType;
}

void HttpTestServer::redirect(const std::string& path, const std::string& location, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route& r = routes_[path];
    r.status = status;
    r.location = location;
}

void HttpTestServer::failNext(const std::string& path, int times, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route& r = routes_[path];
    // Replaces what is left of an earlier count; it does not add to it.
    r.failTimes = times;
    r.failStatus = status;
}

void HttpTestServer::cutShort(const std::string& path, size_t declared) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path].declared = declared;
}

void HttpTestServer::hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route& r = routes_[path];
    r.holdBefore = true;
    // Takes back an earlier release, which would otherwise let the new hold straight through. Both
    // kinds of hold share this flag, so one release() opens both.
    r.released = false;
}

void HttpTestServer::holdAfter(const std::string& path, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route& r = routes_[path];
    r.holdMidway = true;
    r.holdAt = bytes;
    r.released = false;
}

void HttpTestServer::release(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag stays set, so later requests of the path pass as well until a hold is set
        // again.
        routes_[path].released = true;
    }
    changed_.notify_all();
}

std::vector<HttpLogEntry> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

size_t HttpTestServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(
        log_.begin(), log_.end(), [&](const HttpLogEntry& e) { return e.path == path; }));
}

// Counts from the start of the log, so requests that came before the call are included. The
// predicate runs with the mutex held, so it counts for itself: requestCount() would lock the same
// mutex again.
bool HttpTestServer::waitForRequests(const std::string& path, size_t count,
                                     std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [&] {
        return static_cast<size_t>(std::count_if(log_.begin(), log_.end(), [&](const auto& e) {
                   return e.path == path;
               })) >= count;
    });
}

void HttpTestServer::waitReleased(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait gives the mutex up while it sleeps, so other requests are logged and answered
    // during a hold.
    changed_.wait(lock, [&] { return stopping_ || routes_[path].released; });
}

// The void pointers let the header do without the request and response types of httplib.
void HttpTestServer::handle(const void* request, void* response) {
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);
    Route route;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        HttpLogEntry entry;
        entry.method = req.method;
        entry.path = req.path;
        for (const auto& [k, v] : req.params)
            entry.params[k] = v;
        for (const auto& [k, v] : req.headers)
            entry.headers[k] = v;
        entry.body = req.body;
        log_.push_back(std::move(entry));
        // An unknown path gets a default route here, which answers 404.
        Route& stored = routes_[req.path];
        // Copied before the count goes down: after failNext(path, 2) the first request sees 2, the
        // second sees 1 and both fail; the third sees 0 and gets the normal answer.
        route = stored;
        if (stored.failTimes > 0)
            --stored.failTimes;
    }
    // Announced before any hold, so waitForRequests() can return while the answer is still held
    // back.
    changed_.notify_all();

    // Failures come first and skip the hold, so a failing request does not wait for release().
    if (route.failTimes > 0) {
        res.status = route.failStatus;
        return;
    }
    if (route.holdBefore)
        waitReleased(req.path);
    res.status = route.status;
    if (!route.location.empty()) {
        res.set_header("Location", route.location);
        return;
    }
    // With a body of 10 bytes and 100 declared, the first call writes the 10 bytes, and the next,
    // at offset 10, returns false.
    if (route.declared > 0) {
        std::string body = route.body;
        res.set_content_provider(
            route.declared, route.contentType,
            [body](size_t offset, size_t length, httplib::DataSink& sink) {
                if (offset >= body.size())
                    return false; // closes the connection short of the announced length
                sink.write(body.data() + offset, std::min(length, body.size() - offset));
                return true;
            });
        return;
    }
    if (route.holdMidway) {
        std::string body = route.body;
        // Clamped to the body; a hold point at or past its end therefore never holds.
        const size_t at = std::min(route.holdAt, body.size());
        const std::string path = req.path;
        // The provider runs after this function has returned, so it captures copies and no
        // references to locals.
        res.set_content_provider(
            body.size(), route.contentType,
            [this, body, at, path](size_t offset, size_t length, httplib::DataSink& sink) {
                if (offset == at && offset < body.size())
                    waitReleased(path);
                // A write never crosses the hold point. For 10 bytes held at 4, the calls from
                // offset 0 send bytes 0 to 3; the call at offset 4 waits, then sends the other 6.
                const size_t end = offset < at ? at : body.size();
                sink.write(body.data() + offset, std::min(length, end - offset));
                return true;
            });
        return;
    }
    res.set_content(route.body, route.contentType.c_str());
}

} // namespace hktest
