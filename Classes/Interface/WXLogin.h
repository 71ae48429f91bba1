#pragma once
// WeChat login and share. Java obtains an authorisation code; it is exchanged for an access
// token, the user's profile is fetched from the WeChat open API, and the profile goes to the
// account panel as "wxloginsuccess". Any failure on the way raises "wxloginfailed", so the panel
// takes its loading overlay down. Sharing hands a room invitation link, or a picture, to Java.
//
// The application id, the application secret, the open API's address and the default share page
// are settings with defaults. The secret has none in the source: it is supplied with the build,
// and without it no token request goes out. Neither the secret, nor a code or a token, nor a
// request URL that carries them, is ever logged. Main thread.

#include "CConfig/Singleton.h"
#include "hostkit/base/Value.h"
#include "hostkit/java/JavaBridge.h"

#include <memory>
#include <string>
#include <vector>

namespace hostkit {
class HttpClient;
class HttpResponse;
} // namespace hostkit

class WXLogin : public Singleton<WXLogin> {
public:
    static constexpr const char* kDefaultAppId = "wx5b3f1e8c2d7a9046";
    static constexpr const char* kDefaultApiHost = "https://api.weixin.qq.com";
    static constexpr const char* kDefaultSharePage = "https://share.lanque.example/html/game.html";
    static constexpr const char* kShareTitle = "澜鹊十三水【房号：%s】";
    static constexpr const char* kShareText = "我在澜鹊十三水玩牌，房号：%s，速度来加入！";

    WXLogin();
    virtual ~WXLogin();

    virtual bool getIsWXInstalled() const { return wxInstalled_; }
    virtual void setIsWXInstalled(bool on) { wxInstalled_ = on; }

    // Java static "requestLoginWX"; 1.
    int login();
    // Java's answer: 0 for an error code or no code (and "wxloginfailed"); otherwise the loading
    // overlay on the running scene, the token request, and 1.
    int respUserCode(int errCode, const char* code);

    void requestToken(const std::string& code);
    void requestUserInfo(const std::string& accessToken, const std::string& openid);
    void refreshToken(const std::string& refreshToken);
    void onHttpRequestCompleted(hostkit::HttpClient* client, hostkit::HttpResponse* response);
    void requestTokenResp(const std::string& body);
    void requestUserInfoResp(const std::string& body);
    void loginSuccess(const hostkit::Value& value);
    // Raises "wxloginfailed" (with no value).
    void loginFailed();
    bool isTokenValid(const std::string& accessToken, const std::string& openid) { return true; }

    // Room invitation link, title and text from the share texts; 1.
    int shareURL(const std::string& thumbPath);
    void shareURL(const std::string& thumbPath, const std::string& title, const std::string& text);
    // Picture share with the share texts; 1.
    int shareImg(const std::string& imagePath);
    void shareImg(const std::string& imagePath, const std::string& title, const std::string& text);
    int respShare(int) { return 0; }
    std::string getString(const std::vector<char>* bytes) const;
    std::string formatURL(const std::string& url) const { return url; }

    // --- settings ---
    void setAppId(const std::string& id) { appId_ = id; }
    const std::string& getAppId() const { return appId_; }
    void setAppSecret(const std::string& secret) { appSecret_ = secret; }
    bool hasAppSecret() const { return !appSecret_.empty(); }
    // Scheme and host (and port), without a trailing "/".
    void setApiHost(const std::string& host) { apiHost_ = host; }
    const std::string& getApiHost() const { return apiHost_; }
    void setSharePage(const std::string& page) { sharePage_ = page; }
    const std::string& getSharePage() const { return sharePage_; }

    // The link shareURL hands on: "shareUrl" of "urlConfig" when set, else the default page,
    // with "?id=" and the room number when the player holds a room.
    std::string shareLink() const;
    // "%s" of a share text replaced by the player's room number.
    static std::string fillRoom(const char* format, const std::string& room);

    // The two replies, read without side effects. False, with the reason in `why` (which never
    // quotes the reply), for a reply that is not a JSON object, lacks a member or holds one of
    // the wrong type; the outputs are then untouched.
    //   token: "access_token" and "openid", non-empty strings.
    //   user info: "openid" and "unionid" non-empty strings, "nickname" and "headimgurl"
    //   strings, "sex" an integer when present (0 when not).
    static bool parseToken(const std::string& body, std::string& accessToken, std::string& openid,
                           std::string& why);
    static bool parseUserInfo(const std::string& body, hostkit::ValueMap& profile,
                              std::string& why);
    // Percent-encoding of a query value: everything but letters, digits and "-._~".
    static std::string encode(const std::string& value);

private:
    void get(const std::string& pathAndQuery, const std::string& tag);

    bool wxInstalled_ = false;
    std::string appId_ = kDefaultAppId;
    std::string appSecret_;
    std::string apiHost_ = kDefaultApiHost;
    std::string sharePage_ = kDefaultSharePage;
    // Completions reach this object only while it lives.
    std::shared_ptr<WXLogin*> self_;
};

// Java's answer to "requestLoginWX" (on the engine's main thread).
extern "C" void Java_org_hostkit_cpp_CommonNative_responseLoginWXCode(hostkit::JavaEnv* env,
                                                                      hostkit::JavaClass cls,
                                                                      int errCode,
                                                                      hostkit::JavaString code);
