#pragma once
// A node that sends GET requests on the engine's HTTP client and hands each completion to its
// getBackData hook. A completion that arrives after the node is gone is dropped.
//
// All instances share one count; the last one to go destroys the HTTP client singleton, which
// only resets the client's time-outs: requests of other callers in flight still complete.

#include "hostkit/net/HttpClient.h"
#include "hostkit/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

class XHttpClient : public hostkit::Node {
public:
    XHttpClient();
    ~XHttpClient() override;

    virtual std::string getString(const std::vector<char>* bytes);
    // The completion of a request: bytes are null for a failed one.
    virtual void getBackData(const std::string& tag, bool ok, long code,
                             const std::vector<char>* bytes) {}
    virtual void getProgress(const std::string& tag, double received, double expected) {}

    // Queued GET with onHttpRequestCompleted of this node as its completion; 1.
    int SendHttp(const std::string& url, const std::string& tag);
    // Queued GET completed by `selector`; the request keeps `target` alive until then. 1.
    int SendHttp(const std::string& url, hostkit::Ref* target,
                 const hostkit::HttpCallback& selector, const std::string& tag);
    void setTimeoutForConnect(int seconds);
    void setTimeoutForRead(int seconds);

    void onHttpRequestCompleted(hostkit::HttpClient* client, hostkit::HttpResponse* response);

    static int instanceCount() { return instances_; }

private:
    static int instances_;
    std::shared_ptr<XHttpClient*> self_;
};
