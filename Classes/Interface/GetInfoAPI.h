#pragma once
// The device state Java reports: the network state (0: no network) and the battery level. Both
// stay -1 until Java's first report, which the login button counts as a network being present.
// Main thread: Java's reports arrive there.

#include "hostkit/java/JavaBridge.h"

#include <cstdint>

class GetInfoAPI {
public:
    static std::int32_t m_netstate;
    static std::int32_t m_battery;

    static int getNetState();
    static int getBattery();
    // Nothing to do: the values come from Java's reports.
    static void setNetState() {}
    static void setBattery() {}
};

// Java's device reports.
extern "C" void Java_org_hostkit_cpp_CommonNative_setNetworkState(hostkit::JavaEnv* env,
                                                                  hostkit::JavaClass cls,
                                                                  int state);
extern "C" void Java_org_hostkit_cpp_CommonNative_setBatteryChanged(hostkit::JavaEnv* env,
                                                                    hostkit::JavaClass cls,
                                                                    int level);
