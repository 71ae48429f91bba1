#pragma once
// Lists the dotted addresses of the device's active IPv4 interfaces, each interface once (its
// alias entries "name:N" are not counted again), in the order the system reports them. Main
// thread (called after a successful connect).

#include <net/if.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class getIpMac {
public:
    getIpMac();
    ~getIpMac();
    getIpMac(const getIpMac&) = delete;
    getIpMac& operator=(const getIpMac&) = delete;

    // Appends the addresses to list. False when the system cannot be asked.
    bool GetIPAddresses(std::vector<std::string>& list);
    void FreeAddresses();

    // The walk over interface entries: isUp is asked for each interface kept (by its full entry
    // name); exposed so alias handling can be checked on a made-up entry list.
    static void collect(const ifreq* entries, int count,
                        const std::function<bool(const ifreq& entry)>& isUp,
                        std::vector<std::string>& list);

private:
    static constexpr int kTableSize = 18;
    std::array<std::unique_ptr<char[]>, kTableSize> names_;
    std::array<std::unique_ptr<char[]>, kTableSize> addresses_;
    std::array<std::unique_ptr<char[]>, kTableSize> hardware_;
};
