/*
 * Keeps an in-memory log of analytics calls. The Tencent::MtaServiceCC entry points pass their
 * text through record, which refuses null or empty text and otherwise appends an entry to one
 * process-wide state; the channel and the key are also stored apart as the last accepted values.
 * The hostkit functions hand that state out as copies or clear it. One mutex guards all of it and
 * is held only for each single access.
 */
#include "hostkit/sdk/MtaServiceCC.h"

#include "hostkit/base/Log.h"

#include <mutex>

namespace {

struct AnalyticsState {
    std::mutex mutex;
    std::vector<hostkit::AnalyticsCall> calls;
    std::string channel;
    std::string appKey;
};

// Built on first use, so calls made during static initialisation of other files find it ready.
AnalyticsState& state() {
    static AnalyticsState s;
    return s;
}

// Records one call; false (logged) for a missing text argument.
bool record(const char* call, const char* text, const Tencent::MtaServiceCC::KeyValues* values) {
    if (text == nullptr || *text == '\0') {
        hostkit::log("analytics: %s refused an empty argument", call);
        return false;
    }
    // The entry is built before the lock is taken, so copying the strings and the map does not
    // hold up other threads.
    hostkit::AnalyticsCall c;
    c.call = call;
    c.text = text;
    if (values != nullptr) {
        c.values = *values;
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.push_back(std::move(c));
    return true;
}

} // namespace

namespace Tencent {

void MtaServiceCC::setInstallChannel(const char* channel) {
    if (record("setInstallChannel", channel, nullptr)) {
        // record has released the mutex by now; calling it with the lock held would deadlock, as
        // std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(state().mutex);
        state().channel = channel;
    }
}

void MtaServiceCC::startStatServiceWithAppKey(const char* appKey) {
    if (record("startStatServiceWithAppKey", appKey, nullptr)) {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().appKey = appKey;
    }
}

void MtaServiceCC::trackCustomKVEvent(const char* eventId, const KeyValues& values) {
    record("trackCustomKVEvent", eventId, &values);
}

void MtaServiceCC::trackCustomBeginKVEvent(const char* eventId, const KeyValues& values) {
    record("trackCustomBeginKVEvent", eventId, &values);
}

void MtaServiceCC::trackCustomEndKVEvent(const char* eventId, const KeyValues& values) {
    record("trackCustomEndKVEvent", eventId, &values);
}

void MtaServiceCC::trackBeginPage(const char* page) {
    record("trackBeginPage", page, nullptr);
}

void MtaServiceCC::trackEndPage(const char* page) {
    record("trackEndPage", page, nullptr);
}

} // namespace Tencent

namespace hostkit {

std::string AnalyticsCall::describe() const {
    std::string out = call + " " + text;
    // The call name decides, not the map: an event without pairs still ends in " {}". Pairs come
    // out in key order, such as " {a=1, b=2}".
    if (call.find("KVEvent") != std::string::npos) {
        out += " {";
        bool first = true;
        for (const auto& kv : values) {
            out += (first ? "" : ", ") + kv.first + "=" + kv.second;
            first = false;
        }
        out += "}";
    }
    return out;
}

std::vector<AnalyticsCall> analyticsCalls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

std::string analyticsInstallChannel() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().channel;
}

std::string analyticsAppKey() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().appKey;
}

void resetAnalytics() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
    state().channel.clear();
    state().appKey.clear();
}

} // namespace hostkit
