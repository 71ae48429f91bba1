/*
 * Sends requests as transfers on the network worker and brings each response to its callback on
 * the main thread. send lets one queued request run at a time, with queuedInFlight_ marking the
 * turn and queued_ holding the line behind it; sendImmediate bypasses both. Either way start
 * builds the transfer, and on delivery completed counts the request off and starts the next queued
 * one before the callback is called. The mutex guards the counter, the queue and the time-outs,
 * which the worker thread also reaches through dropped.
 */
#include "hostkit/net/HttpClient.h"

#include "hostkit/base/MainThread.h"
#include "hostkit/net/Transfers.h"

#include <algorithm>

namespace hostkit {
namespace {

// Gathers the body straight into the response that will be delivered. That response holds its own
// copy of the request, so the caller's may go once it is sent.
class HttpTransfer : public Transfer {
public:
    HttpTransfer(const HttpRequest& request, std::function<void()> dropped,
                 std::function<void(std::shared_ptr<HttpResponse>)> deliver)
        : response_(std::make_shared<HttpResponse>(request)), dropped_(std::move(dropped)),
          deliver_(std::move(deliver)) {}

    // The response (and the request's callback in it) goes to the main thread with the transfer.
    void dropped() override { dropped_(); }

    bool write(const char* bytes, size_t size) override {
        std::vector<char>& data = response_->data();
        // With 10 MiB held, a further 7 MiB piece is refused whole, and the flag lets finished
        // name the cause.
        if (data.size() + size > HttpClient::kMaxBodyBytes) {
            tooLarge_ = true;
            return false;
        }
        data.insert(data.end(), bytes, bytes + size);
        return true;
    }

