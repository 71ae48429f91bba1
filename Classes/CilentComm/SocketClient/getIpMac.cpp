/*
 * Asks the kernel for its interface table through a short-lived datagram socket and turns the IPv4
 * entries that are up into dotted text. GetIPAddresses fetches the table and lends the socket to a
 * callback that queries the flags of an interface; collect filters and formats. The socket
 * therefore has to stay open until collect returns.
 */
#include "CilentComm/SocketClient/getIpMac.h"

#include "hostkit/base/Log.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kConfigBufferSize = 4000;
}

getIpMac::getIpMac() = default;

getIpMac::~getIpMac() {
    FreeAddresses();
}

void getIpMac::FreeAddresses() {
    for (auto* table : {&names_, &addresses_, &hardware_}) {
        for (auto& text : *table)
            text.reset();
    }
}

void getIpMac::collect(const ifreq* entries, int count,
                       const std::function<bool(const ifreq& entry)>& isUp,
                       std::vector<std::string>& list) {
    char previous[IFNAMSIZ] = {};
    for (int i = 0; i < count; ++i) {
        const ifreq& entry = entries[i];
        if (entry.ifr_addr.sa_family != AF_INET)
            continue;
        char name[IFNAMSIZ] = {};
        std::memcpy(name, entry.ifr_name, IFNAMSIZ);
        // A name may fill its whole field without a terminator, and strchr needs one.
        name[IFNAMSIZ - 1] = '\0';
        // With entries eth0, eth0:1 and wlan0, the second is cut to eth0, equals the previous name
        // and is skipped.
        if (char* colon = std::strchr(name, ':'))
            *colon = '\0';
        if (std::strncmp(name, previous, IFNAMSIZ) == 0)
            continue;
        // Remembered before the state check, so an alias following an interface that is down is
        // skipped as well.
        std::memcpy(previous, name, IFNAMSIZ);
        if (!isUp(entry))
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(&entry.ifr_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr)
            list.emplace_back(text);
    }
}

bool getIpMac::GetIPAddresses(std::vector<std::string>& list) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("socket failed");
        return false;
    }
    // Entries are walked by the platform's own entry size, never by a fixed width.
    alignas(ifreq) char buffer[kConfigBufferSize];
    ifconf config{};
    config.ifc_len = sizeof(buffer);
    config.ifc_buf = buffer;
    if (::ioctl(fd, SIOCGIFCONF, &config) != 0) {
        ::close(fd);
        hostkit::log("ioctl error");
        return false;
    }
    // The kernel has replaced ifc_len with the bytes it filled: 80 bytes at 40 per entry make 2
    // entries.
    const int count = config.ifc_len / static_cast<int>(sizeof(ifreq));
    collect(
        reinterpret_cast<const ifreq*>(buffer), count,
        [fd](const ifreq& entry) {
            // A fresh request, because flags and address share a union in ifreq and the answer
            // would overwrite the address.
            ifreq flags{};
            std::memcpy(flags.ifr_name, entry.ifr_name, IFNAMSIZ);
            if (::ioctl(fd, SIOCGIFFLAGS, &flags) != 0)
                return false;
            return (flags.ifr_flags & IFF_UP) != 0;
        },
        list);
    ::close(fd);
    return true;
}
