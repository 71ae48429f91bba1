#pragma once
// The stand-in WeChat open API on 127.0.0.1: the code-for-token exchange and the user profile,
// which the game asks for after Java's WeChat login hands it an authorisation code.
//
//   GET /sns/oauth2/access_token?appid=A&secret=S&code=C&grant_type=authorization_code
//       {"access_token":..,"expires_in":7200,"refresh_token":..,"openid":..,"scope":..,"unionid":..}
//   GET /sns/userinfo?access_token=T&openid=O
//       {"openid":..,"nickname":..,"sex":1,"headimgurl":..,"unionid":..}
//   GET /sns/oauth2/refresh_token?appid=A&grant_type=refresh_token&refresh_token=R
//
// Refusals come as WeChat sends them, status 200 with {"errcode":N,"errmsg":".."}: 40013 a wrong
// application id, 40125 a wrong secret, 40029 an unknown code, 40163 a code used already,
// 40001 an unknown token, 40003 an openid the token was not issued for. Any code the stand-in
// has not seen is accepted once (Java makes a fresh one per login) and signs in the current user.

#include "localserver/HttpStandIn.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace localserver {

struct WeChatUser {
    std::string openid = "oLocalPlayer0001";
    std::string unionid = "uLocalPlayer0001";
    std::string nickname = "Local player";
    int sex = 1;
    std::string headimgurl; // "" leaves the member out of the profile
};

class OpenApiServer : public HttpStandIn {
public:
    OpenApiServer(std::string appId, std::string appSecret);
    ~OpenApiServer() override;

    // The user the next codes sign in.
    void setUser(const WeChatUser& user);
    WeChatUser user() const;
    // A code refused from now on, as one used already (40163).
    void refuseCode(const std::string& code);
    // Tokens issued so far.
    size_t tokensIssued() const;

    // A JSON string literal of the text: quotes, backslashes and control characters escaped.
    static std::string jsonString(const std::string& text);

protected:
    Reply serve(const HttpRequestRecord& request) override;

private:
    Reply token(const HttpRequestRecord& request);
    Reply userInfo(const HttpRequestRecord& request);
    Reply refresh(const HttpRequestRecord& request);
    static Reply error(int code, const std::string& message);
    std::string param(const HttpRequestRecord& request, const std::string& key) const;

    const std::string appId_;
    const std::string appSecret_;
    mutable std::mutex mutex_;
    WeChatUser user_;
    std::set<std::string> usedCodes_;
    std::map<std::string, WeChatUser> tokens_;    // access token -> the user it signs in
    std::map<std::string, WeChatUser> refreshes_; // refresh token -> the user
    unsigned long issued_ = 0;
};

} // namespace localserver
