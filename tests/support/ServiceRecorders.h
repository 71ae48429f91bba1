#pragma once
// Readers for what the game asked of the audio engine, the Java side, the voice SDK and the
// analytics bridge, as lines tests can compare, and a scope that starts and ends a test with all
// four services empty.

#include <string>
#include <vector>

namespace hktest {

// Audio engine, Java bridge, voice SDK and analytics back to their start-up state.
void resetServices();

// Resets the services on construction and again on destruction, so no test sees another's calls.
class ServiceScope {
public:
    ServiceScope() { resetServices(); }
    ~ServiceScope() { resetServices(); }
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;
};

// Line formats are those documented in the headers of each service.
std::vector<std::string> audioCalls();      // AudioEngine::calls
std::vector<std::string> playedEffects();   // the path of each "playEffect" call, in order
std::vector<std::string> javaCalls();       // JavaCall::describe of each call
std::vector<std::string> javaMisses();      // lookups that found no method
std::vector<std::string> voiceCalls();      // GotyeAPI::calls
std::vector<std::string> voiceDeliveries(); // GotyeAPI::deliveries
std::vector<std::string> analyticsCalls();  // AnalyticsCall::describe of each call

} // namespace hktest
