#pragma once
// The analytics wrapper over the Tencent MTA bridge: started once at launch with the install
// channel and the application key, then custom key-value events. Main thread.

#include "CConfig/Singleton.h"

#include <map>
#include <string>

class Analytics : public Singleton<Analytics> {
public:
    using KeyValues = std::map<std::string, std::string>;

    static constexpr const char* kInstallChannel = "KT-Android";
    // The application key the service is started with; a setting supplied with the application.
    static constexpr const char* kDefaultAppKey = "A7K2THIRTEEN13";

    Analytics();

    // Sets the install channel, then starts the service with the application key; 1.
    int init();
    // Reports a copy of the pairs as a custom key-value event; 1.
    int analyticsCount(const std::string& eventId, const KeyValues& values);
    int analyticsTimeStart(const std::string& eventId, const KeyValues& values);
    int analyticsTimeEnd(const std::string& eventId, const KeyValues& values);
    int analyticsPageBegin(const std::string& page);
    int analyticsPageEnd(const std::string& page);
    // Copies every pair of `from` into `to`.
    void convMap(const KeyValues& from, KeyValues& to);

    void setAppKey(const std::string& key) { appKey_ = key; }
    const std::string& getAppKey() const { return appKey_; }

private:
    std::string appKey_ = kDefaultAppKey;
};
