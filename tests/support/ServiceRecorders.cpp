/*
 * Turns the services' own logs into plain strings that tests can compare. Each reader asks its
 * service at the time of the call, so a result covers what happened since the last
 * resetServices().
 */
#include "support/ServiceRecorders.h"

#include "hostkit/audio/AudioEngine.h"
#include "hostkit/java/JavaBridge.h"
#include "hostkit/sdk/GotyeAPI.h"
#include "hostkit/sdk/MtaServiceCC.h"

namespace hktest {

void resetServices() {
    hostkit::AudioEngine::get().reset();
    hostkit::JavaBridge::get().reset();
    gotyeapi::GotyeAPI::get().reset();
    hostkit::resetAnalytics();
}

std::vector<std::string> audioCalls() {
    return hostkit::AudioEngine::get().calls();
}

std::vector<std::string> playedEffects() {
    static const std::string kEffect = "playEffect ";
    std::vector<std::string> out;
    for (const std::string& line : hostkit::AudioEngine::get().calls()) {
        // rfind from position 0 is a prefix test. The path runs to the next space: in "playEffect
        // a.mp3 0" it starts at 11 and the space is at 16, giving 5 characters. With no space, the
        // huge count makes substr take the rest.
        if (line.rfind(kEffect, 0) == 0)
            out.push_back(
                line.substr(kEffect.size(), line.find(' ', kEffect.size()) - kEffect.size()));
    }
    return out;
}

std::vector<std::string> javaCalls() {
    std::vector<std::string> out;
    for (const auto& c : hostkit::JavaBridge::get().calls()) {
        out.push_back(c.describe());
    }
    return out;
}

std::vector<std::string> javaMisses() {
    return hostkit::JavaBridge::get().misses();
}

std::vector<std::string> voiceCalls() {
    return gotyeapi::GotyeAPI::get().calls();
}

std::vector<std::string> voiceDeliveries() {
    return gotyeapi::GotyeAPI::get().deliveries();
}

std::vector<std::string> analyticsCalls() {
    std::vector<std::string> out;
    // Qualified because the bare name would find this function itself.
    for (const auto& c : hostkit::analyticsCalls()) {
        out.push_back(c.describe());
    }
    return out;
}

} // namespace hktest
