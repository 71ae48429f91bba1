/*
 * Passes events, page visits and the launch setup on to the analytics bridge. Event pairs are
 * copied into a local map first, so the bridge gets that copy and not the caller's map.
 */
#include "Interface/Analytics.h"

#include "hostkit/sdk/MtaServiceCC.h"

Analytics::Analytics() : Singleton<Analytics>(this) {}

int Analytics::init() {
    // The channel is set before the service starts, so that it is in place from the start.
    Tencent::MtaServiceCC::setInstallChannel(kInstallChannel);
    Tencent::MtaServiceCC::startStatServiceWithAppKey(appKey_.c_str());
    return 1;
}

int Analytics::analyticsCount(const std::string& eventId, const KeyValues& values) {
    KeyValues copy;
    convMap(values, copy);
    Tencent::MtaServiceCC::trackCustomKVEvent(eventId.c_str(), copy);
    return 1;
}

int Analytics::analyticsTimeStart(const std::string& eventId, const KeyValues& values) {
    KeyValues copy;
    convMap(values, copy);
    Tencent::MtaServiceCC::trackCustomBeginKVEvent(eventId.c_str(), copy);
    return 1;
}

int Analytics::analyticsTimeEnd(const std::string& eventId, const KeyValues& values) {
    KeyValues copy;
    convMap(values, copy);
    Tencent::MtaServiceCC::trackCustomEndKVEvent(eventId.c_str(), copy);
    return 1;
}

int Analytics::analyticsPageBegin(const std::string& page) {
    Tencent::MtaServiceCC::trackBeginPage(page.c_str());
    return 1;
}

int Analytics::analyticsPageEnd(const std::string& page) {
    Tencent::MtaServiceCC::trackEndPage(page.c_str());
    return 1;
}

void Analytics::convMap(const KeyValues& from, KeyValues& to) {
    // A key already in the target gets the new value; its other keys stay.
    for (const auto& pair : from)
        to[pair.first] = pair.second;
}
