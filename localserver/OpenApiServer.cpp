/*
 * Answers the three GET requests of the WeChat login with JSON put together by hand. A code is
 * traded for an access token and a refresh token, each stored with a copy of the current user; the
 * profile request and the refresh then read that copy, so a later setUser affects new codes only.
 * One mutex guards the user, the used codes, both token maps and the counter, while the
 * application id and secret are constant and read without it.
 */
#include "localserver/OpenApiServer.h"

#include <cstdio>
#include <utility>

namespace localserver {

OpenApiServer::OpenApiServer(std::string appId, std::string appSecret)
    : appId_(std::move(appId)), appSecret_(std::move(appSecret)) {}

// Stopping belongs here, while the maps, the mutex and this class's serve still exist. By the time
// the base destructor runs they are already gone.
OpenApiServer::~OpenApiServer() {
    stop();
}

void OpenApiServer::setUser(const WeChatUser& user) {
    std::lock_guard<std::mutex> lock(mutex_);
    user_ = user;
}

WeChatUser OpenApiServer::user() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return user_;
}

// Shares usedCodes_ with token(), so a code listed here fails the same insert as one that was
// really exchanged.
void OpenApiServer::refuseCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    usedCodes_.insert(code);
}

size_t OpenApiServer::tokensIssued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return issued_;
}

std::string OpenApiServer::jsonString(const std::string& text) {
    std::string out = "\"";
    // The unsigned type matters: as a negative char, a byte of 0x80 or more would pass the test
    // for control characters. Such bytes go out unchanged, so UTF-8 text survives.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// A missing parameter reads as empty, so callers treat the two alike. It takes no lock and can be
// called with or without mutex_ held.
std::string OpenApiServer::param(const HttpRequestRecord& request, const std::string& key) const {
    auto it = request.params.find(key);
    return it == request.params.end() ? "" : it->second;
}

// Takes no lock either, which lets the handlers return it while holding mutex_. Calling user() or
// tokensIssued() there would lock the same mutex twice.
HttpStandIn::Reply OpenApiServer::error(int code, const std::string& message) {
    Reply reply;
    reply.status = 200;
    reply.contentType = "application/json";
    reply.body =
        "{\"errcode\":" + std::to_string(code) + ",\"errmsg\":" + jsonString(message) + "}";
    return reply;
}

HttpStandIn::Reply OpenApiServer::serve(const HttpRequestRecord& request) {
    if (request.method == "GET") {
        if (request.path == "/sns/oauth2/access_token")
            return token(request);
        if (request.path == "/sns/userinfo")
            return userInfo(request);
        if (request.path == "/sns/oauth2/refresh_token")
            return refresh(request);
    }
    Reply reply;
    reply.body = "not found";
    return reply;
}

// The code is marked as used only after all other checks pass, so a request with a wrong secret or
// grant type does not use it up.
HttpStandIn::Reply OpenApiServer::token(const HttpRequestRecord& request) {
    if (param(request, "appid") != appId_)
        return error(40013, "invalid appid");
    if (param(request, "secret") != appSecret_)
        return error(40125, "invalid appsecret");
    if (param(request, "grant_type") != "authorization_code")
        return error(40002, "invalid grant_type");
    const std::string code = param(request, "code");
    if (code.empty())
        return error(40029, "invalid code");

    std::lock_guard<std::mutex> lock(mutex_);
    // The insert both tests and marks the code. Under the lock, two requests with the same code
    // cannot both succeed.
    if (!usedCodes_.insert(code).second)
        return error(40163, "code been used");
    ++issued_;
    // The counter is shared with refresh(), so access token names never repeat. Refresh numbers
    // can skip: after LOCALTOKEN1 and one refresh, the next code gives LOCALTOKEN3 and
    // LOCALREFRESH3.
    const std::string token = "LOCALTOKEN" + std::to_string(issued_);
    const std::string refreshToken = "LOCALREFRESH" + std::to_string(issued_);
    tokens_[token] = user_;
    refreshes_[refreshToken] = user_;
    Reply reply;
    reply.status = 200;
    reply.contentType = "application/json";
    reply.body = "{\"access_token\":" + jsonString(token) +
                 ",\"expires_in\":7200,\"refresh_token\":" + jsonString(refreshToken) +
                 ",\"openid\":" + jsonString(user_.openid) +
                 ",\"scope\":\"snsapi_userinfo\",\"unionid\":" + jsonString(user_.unionid) + "}";
    return reply;
}

HttpStandIn::Reply OpenApiServer::userInfo(const HttpRequestRecord& request) {
    // Held to the end because user below refers to an entry inside tokens_.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tokens_.find(param(request, "access_token"));
    if (it == tokens_.end())
        return error(40001, "invalid credential, access_token is invalid or not latest");
    const WeChatUser& user = it->second;
    if (param(request, "openid") != user.openid)
        return error(40003, "invalid openid");
    Reply reply;
    reply.status = 200;
    reply.contentType = "application/json";
    reply.body = "{\"openid\":" + jsonString(user.openid) +
                 ",\"nickname\":" + jsonString(user.nickname) +
                 ",\"sex\":" + std::to_string(user.sex);
    if (!user.headimgurl.empty())
        reply.body += ",\"headimgurl\":" + jsonString(user.headimgurl);
    reply.body += ",\"unionid\":" + jsonString(user.unionid) + "}";
    return reply;
}

HttpStandIn::Reply OpenApiServer::refresh(const HttpRequestRecord& request) {
    if (param(request, "appid") != appId_)
        return error(40013, "invalid appid");
    if (param(request, "grant_type") != "refresh_token")
        return error(40002, "invalid grant_type");
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = refreshes_.find(param(request, "refresh_token"));
    if (it == refreshes_.end())
        return error(40030, "invalid refresh_token");
    ++issued_;
    const std::string token = "LOCALTOKEN" + std::to_string(issued_);
    // The new token gets the user stored with the refresh token, not the current one. The refresh
    // token goes back unchanged and can be used again, and earlier access tokens stay in the map.
    tokens_[token] = it->second;
    Reply reply;
    reply.status = 200;
    reply.contentType = "application/json";
    reply.body = "{\"access_token\":" + jsonString(token) +
                 ",\"expires_in\":7200,\"refresh_token\":" + jsonString(it->first) +
                 ",\"openid\":" + jsonString(it->second.openid) + ",\"scope\":\"snsapi_userinfo\"}";
    return reply;
}

} // namespace localserver
