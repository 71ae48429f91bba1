/*
 * Keeps the last network state and battery level that Java pushed in and hands them out on
 * request. Java's two calls overwrite the static fields, and the getters return whatever was
 * stored last.
 */
#include "Interface/GetInfoAPI.h"

#include "hostkit/base/Log.h"

std::int32_t GetInfoAPI::m_netstate = -1;
std::int32_t GetInfoAPI::m_battery = -1;

int GetInfoAPI::getNetState() {
    setNetState();
    return m_netstate;
}

int GetInfoAPI::getBattery() {
    setBattery();
    return m_battery;
}

extern "C" void Java_org_hostkit_cpp_CommonNative_setNetworkState(hostkit::JavaEnv*,
                                                                  hostkit::JavaClass, int state) {
    hostkit::log("=========Java_org_hostkit_cpp_CommonNative_setNetworkState============> state "
                 "= %d",
                 state);
    // Stored as received, without a range check, so readers get the value exactly as Java passed
    // it.
    GetInfoAPI::m_netstate = state;
}

extern "C" void Java_org_hostkit_cpp_CommonNative_setBatteryChanged(hostkit::JavaEnv*,
                                                                    hostkit::JavaClass, int level) {
    hostkit::log("=========Java_org_hostkit_cpp_CommonNative_setBatteryChanged============> "
                 "battery = %d",
                 level);
    GetInfoAPI::m_battery = level;
}
