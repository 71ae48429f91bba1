/*
 * Signs the player in through WeChat and passes share requests to the Java side. A login is a
 * chain: the Java call for a code, the native callback that brings it, a token request, a
 * user-info request, and then the event "wxloginsuccess" with the profile. A step that fails
 * raises "wxloginfailed" instead and starts no further request. HTTP replies meet in one
 * completion handler, which tells the steps apart by the request's tag. The share calls build
 * their link and texts from the configuration script and the player's room number.
 */
#include "Interface/WXLogin.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "hostkit/base/Log.h"
#include "hostkit/net/HttpClient.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"
#include "playerdb/cPlayer.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>

namespace {

// The tag travels with the request and alone decides which parser gets the reply, so the three
// must stay different.
const char kTokenTag[] = "requestToken";
const char kUserInfoTag[] = "requestUserInfo";
const char kRefreshTag[] = "refreshToken";

// A JSON object reply; false (with why) for anything else. A WeChat error object is named by
// its code, so the log says what WeChat refused without quoting the reply.
bool parseObject(const std::string& body, rapidjson::Document& doc, std::string& why) {
    // Iterative: a reply nested deep enough cannot exhaust the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        why = "the reply is not a JSON object";
        return false;
    }
    // A reply without "errcode", or with the value 0, passes; any other integer ends the parse
    // before a field is looked for.
    auto err = doc.FindMember("errcode");
    if (err != doc.MemberEnd() && err->value.IsInt() && err->value.GetInt() != 0) {
        why = "WeChat refused with errcode " + std::to_string(err->value.GetInt());
        return false;
    }
    return true;
}

// Copies by length, so a zero byte inside the string does not cut it short. With nonEmpty false
// the member must still be present and be a string; only its length is free. On failure out keeps
// its old value.
bool text(const rapidjson::Document& doc, const char* name, bool nonEmpty, std::string& out,
          std::string& why) {
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsString()) {
        why = std::string("the reply has no text \"") + name + "\"";
        return false;
    }
    if (nonEmpty && it->value.GetStringLength() == 0) {
        why = std::string("the reply's \"") + name + "\" is empty";
        return false;
    }
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// A room number the player holds: digits only, and not "0".
bool holdsRoom(const std::string& room) {
    // The empty test is needed because all_of is true for an empty range. "123456" passes; "-1"
    // fails on its minus sign.
    return !room.empty() && room != "0" &&
           std::all_of(room.begin(), room.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string roomNumber() {
    cPlayer* player = Singleton<cPlayer>::mSingleton;
    return player ? player->getRoomNumber() : std::string(cPlayer::kNoRoom);
}

void raise(const char* event, const hostkit::Value& value) {
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton)
        bus->TriggerEvent(event, value);
}

} // namespace

// The shared cell holds the pointer to this object; HTTP callbacks keep only a weak reference to
// the cell.
WXLogin::WXLogin() : Singleton<WXLogin>(this), self_(std::make_shared<WXLogin*>(this)) {}

// A callback that has locked the cell keeps it alive past this destructor, so the pointer inside
// is cleared as well.
WXLogin::~WXLogin() {
    *self_ = nullptr;
}

// Only starts the chain: the 1 says nothing about the outcome, which comes later as an event.
int WXLogin::login() {
    if (CCConfig* config = Singleton<CCConfig>::mSingleton)
        config->CallJavaFun("requestLoginWX");
    return 1;
}

// 0 means that there was no code to work with. 1 means only that the code was handed on; a later
// step can still raise the failure event.
int WXLogin::respUserCode(int errCode, const char* code) {
    if (errCode != 0 || code == nullptr) {
        hostkit::log("WXLogin: WeChat gave no authorisation code (error %d)", errCode);
        loginFailed();
        return 0;
    }
    LoadingLayer::createLoading(hostkit::Director::get().runningScene(), "loading", "loading.png");
    requestToken(code);
    return 1;
}

void WXLogin::requestToken(const std::string& code) {
    // Stops before anything is sent, and raises the failure event so that listeners still learn
    // that the login ended.
    if (appSecret_.empty()) {
        hostkit::log("WXLogin: no WeChat application secret is set; no token request");
        loginFailed();
        return;
    }
    get("/sns/oauth2/access_token?appid=" + encode(appId_) + "&secret=" + encode(appSecret_) +
            "&code=" + encode(code) + "&grant_type=authorization_code",
        kTokenTag);
}

