/*
 * Takes one purchase from order to result. doPay posts the account and the goods to the pay
 * server, the completion checks the JSON reply and passes the order's four fields to Java, and
 * Java's result code comes back through the exported function at the end. The loading overlay
 * spans these steps: doPay puts it up, and payFailed or respUserCode takes it down. A failure
 * before Java is called ends in payFailed, because no result from Java will follow.
 */
#include "Interface/PayIAP.h"

#include "Basic/Levels.h"
#include "CConfig/CCConfig.h"
#include "CommonUIFile/LoadingLayer.h"
#include "DBConfig/DBConfig.h"
#include "hostkit/base/Log.h"
#include "hostkit/net/HttpClient.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"

#include <rapidjson/document.h>

namespace {

// Each of these has to be in the reply as text, also when "retcode" reports a refusal.
const char* const kReplyFields[] = {"retcode", "prepayid", "noncestr", "timestamp", "sign"};
// What Java's "requestPay" takes, in its order.
const char* const kOrderFields[] = {"prepayid", "noncestr", "timestamp", "sign"};

// A form value: the ids are sent percent-encoded, so a "&" or "=" in one cannot add a field.
std::string formValue(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte is taken unsigned so that the shift below gives an index from 0 to 15 even for
    // bytes of 0x80 and above. "a&b" becomes "a%26b": '&' is 0x26, whose high half picks '2' and
    // whose low half picks '6'.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

} // namespace

PayIAP::PayIAP() : Singleton<PayIAP>(this) {}

PayIAP::~PayIAP() = default;

std::string PayIAP::payUrl() const {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* config = db ? db->getHttpUpAutoSpript("config") : nullptr;
    Levels* group = config ? config->getLevels("payUrl") : nullptr;
    if (group != nullptr) {
        const std::string url = group->getStrValue("wxUrl");
        // An empty value and "0" both count as no address, and the default is used.
        if (!url.empty() && url != "0")
            return url;
    }
    return defaultPayUrl_;
}

int PayIAP::doPay(const std::string& traceid, const std::string& goods) {
    if (hostkit::Scene* running = hostkit::Director::get().runningScene())
        LoadingLayer::createLoading(running, "loading", "loading.png");
    const std::string body = "traceid=" + formValue(traceid) + "&goods=" + formValue(goods);
    hostkit::HttpRequest request;
    request.setRequestType(hostkit::HttpRequest::Type::Post);
    request.setUrl(payUrl());
    request.setRequestData(body.data(), body.size());
    // The callback holds a weak reference, since a strong copy would keep alive_ from expiring and
    // the test below would pass for a destroyed object.
    std::weak_ptr<int> alive = alive_;
    request.setResponseCallback(
        [this, alive](hostkit::HttpClient* client, hostkit::HttpResponse* response) {
            if (!alive.expired())
                onHttpRequestCompleted(client, response);
        });
    hostkit::HttpClient::getInstance()->sendImmediate(request);
    return 1;
}

void PayIAP::onHttpRequestCompleted(hostkit::HttpClient*, hostkit::HttpResponse* response) {
    if (response == nullptr || !response->isSucceed()) {
        hostkit::log("pay: the pay request failed (HTTP %ld)",
                     response ? response->getResponseCode() : 0L);
        payFailed("no order was prepared");
        return;
    }
    if (!requestUserInfoResp(getString(response->getResponseData()))) {
        payFailed("the pay reply was not understood");
        return;
    }
    // Reading with [] adds no entry here: a reply that parsed has filled all five keys.
    if (payData_["retcode"] != "ok") {
        hostkit::log("pay: the pay server answered \"%s\"", payData_["retcode"].c_str());
        payFailed("the order was not prepared");
        return;
    }
    for (const char* field : kOrderFields) {
        if (payData_[field].empty()) {
            hostkit::log("pay: the prepared order has an empty \"%s\"", field);
            payFailed("the order is incomplete");
            return;
        }
    }
    // The overlay stays up on this path; respUserCode removes it once Java reports the result.
    Singleton<CCConfig>::mSingleton->CallJavaFun("requestPay", payData_["prepayid"],
                                                 payData_["noncestr"], payData_["timestamp"],
                                                 payData_["sign"]);
}

bool PayIAP::requestUserInfoResp(const std::string& body) {
    rapidjson::Document doc;
    // Iterative: a reply nested deep enough cannot exhaust the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        hostkit::log("pay: the pay reply is not a JSON object");
        return false;
    }
    // Collected apart from payData_, so that a reply failing at its third field, say, leaves the
    // previous reply's fields whole.
    std::map<std::string, std::string> fields;
    for (const char* field : kReplyFields) {
        auto it = doc.FindMember(field);
        // A number is refused too: "timestamp": 1700 fails where "timestamp": "1700" passes.
        if (it == doc.MemberEnd() || !it->value.IsString()) {
            hostkit::log("pay: the pay reply has no text \"%s\"", field);
            return false;
        }
        fields[field] = std::string(it->value.GetString(), it->value.GetStringLength());
    }
    payData_ = std::move(fields);
    return true;
}

std::string PayIAP::getString(const std::vector<char>* bytes) {
    if (bytes == nullptr || bytes->empty())
        return "";
    // The bytes are copied by range because the response data need not end in a NUL.
    return std::string(bytes->begin(), bytes->end());
}

void PayIAP::payFailed(const char* why) {
    hostkit::log("pay: %s; no payment", why);
    if (hostkit::Scene* running = hostkit::Director::get().runningScene())
        LoadingLayer::removeLoading(running);
}

int PayIAP::respUserCode(int code) {
    if (code == 0)
        Singleton<CCConfig>::mSingleton->doPayCallBack();
    if (hostkit::Scene* running = hostkit::Director::get().runningScene())
        LoadingLayer::removeLoading(running);
    return 0;
}

extern "C" void Java_org_hostkit_cpp_CommonNative_responsePayWXCode(hostkit::JavaEnv*,
                                                                    hostkit::JavaClass, int code) {
    if (PayIAP* pay = Singleton<PayIAP>::mSingleton)
        pay->respUserCode(code);
}
