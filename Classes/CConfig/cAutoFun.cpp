#include "CConfig/cAutoFun.h"

cAutoFun::cAutoFun() : Singleton<cAutoFun>(this) {}

cAutoFun::~cAutoFun() = default;

int cAutoFun::insert(int messageId, Handler handler) {
    if (!handlers_)
        handlers_ = std::make_unique<std::unordered_map<int, Handler>>();
    handlers_->erase(messageId);
    handlers_->emplace(messageId, std::move(handler));
    return 1;
}

int cAutoFun::exec(int messageId, sMap* packet) {
    if (!handlers_)
        return 0;
    auto it = handlers_->find(messageId);
    if (it == handlers_->end() || !it->second)
        return 0;
    // A copy: the handler may replace or erase its own entry, or empty the registry, while it
    // runs.
    Handler handler = it->second;
    try {
        return handler(packet);
    } catch (...) {
        return 0;
    }
}

int cAutoFun::erase(int messageId) {
    return handlers_ && handlers_->erase(messageId) != 0 ? 1 : 0;
}

void cAutoFun::clear() {
    if (handlers_)
        handlers_->clear();
}
