/*
 * Stores the body of a successful request, then signals the outcome through the node's tag.
 * getCallFun sets the tag before the callback runs, so the callback can tell success from failure
 * by reading it.
 */
#include "Function/CActiveHttp.h"

CActiveHttp::CActiveHttp(Callback callback) : callback_(std::move(callback)) {}

CActiveHttp::~CActiveHttp() = default;

void CActiveHttp::getBackData(const std::string& tag, bool ok, long,
                              const std::vector<char>* bytes) {
    const bool stored = ok && bodies_.insert(tag, bytes);
    getCallFun(stored ? 1 : -1);
}

void CActiveHttp::getCallFun(int result) {
    setTag(result);
    if (callback_) {
        Callback callback = callback_; // may outlive this node if the callback lets it go
        callback(this);
    }
}

Https* CActiveHttp::getHttpData(std::string& tag) {
    return bodies_.takeFirst(tag);
}
