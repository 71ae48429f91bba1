#pragma once
// An HTTP node that keeps the bodies of its successful requests by tag and tells its callback
// after each completion: the node's tag is then 1 when a body was stored, -1 otherwise.

#include "Function/HttpManger.h"
#include "Function/XHttpClient.h"

#include <functional>
#include <string>

class CActiveHttp : public XHttpClient {
public:
    using Callback = std::function<void(hostkit::Node* node)>;

    explicit CActiveHttp(Callback callback);
    ~CActiveHttp() override;

    void getBackData(const std::string& tag, bool ok, long code,
                     const std::vector<char>* bytes) override;
    // Sets the node's tag to the result and calls the callback with this node.
    void getCallFun(int result);
    // Removes the first stored body (see HttpManger::takeFirst); the caller owns it.
    Https* getHttpData(std::string& tag);

private:
    Callback callback_;
    HttpManger bodies_;
};
