#pragma once
// The engine's HTTP client: GET and POST requests with a tag, sent on the network worker
// (Transfers.h) and completed on the main thread, at the start of a frame, through the request's
// callback. Only http and https URLs are sent; any other is refused and completes as a failure.
//
// The client has no time-outs the game must set, but so that nothing waits forever it applies
// generous defaults: 30 s to connect and 60 s for the whole request (setTimeoutForConnect and
// setTimeoutForRead change them for later requests). Response bodies are capped at 16 MiB; a
// larger one fails. Nothing here logs a URL or a body: URLs may carry codes and tokens.

#include "hostkit/base/ThreadSafety.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace hostkit {

class HttpClient;
class HttpResponse;

using HttpCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest {
public:
    enum class Type { Get, Post };

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestData(const char* bytes, size_t size);
    const std::vector<unsigned char>& getRequestData() const { return data_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    // Each "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setResponseCallback(HttpCallback callback) { callback_ = std::move(callback); }
    const HttpCallback& getResponseCallback() const { return callback_; }
    // Milliseconds for this request only; 0 keeps the client's value.
    void setTimeouts(long connectMs, long totalMs) {
        connectMs_ = connectMs;
        totalMs_ = totalMs;
    }
    long connectTimeoutMs() const { return connectMs_; }
    long totalTimeoutMs() const { return totalMs_; }

private:
    Type type_ = Type::Get;
    std::string url_;
    std::vector<unsigned char> data_;
    std::string tag_;
    std::vector<std::string> headers_;
    HttpCallback callback_;
    long connectMs_ = 0;
    long totalMs_ = 0;
};

class HttpResponse {
public:
    explicit HttpResponse(const HttpRequest& request) : request_(request) {}

    const HttpRequest& getHttpRequest() const { return request_; }
    // True when the request ran to its end with a 2xx status.
    bool isSucceed() const { return succeed_; }
    // The HTTP status; 0 when no response came (refused URL, network failure, time-out).
    long getResponseCode() const { return code_; }
    std::vector<char>* getResponseData() { return &data_; }
    const std::vector<char>& responseData() const { return data_; }
    // Why it failed ("" on success); never holds the URL.
    const std::string& getErrorBuffer() const { return error_; }

    void setSucceed(bool on) { succeed_ = on; }
    void setResponseCode(long code) { code_ = code; }
    void setErrorBuffer(const std::string& text) { error_ = text; }
    std::vector<char>& data() { return data_; }

private:
    HttpRequest request_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::string error_;
};

class HttpClient {
public:
    static constexpr int kDefaultConnectSeconds = 30;
    static constexpr int kDefaultReadSeconds = 60;
    static constexpr size_t kMaxBodyBytes = 16u << 20;

    static HttpClient* getInstance();
    // Resets the time-outs to their defaults. Requests in flight are not dropped and still
    // complete: the client is shared by every caller, so one caller's destroy must not cost
    // another its answer.
    static void destroyInstance();

    // Queued: such requests run one after another in the order sent.
    void send(const HttpRequest& request);
    // At once, beside everything else in flight.
    void sendImmediate(const HttpRequest& request);

    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;

    // Requests sent whose completion has not run yet (queued ones included).
    size_t pendingCount() const;

private:
    HttpClient() = default;
    void start(const HttpRequest& request, bool queued);
    void startNextQueued();
    void completed(bool queued);
    void dropped(bool queued);

    mutable Mutex mutex_;
    int connectSeconds_ HK_GUARDED_BY(mutex_) = kDefaultConnectSeconds;
    int readSeconds_ HK_GUARDED_BY(mutex_) = kDefaultReadSeconds;
    // Waiting behind the one queued request in flight.
    std::deque<HttpRequest> queued_ HK_GUARDED_BY(mutex_);
    bool queuedInFlight_ HK_GUARDED_BY(mutex_) = false;
    size_t pending_ HK_GUARDED_BY(mutex_) = 0;
};

} // namespace hostkit
