#pragma once
// The HTTP side of the stand-ins: a server on 127.0.0.1 whose answers a subclass computes, with
// the failures a test asks for (a status instead of the answer, a body cut short), and a log of
// every request. Requests are handled on the server's own threads; stop() joins them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace localserver {

struct HttpRequestRecord {
    std::string method;
    std::string path;
    std::map<std::string, std::string> params; // the query, decoded
};

class HttpStandIn {
public:
    HttpStandIn();
    virtual ~HttpStandIn();
    HttpStandIn(const HttpStandIn&) = delete;
    HttpStandIn& operator=(const HttpStandIn&) = delete;

    // Binds 127.0.0.1:port (0: the system picks) and starts serving.
    bool start(uint16_t port, std::string* error);
    // Ends every connection and joins the server's threads. Subclasses call it in their
    // destructor, before their own members go.
    void stop();
    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string url(const std::string& path = "") const;

    // The next `times` requests of path answer `status` with an empty body.
    void failNext(const std::string& path, int times, int status = 500);
    // The next `times` answers of path announce their whole length but send only `bytes` of
    // the body, then close the connection: a transfer broken half-way.
    void cutNext(const std::string& path, int times, size_t bytes);

    std::vector<HttpRequestRecord> requests() const;
    size_t requestCount(const std::string& path) const;

protected:
    struct Reply {
        int status = 404;
        std::string body;
        std::string contentType = "text/plain";
    };
    // A server thread; subclasses guard their own state.
    virtual Reply serve(const HttpRequestRecord& request) = 0;

private:
    struct Failure {
        int failTimes = 0;
        int failStatus = 500;
        int cutTimes = 0;
        size_t cutBytes = 0;
    };
    struct Server;
    void handle(const void* request, void* response);

    std::unique_ptr<Server> server_;
    std::thread thread_;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Failure> failures_;
    std::vector<HttpRequestRecord> log_;
};

} // namespace localserver