void WXLogin::requestUserInfo(const std::string& accessToken, const std::string& openid) {
    get("/sns/userinfo?access_token=" + encode(accessToken) + "&openid=" + encode(openid),
        kUserInfoTag);
}

void WXLogin::refreshToken(const std::string& refreshToken) {
    get("/sns/oauth2/refresh_token?appid=" + encode(appId_) +
            "&grant_type=refresh_token&refresh_token=" + encode(refreshToken),
        kRefreshTag);
}

void WXLogin::get(const std::string& pathAndQuery, const std::string& tag) {
    hostkit::HttpRequest request;
    request.setRequestType(hostkit::HttpRequest::Type::Get);
    request.setUrl(apiHost_ + pathAndQuery);
    request.setTag(tag);
    // The reply can come after this object is gone. Capturing a plain this would leave a dangling
    // pointer; with the weak cell the late reply is dropped.
    std::weak_ptr<WXLogin*> weak = self_;
    request.setResponseCallback(
        [weak](hostkit::HttpClient* client, hostkit::HttpResponse* response) {
            std::shared_ptr<WXLogin*> self = weak.lock();
            if (self && *self)
                (*self)->onHttpRequestCompleted(client, response);
        });
    hostkit::HttpClient::getInstance()->sendImmediate(request);
}

void WXLogin::onHttpRequestCompleted(hostkit::HttpClient*, hostkit::HttpResponse* response) {
    if (response == nullptr)
        return;
    const std::string& tag = response->getHttpRequest().getTag();
    // Tested before the success check, so a refresh that fails does not raise "wxloginfailed".
    if (tag.empty() || tag == kRefreshTag)
        return;
    if (tag != kTokenTag && tag != kUserInfoTag)
        return;
    // Logs the tag, not the URL, because the query carries the application secret or the access
    // token.
    if (!response->isSucceed()) {
        hostkit::log("WXLogin: %s failed (HTTP %ld): %s", tag.c_str(), response->getResponseCode(),
                     response->getErrorBuffer().c_str());
        loginFailed();
        return;
    }
    const std::string body = getString(response->getResponseData());
    if (tag == kTokenTag)
        requestTokenResp(body);
    else
        requestUserInfoResp(body);
}

void WXLogin::requestTokenResp(const std::string& body) {
    std::string token, openid, why;
    if (!parseToken(body, token, openid, why)) {
        hostkit::log("WXLogin: token reply refused: %s", why.c_str());
        loginFailed();
        return;
    }
    requestUserInfo(token, openid);
}

void WXLogin::requestUserInfoResp(const std::string& body) {
    hostkit::ValueMap profile;
    std::string why;
    if (!parseUserInfo(body, profile, why)) {
        hostkit::log("WXLogin: user-info reply refused: %s", why.c_str());
        loginFailed();
        return;
    }
    loginSuccess(hostkit::Value(std::move(profile)));
}

void WXLogin::loginSuccess(const hostkit::Value& value) {
    raise("wxloginsuccess", hostkit::Value(value));
}

void WXLogin::loginFailed() {
    raise("wxloginfailed", hostkit::Value());
}

// Reads into locals and moves them out at the end, so the caller's strings change only when both
// fields are good. The chain stops at the first failure, which is the one why describes.
bool WXLogin::parseToken(const std::string& body, std::string& accessToken, std::string& openid,
                         std::string& why) {
    rapidjson::Document doc;
    std::string token, id;
    if (!parseObject(body, doc, why) || !text(doc, "access_token", true, token, why) ||
        !text(doc, "openid", true, id, why))
        return false;
    accessToken = std::move(token);
    openid = std::move(id);
    return true;
}