    void finished(const TransferOutcome& outcome) override {
        HttpResponse& r = *response_;
        r.setResponseCode(outcome.status);
        r.setSucceed(outcome.completed && outcome.status >= 200 && outcome.status < 300);
        if (tooLarge_)
            r.setErrorBuffer("the response is larger than the client accepts");
        else if (!outcome.completed)
            r.setErrorBuffer(outcome.error);
        else if (!r.isSucceed())
            r.setErrorBuffer("HTTP status " + std::to_string(outcome.status));
        // A failed response carries no body: neither a partial one nor the page sent with a 404.
        if (!r.isSucceed())
            r.data().clear();
        // Moved, not copied: the request's callback holds the caller's main-thread objects, so
        // the only reference must travel with the completion.
        postToMain([deliver = deliver_, response = std::move(response_)]() mutable {
            deliver(std::move(response));
        });
    }

private:
    std::shared_ptr<HttpResponse> response_;
    std::function<void()> dropped_;
    std::function<void(std::shared_ptr<HttpResponse>)> deliver_;
    bool tooLarge_ = false;
};

} // namespace

// Copies the bytes; a null pointer or a size of 0 clears a body set earlier.
void HttpRequest::setRequestData(const char* bytes, size_t size) {
    if (bytes && size > 0)
        data_.assign(bytes, bytes + size);
    else
        data_.clear();
}

HttpClient* HttpClient::getInstance() {
    static HttpClient* client = new HttpClient; // never destroyed: completions may still come
    return client;
}

void HttpClient::destroyInstance() {
    HttpClient* client = getInstance();
    LockGuard<Mutex> lock(client->mutex_);
    client->connectSeconds_ = kDefaultConnectSeconds;
    client->readSeconds_ = kDefaultReadSeconds;
}

void HttpClient::send(const HttpRequest& request) {
    {
        LockGuard<Mutex> lock(mutex_);
        // Counted before the queue is looked at, so waiting requests are included and
        // startNextQueued must not count them again.
        ++pending_;
        if (queuedInFlight_) {
            queued_.push_back(request);
            return;
        }
        queuedInFlight_ = true;
    }
    // Called after the lock's block has ended, because start takes the same mutex.
    start(request, true);
}

void HttpClient::sendImmediate(const HttpRequest& request) {
    {
        LockGuard<Mutex> lock(mutex_);
        ++pending_;
    }
    start(request, false);
}

void HttpClient::start(const HttpRequest& request, bool queued) {
    auto deliver = [this, queued](std::shared_ptr<HttpResponse> response) {
        // Runs first, so a queued request sent from inside the callback lines up behind the one
        // just started.
        completed(queued);
        const HttpCallback& callback = response->getHttpRequest().getResponseCallback();
        if (callback)
            callback(this, response.get());
    };
    if (!Transfers::isHttpUrl(request.getUrl())) {
        auto response = std::make_shared<HttpResponse>(request);
        response->setErrorBuffer("only http and https URLs are sent");
        // Goes through the same deliver as a real answer, so the count drops and the queue moves
        // on. Posting it keeps the callback from running inside send.
        postToMain([deliver, response] { deliver(response); });
        return;
    }
    auto transfer = std::make_shared<HttpTransfer>(
        request, [this, queued] { dropped(queued); }, deliver);
    transfer->url = request.getUrl();
    transfer->post = request.getRequestType() == HttpRequest::Type::Post;
    transfer->body = request.getRequestData();
    transfer->headers = request.getHeaders();
    {
        LockGuard<Mutex> lock(mutex_);
        // A request's own value wins when above 0; otherwise 30 seconds, say, becomes 30000 ms.
        // The client's values are read here, so a queued request gets those in force when its turn
        // comes, not when it was sent.
        transfer->connectTimeoutMs =
            request.connectTimeoutMs() > 0 ? request.connectTimeoutMs() : connectSeconds_ * 1000L;
        transfer->totalTimeoutMs =
            request.totalTimeoutMs() > 0 ? request.totalTimeoutMs() : readSeconds_ * 1000L;
    }
    Transfers::get().start(transfer);
}

// Main thread, before the completion's callback runs.
void HttpClient::completed(bool queued) {
    {
        LockGuard<Mutex> lock(mutex_);
        if (pending_ > 0)
            --pending_;
        if (!queued)
            return;
    }
    startNextQueued();
}

// Worker thread, at shutdown: nothing will be delivered, and the queue behind goes too.
void HttpClient::dropped(bool queued) {
    LockGuard<Mutex> lock(mutex_);
    if (pending_ > 0)
        --pending_;
    if (!queued)
        return;
    // With one queued request in flight and two waiting, pending_ goes from 3 to 2 above and to 0
    // here. The min keeps the unsigned count from wrapping.
    pending_ -= std::min(pending_, queued_.size());
    queuedInFlight_ = false;
    // Their callbacks hold the callers' main-thread objects.
    if (!queued_.empty())
        postToMain([waiting = std::move(queued_)] {});
    // A moved-from deque has unspecified contents, so it is emptied explicitly.
    queued_.clear();
}

void HttpClient::startNextQueued() {
    HttpRequest next;
    {
        LockGuard<Mutex> lock(mutex_);
        if (queued_.empty()) {
            queuedInFlight_ = false;
            return;
        }
        // queuedInFlight_ stays true across the handover, so a send from another thread joins the
        // line instead of starting beside this request.
        next = std::move(queued_.front());
        queued_.pop_front();
    }
    start(next, true);
}

void HttpClient::setTimeoutForConnect(int seconds) {
    LockGuard<Mutex> lock(mutex_);
    // Zero or a negative value brings back the default; it does not switch the time-out off.
    connectSeconds_ = seconds > 0 ? seconds : kDefaultConnectSeconds;
}

int HttpClient::getTimeoutForConnect() const {
    LockGuard<Mutex> lock(mutex_);
    return connectSeconds_;
}

void HttpClient::setTimeoutForRead(int seconds) {
    LockGuard<Mutex> lock(mutex_);
    readSeconds_ = seconds > 0 ? seconds : kDefaultReadSeconds;
}

int HttpClient::getTimeoutForRead() const {
    LockGuard<Mutex> lock(mutex_);
    return readSeconds_;
}

size_t HttpClient::pendingCount() const {
    LockGuard<Mutex> lock(mutex_);
    return pending_;
}

} // namespace hostkit
