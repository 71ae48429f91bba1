#pragma once
// WeChat payment of an in-game product: the pay server prepares the order, Java runs WeChat's
// payment with it, and Java's result starts the payment confirmation. Main thread: the request's
// completion and Java's result arrive there.

#include "CConfig/Singleton.h"
#include "hostkit/java/JavaBridge.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hostkit {
class HttpClient;
class HttpResponse;
} // namespace hostkit

class PayIAP : public Singleton<PayIAP> {
public:
    // Where orders are prepared when the update configuration names no "payUrl" / "wxUrl"; a
    // setting supplied with the application.
    static constexpr const char* kDefaultPayUrl = "http://127.0.0.1:8080/wxpayRequst";

    PayIAP();
    ~PayIAP();

    // Shows the loading overlay and asks the pay server to prepare the order of `goods` for the
    // account `traceid`; 1.
    int doPay(const std::string& traceid, const std::string& goods);
    // The pay request's completion: a prepared order ("retcode" "ok" with its four fields) goes
    // to Java's "requestPay"; anything else removes the loading overlay and pays nothing.
    void onHttpRequestCompleted(hostkit::HttpClient* client, hostkit::HttpResponse* response);
    // Parses a pay reply. True when it is a JSON object with the five text members; only then
    // are they stored (in place of the last reply's).
    bool requestUserInfoResp(const std::string& body);
    std::string getString(const std::vector<char>* bytes);
    // Java's result of WeChat's payment: 0 starts the payment confirmation; then the loading
    // overlay goes, whatever the result; 0.
    int respUserCode(int code);

    // The fields of the last reply that parsed.
    const std::map<std::string, std::string>& getPayData() const { return payData_; }
    void setDefaultPayUrl(const std::string& url) { defaultPayUrl_ = url; }
    const std::string& getDefaultPayUrl() const { return defaultPayUrl_; }

private:
    std::string payUrl() const;
    void payFailed(const char* why);

    std::map<std::string, std::string> payData_;
    std::string defaultPayUrl_ = kDefaultPayUrl;
    // Completions hold it weakly: one that comes after this object is gone is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Java's result of WeChat's payment (main thread).
extern "C" void Java_org_hostkit_cpp_CommonNative_responsePayWXCode(hostkit::JavaEnv* env,
                                                                    hostkit::JavaClass cls,
                                                                    int code);
