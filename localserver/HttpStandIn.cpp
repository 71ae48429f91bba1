/*
 * Serves HTTP on loopback through an httplib server, records what arrives and can spoil chosen
 * answers by path. start() binds first and then runs the accept loop on thread_, and httplib calls
 * handle() for GET and POST requests. handle() logs the request and picks its planned failure
 * under mutex_, then asks the subclass's serve() with the mutex released. failNext() and cutNext()
 * fill the same failures_ map that handle() counts down.
 */
#include "localserver/HttpStandIn.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace localserver {

struct HttpStandIn::Server {
    httplib::Server http;
};

HttpStandIn::HttpStandIn() = default;

HttpStandIn::~HttpStandIn() {
    stop();
}

bool HttpStandIn::start(uint16_t port, std::string* error) {
    if (server_) {
        if (error)
            *error = "already serving";
        return false;
    }
    auto server = std::make_unique<Server>();
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        handle(&req, &res);
    };
    // One request per connection, so stopping never waits on an idle kept-alive client.
    server->http.set_keep_alive_max_count(1);
    server->http.Get(".*", handler);
    server->http.Post(".*", handler);
    int bound = 0;
    if (port == 0) {
        bound = server->http.bind_to_any_port("127.0.0.1");
    } else if (server->http.bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    if (bound <= 0) {
        if (error)
            *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
        return false;
    }
    // With port 0 this is the number the system picked, which url() needs.
    port_ = static_cast<uint16_t>(bound);
    server_ = std::move(server);
    // Moving server_ does not move the Server on the heap, so this pointer holds until stop() has
    // joined the thread and resets server_.
    httplib::Server* http = &server_->http;
    thread_ = std::thread([http] { http->listen_after_bind(); });
    // stop() is ignored until the loop runs; the loop starts at once, so this is a few yields.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!http->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return true;
}

void HttpStandIn::stop() {
    if (!server_)
        return;
    server_->http.stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
}

std::string HttpStandIn::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Replaces just the fail half of the entry, so a cut planned for the same path stays; times 0
// cancels failures still owed.
void HttpStandIn::failNext(const std::string& path, int times, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    Failure& f = failures_[path];
    f.failTimes = times;
    f.failStatus = status;
}

void HttpStandIn::cutNext(const std::string& path, int times, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    Failure& f = failures_[path];
    f.cutTimes = times;
    f.cutBytes = bytes;
}

std::vector<HttpRequestRecord> HttpStandIn::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

size_t HttpStandIn::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(
        log_.begin(), log_.end(), [&](const HttpRequestRecord& r) { return r.path == path; }));
}

void HttpStandIn::handle(const void* request, void* response) {
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);
    HttpRequestRecord record;
    record.method = req.method;
    record.path = req.path;
    // A key given twice keeps its last value: a=1&a=2 records 2.
    for (const auto& [key, value] : req.params)
        record.params[key] = value;

    Failure failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(record);
        auto it = failures_.find(req.path);
        if (it != failures_.end()) {
            // The copy is taken before the count goes down, so it tells what this request gets.
            // With failTimes 2 the copies hold 2, 1, 0: two failures, then a normal answer. While
            // failures are owed, the cut count is not spent.
            failure = it->second;
            if (it->second.failTimes > 0)
                --it->second.failTimes;
            else if (it->second.cutTimes > 0)
                --it->second.cutTimes;
        }
    }
    if (failure.failTimes > 0) {
        res.status = failure.failStatus;
        return;
    }

    Reply reply = serve(record);
    res.status = reply.status;
    if (failure.cutTimes > 0) {
        const std::string body = std::move(reply.body);
        const size_t sent = std::min(failure.cutBytes, body.size());
        // The provider runs after handle() has returned, so it carries its own copy of the body.
        // With 100 bytes and cutBytes 40, it writes up to byte 40 and the call at offset 40 gives
        // up.
        res.set_content_provider(
            body.size(), reply.contentType,
            [body, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                if (offset >= sent)
                    return false; // closes the connection short of the announced length
                sink.write(body.data() + offset, std::min(length, sent - offset));
                return true;
            });
        return;
    }
    res.set_content(reply.body, reply.contentType.c_str());
}

} // namespace localserver
