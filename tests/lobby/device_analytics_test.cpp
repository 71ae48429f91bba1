// Device state as Java reports it, and the analytics wrapper over the analytics recorder.

#include "Interface/Analytics.h"
#include "Interface/GetInfoAPI.h"
#include "hostkit/base/Log.h"
#include "hostkit/java/JavaBridge.h"
#include "support/ServiceRecorders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// The first two checks read static values shared by the whole process, so they hold only if no
// earlier test in the same run has left another value there.
TEST(GetInfoAPI, BothValuesAreMinusOneUntilJavaReportsThenEachReportIsKept) {
    // The values of the program's load, before any report.
    EXPECT_EQ(GetInfoAPI::getNetState(), -1);
    EXPECT_EQ(GetInfoAPI::getBattery(), -1);

    // The log is compared as a whole at the end, so lines from before must go first.
    hostkit::clearLog();
    hostkit::JavaBridge& env = hostkit::JavaBridge::get();
    // Ends with -1, so a report can also put the state back to its starting value.
    const int reports[] = {2, 0, 3, -1};
    for (int state : reports) {
        Java_org_hostkit_cpp_CommonNative_setNetworkState(&env, nullptr, state);
        EXPECT_EQ(GetInfoAPI::getNetState(), state);
    }
    EXPECT_EQ(GetInfoAPI::getBattery(), -1) << "a network report leaves the battery";
    Java_org_hostkit_cpp_CommonNative_setBatteryChanged(&env, nullptr, 57);
    // The second report replaces 57 with 0. Zero is a real battery value and must not be taken for
    // the -1 that means no report yet.
    Java_org_hostkit_cpp_CommonNative_setBatteryChanged(&env, nullptr, 0);
    EXPECT_EQ(GetInfoAPI::getBattery(), 0);
    EXPECT_EQ(GetInfoAPI::getNetState(), -1);
    // Four network reports and two battery reports give six lines, one for each call and in call
    // order.
    EXPECT_THAT(
        hostkit::logLines(),
        ElementsAre(
            "=========Java_org_hostkit_cpp_CommonNative_setNetworkState============> state = 2",
            "=========Java_org_hostkit_cpp_CommonNative_setNetworkState============> state = 0",
            "=========Java_org_hostkit_cpp_CommonNative_setNetworkState============> state = 3",
            "=========Java_org_hostkit_cpp_CommonNative_setNetworkState============> state = -1",
            "=========Java_org_hostkit_cpp_CommonNative_setBatteryChanged============> battery = "
            "57",
            "=========Java_org_hostkit_cpp_CommonNative_setBatteryChanged============> battery = "
            "0"));
}

TEST(Analytics, InitSetsTheChannelThenStartsWithTheKey) {
    hktest::ServiceScope services;
    Analytics* analytics = Singleton<Analytics>::mSingleton;
    // Fatal, because the next line calls through this pointer.
    ASSERT_NE(analytics, nullptr) << "theAnalytics is built at load";
    EXPECT_EQ(analytics->init(), 1);
    // ElementsAre also checks the order: the channel has to be set before the start call with the
    // key.
    EXPECT_THAT(hktest::analyticsCalls(), ElementsAre("setInstallChannel KT-Android",
                                                      std::string("startStatServiceWithAppKey ") +
                                                          Analytics::kDefaultAppKey));
}

TEST(Analytics, EventsReportACopyOfTheirPairs) {
    hktest::ServiceScope services;
    Analytics& analytics = *Singleton<Analytics>::mSingleton;
    Analytics::KeyValues values{{"roomNum", "123456"}};
    EXPECT_EQ(analytics.analyticsCount("Rebuy_EVENT", values), 1);
    // Changes the caller's map after the report; the recorded call must still show 123456.
    values["roomNum"] = "changed after the report";
    EXPECT_EQ(analytics.analyticsTimeStart("Deal", {{"round", "1"}, {"seat", "2"}}), 1);
    // An empty set of pairs is still reported, as {}.
    EXPECT_EQ(analytics.analyticsTimeEnd("Deal", {}), 1);
    EXPECT_EQ(analytics.analyticsPageBegin("Hall"), 1);
    EXPECT_EQ(analytics.analyticsPageEnd("Hall"), 1);
    EXPECT_THAT(hktest::analyticsCalls(),
                ElementsAre("trackCustomKVEvent Rebuy_EVENT {roomNum=123456}",
                            "trackCustomBeginKVEvent Deal {round=1, seat=2}",
                            "trackCustomEndKVEvent Deal {}", "trackBeginPage Hall",
                            "trackEndPage Hall"));

    // convMap merges into the target: "roomNum" goes from "old" to "9", "a" is added, and "kept",
    // which the source does not have, stays.
    Analytics::KeyValues to{{"kept", "1"}, {"roomNum", "old"}};
    analytics.convMap({{"roomNum", "9"}, {"a", "b"}}, to);
    EXPECT_EQ(to, (Analytics::KeyValues{{"a", "b"}, {"kept", "1"}, {"roomNum", "9"}}));
}

} // namespace
