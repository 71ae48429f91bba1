/*
 * Sends GET requests through the shared HTTP client and turns each completion into one getBackData
 * call. The two-argument SendHttp wraps this node in a callback and passes it to the four-argument
 * one, which builds and queues the request. Time-outs are set on the shared client, so they are
 * not private to one instance.
 */
#include "Function/XHttpClient.h"

#include "hostkit/base/Log.h"

int XHttpClient::instances_ = 0;

XHttpClient::XHttpClient() : self_(std::make_shared<XHttpClient*>(this)) {
    ++instances_;
}

XHttpClient::~XHttpClient() {
    *self_ = nullptr;
    if (--instances_ == 0)
        hostkit::HttpClient::destroyInstance();
}

std::string XHttpClient::getString(const std::vector<char>* bytes) {
    if (bytes == nullptr || bytes->empty())
        return "";
    return std::string(bytes->begin(), bytes->end());
}

int XHttpClient::SendHttp(const std::string& url, const std::string& tag) {
    // The pending request holds only a weak reference and does not prolong the node's life. The
    // destructor nulls the shared pointer, so the callback returns early whether the lock fails or
    // the pointer is null.
    std::weak_ptr<XHttpClient*> weak = self_;
    return SendHttp(
        url, nullptr,
        [weak](hostkit::HttpClient* client, hostkit::HttpResponse* response) {
            std::shared_ptr<XHttpClient*> self = weak.lock();
            if (!self || *self == nullptr)
                return;
            // Held through the call, so a hook that lets the node go is safe.
            hostkit::RefPtr<XHttpClient> keep(*self);
            keep->onHttpRequestCompleted(client, response);
        },
        tag);
}

int XHttpClient::SendHttp(const std::string& url, hostkit::Ref* target,
                          const hostkit::HttpCallback& selector, const std::string& tag) {
    hostkit::HttpRequest request;
    request.setRequestType(hostkit::HttpRequest::Type::Get);
    request.setUrl(url);
    request.setTag(tag);
    // May be null, as the two-argument form passes it, since that form does its own lifetime
    // check.
    hostkit::RefPtr<hostkit::Ref> held(target);
    request.setResponseCallback(
        [held, selector](hostkit::HttpClient* client, hostkit::HttpResponse* response) {
            if (selector)
                selector(client, response);
        });
    hostkit::HttpClient::getInstance()->send(request);
    return 1;
}

void XHttpClient::setTimeoutForConnect(int seconds) {
    hostkit::HttpClient::getInstance()->setTimeoutForConnect(seconds);
}

void XHttpClient::setTimeoutForRead(int seconds) {
    hostkit::HttpClient::getInstance()->setTimeoutForRead(seconds);
}

void XHttpClient::onHttpRequestCompleted(hostkit::HttpClient*, hostkit::HttpResponse* response) {
    if (response == nullptr)
        return;
    const std::string& tag = response->getHttpRequest().getTag();
    if (!response->isSucceed()) {
        hostkit::logText("response failed");
        // The response code is still passed on failure, so an override must test ok before it
        // reads the bytes.
        getBackData(tag, false, response->getResponseCode(), nullptr);
        return;
    }
    getBackData(tag, true, response->getResponseCode(), response->getResponseData());
}
