#pragma once
// An HTTP server on 127.0.0.1 (ephemeral port) for tests of the HTTP client, the downloader and
// what the game sends through them. Every path answers 404 until a test gives it an answer; a
// path can fail its next N requests, redirect, send a body cut short, or hold its answer (before
// the body, or after part of it) until the test releases it. Every request is logged. Held
// answers are released when the server stops, so nothing outlives a test.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace hktest {

struct HttpLogEntry {
    std::string method;
    std::string path;
    std::map<std::string, std::string> params; // the query, decoded
    std::string body;
    std::map<std::string, std::string> headers;
};

class HttpTestServer {
public:
    HttpTestServer();
    // Speaks TLS with the certificate and key in these PEM files.
    HttpTestServer(const std::string& certFile, const std::string& keyFile);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (https for a TLS server) followed by path.
    std::string url(const std::string& path = "") const;

    // GET and POST of path answer status with body.
    void answer(const std::string& path, int status, const std::string& body,
                const std::string& contentType = "application/json");
    void redirect(const std::string& path, const std::string& location, int status = 302);
    // The next `times` requests of path answer `status` with an empty body instead.
    void failNext(const std::string& path, int times, int status = 500);
    // Announces `declared` bytes but sends only the answer's body, then closes the connection.
    void cutShort(const std::string& path, size_t declared);
    // Holds the answer of path before anything is sent, until release(path).
    void hold(const std::string& path);
    // Sends the first `bytes` of the body, then holds the rest until release(path).
    void holdAfter(const std::string& path, size_t bytes);
    void release(const std::string& path);

    std::vector<HttpLogEntry> requests() const;
    size_t requestCount(const std::string& path) const;
    // Waits (condition wait, bounded) until path has been requested `count` times in all.
    bool waitForRequests(const std::string& path, size_t count,
                         std::chrono::milliseconds bound = std::chrono::seconds(20));

private:
    struct Route {
        int status = 404;
        std::string body;
        std::string contentType = "text/plain";
        std::string location;
        int failTimes = 0;
        int failStatus = 500;
        size_t declared = 0; // cut short when non-zero
        bool holdBefore = false;
        size_t holdAt = 0;
        bool holdMidway = false;
        bool released = false;
    };
    void start();
    void handle(const void* request, void* response);
    // Blocks the server thread until the path is released or the server stops.
    void waitReleased(const std::string& path);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Route> routes_;
    std::vector<HttpLogEntry> log_;
    bool stopping_ = false;
};

} // namespace hktest
