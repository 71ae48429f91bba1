// The JSON replies on any input: the WeChat open API's, as the token and the user-info step read
// them, and the pay server's. Oracle: no crash, UB or leak; a refused reply leaves the outputs
// (and the stored pay fields) untouched and says why; an accepted one holds exactly the members
// the reply had, and the same members written back as a JSON object are accepted again with the
// same result. The user-info step is also run whole (it raises its event on the bus, which
// nothing listens to here).

#include "FuzzCheck.h"

#include "Interface/PayIAP.h"
#include "Interface/WXLogin.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

void addText(rapidjson::Writer<rapidjson::StringBuffer>& w, const char* key,
             const std::string& value) {
    w.Key(key);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void token(const std::string& body) {
    std::string accessToken = "untouched", openid = "untouched", why;
    if (!WXLogin::parseToken(body, accessToken, openid, why)) {
        FUZZ_CHECK(accessToken == "untouched" && openid == "untouched");
        FUZZ_CHECK(!why.empty());
        return;
    }
    FUZZ_CHECK(!accessToken.empty() && !openid.empty());
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    addText(w, "access_token", accessToken);
    addText(w, "openid", openid);
    w.EndObject();
    std::string again1, again2;
    FUZZ_CHECK(
        WXLogin::parseToken(std::string(out.GetString(), out.GetSize()), again1, again2, why));
    FUZZ_CHECK(again1 == accessToken && again2 == openid);
}

void userInfo(const std::string& body) {
    hostkit::ValueMap profile;
    profile["sentinel"] = hostkit::Value(1);
    std::string why;
    if (!WXLogin::parseUserInfo(body, profile, why)) {
        FUZZ_CHECK(profile.size() == 1 && profile.count("sentinel") == 1);
        FUZZ_CHECK(!why.empty());
        return;
    }
    FUZZ_CHECK(profile.size() == 5 && profile.count("sentinel") == 0);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    for (const char* key : {"nickname", "openid", "unionid", "headimgurl"})
        addText(w, key, profile.at(key).asString());
    w.Key("sex");
    w.Int(profile.at("sex").asInt());
    w.EndObject();
    hostkit::ValueMap again;
    FUZZ_CHECK(WXLogin::parseUserInfo(std::string(out.GetString(), out.GetSize()), again, why));
    for (const char* key : {"nickname", "openid", "unionid", "headimgurl"})
        FUZZ_CHECK(again.at(key).asString() == profile.at(key).asString());
    FUZZ_CHECK(again.at("sex").asInt() == profile.at("sex").asInt());
}

void payReply(const std::string& body) {
    static PayIAP pay;
    const std::map<std::string, std::string> before = pay.getPayData();
    if (!pay.requestUserInfoResp(body)) {
        FUZZ_CHECK(pay.getPayData() == before);
        return;
    }
    const std::map<std::string, std::string> fields = pay.getPayData();
    FUZZ_CHECK(fields.size() == 5);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    for (const auto& [key, value] : fields)
        addText(w, key.c_str(), value);
    w.EndObject();
    FUZZ_CHECK(pay.requestUserInfoResp(std::string(out.GetString(), out.GetSize())));
    FUZZ_CHECK(pay.getPayData() == fields);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WXLogin wx;
    const std::string body(reinterpret_cast<const char*>(data), size);
    token(body);
    userInfo(body);
    payReply(body);
    wx.requestUserInfoResp(body);
    return 0;
}
