#pragma once
// The analytics bridge. There is no analytics service here: every call is recorded in order so
// tests can read what the game reported. Safe from any thread.

#include <map>
#include <string>
#include <vector>

namespace Tencent {

class MtaServiceCC {
public:
    using KeyValues = std::map<std::string, std::string>;

    // Each refuses (logged, not recorded) a null or empty text argument.
    static void setInstallChannel(const char* channel);
    static void startStatServiceWithAppKey(const char* appKey);
    static void trackCustomKVEvent(const char* eventId, const KeyValues& values);
    static void trackCustomBeginKVEvent(const char* eventId, const KeyValues& values);
    static void trackCustomEndKVEvent(const char* eventId, const KeyValues& values);
    static void trackBeginPage(const char* page);
    static void trackEndPage(const char* page);
};

} // namespace Tencent

namespace hostkit {

// One recorded analytics call: the call's name ("setInstallChannel", "trackCustomKVEvent", ...),
// its text argument (channel, key, event id or page) and, for events, the key-value pairs.
struct AnalyticsCall {
    std::string call;
    std::string text;
    std::map<std::string, std::string> values;
    // "trackCustomKVEvent Rebuy_EVENT {roomNum=123456}"; calls without values have no braces.
    std::string describe() const;
};

std::vector<AnalyticsCall> analyticsCalls();
std::string analyticsInstallChannel(); // the last channel set, "" before
std::string analyticsAppKey();         // the key the service was started with, "" before
void resetAnalytics();                 // no calls, no channel, not started

} // namespace hostkit