bool WXLogin::parseUserInfo(const std::string& body, hostkit::ValueMap& profile, std::string& why) {
    rapidjson::Document doc;
    std::string nickname, openid, unionid, head;
    // "nickname" and "headimgurl" may be empty but not absent; the two ids must have content.
    if (!parseObject(body, doc, why) || !text(doc, "openid", true, openid, why) ||
        !text(doc, "unionid", true, unionid, why) || !text(doc, "nickname", false, nickname, why) ||
        !text(doc, "headimgurl", false, head, why))
        return false;
    int sex = 0;
    // A missing "sex" counts as 0, but one of another type, such as the text "1", refuses the
    // whole profile.
    auto it = doc.FindMember("sex");
    if (it != doc.MemberEnd()) {
        if (!it->value.IsInt()) {
            why = "the reply's \"sex\" is not an integer";
            return false;
        }
        sex = it->value.GetInt();
    }
    // Built apart and moved in last, so a refused reply leaves the caller's map as it was.
    hostkit::ValueMap out;
    out["nickname"] = hostkit::Value(nickname);
    out["sex"] = hostkit::Value(sex);
    out["openid"] = hostkit::Value(openid);
    out["unionid"] = hostkit::Value(unionid);
    out["headimgurl"] = hostkit::Value(head);
    profile = std::move(out);
    return true;
}

// Percent-encodes every byte outside the unreserved set, so a value cannot break up the query. "/"
// is 0x2F: the high half gives "2", the low half 15 gives "F", hence "%2F". The bytes are read as
// unsigned because a negative one would index before kHex.
std::string WXLogin::encode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Replaces the first "%s" only, as plain text and not through printf, so other percent signs stay
// untouched. A format without "%s" comes back unchanged.
std::string WXLogin::fillRoom(const char* format, const std::string& room) {
    std::string out = format;
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, room);
    return out;
}

std::string WXLogin::shareLink() const {
    std::string link = sharePage_;
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    const Levels* urls = script ? script->getLevels("urlConfig") : nullptr;
    if (urls) {
        // An empty or "0" setting counts as not configured and leaves the built-in page in place.
        const std::string configured = urls->getStrValue("shareUrl");
        if (!configured.empty() && configured != "0")
            link = configured;
    }
    const std::string room = roomNumber();
    // The number is appended with "?", so the page address must not have a query of its own. Room
    // 123456 adds "?id=123456"; being digits only, it needs no encoding.
    if (holdsRoom(room))
        link += "?id=" + room;
    return link;
}

int WXLogin::shareURL(const std::string& thumbPath) {
    const std::string room = roomNumber();
    shareURL(thumbPath, fillRoom(kShareTitle, room), fillRoom(kShareText, room));
    return 1;
}

// The strings reach Java by position: link, title, text, thumbnail path.
void WXLogin::shareURL(const std::string& thumbPath, const std::string& title,
                       const std::string& text) {
    if (CCConfig* config = Singleton<CCConfig>::mSingleton)
        config->CallJavaFun("requestShareToWX", shareLink(), title, text, thumbPath);
}

int WXLogin::shareImg(const std::string& imagePath) {
    const std::string room = roomNumber();
    shareImg(imagePath, fillRoom(kShareTitle, room), fillRoom(kShareText, room));
    return 1;
}

// Uses the same Java name as the link share, but with three strings and no link.
void WXLogin::shareImg(const std::string& imagePath, const std::string& title,
                       const std::string& text) {
    if (CCConfig* config = Singleton<CCConfig>::mSingleton)
        config->CallJavaFun("requestShareToWX", title, text, imagePath);
}

// The response bytes carry a length and no terminator, so the string is built from the range. Null
// or empty data gives "", which the JSON parse then refuses.
std::string WXLogin::getString(const std::vector<char>* bytes) const {
    if (bytes == nullptr || bytes->empty())
        return "";
    return std::string(bytes->begin(), bytes->end());
}

// The Java VM finds this function by its exported name, made of package, class and method, so
// neither side can be renamed alone.
extern "C" void Java_org_hostkit_cpp_CommonNative_responseLoginWXCode(hostkit::JavaEnv* env,
                                                                      hostkit::JavaClass,
                                                                      int errCode,
                                                                      hostkit::JavaString code) {
    WXLogin* wx = Singleton<WXLogin>::mSingleton;
    if (env == nullptr || wx == nullptr)
        return;
    // A null code goes on as a null pointer, which respUserCode treats as a failure even when
    // errCode is 0.
    if (code.isNull()) {
        wx->respUserCode(errCode, nullptr);
        return;
    }
    const std::string text = env->utf8(code);
    wx->respUserCode(errCode, text.c_str());
    env->releaseString(code);
}
