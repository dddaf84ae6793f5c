// This machine's IPv4 addresses, from its network interfaces.
#include "net/host_addresses.h"

#ifndef __EMSCRIPTEN__
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

namespace net {

// Turns the system's linked list of interfaces into dotted text, falling back to the loopback
// address when the list cannot be had or nothing in it qualifies.
std::vector<std::string> reachable_addresses() {
    std::vector<std::string> out;
#ifndef __EMSCRIPTEN__
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* a = list; a; a = a->ifa_next) {
            // An interface without an address has a null ifa_addr, so the pointer is tested before
            // the family is read.
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
            if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
            char buf[INET_ADDRSTRLEN];
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) out.emplace_back(buf);
        }
        freeifaddrs(list);
    }
    if (out.empty()) out.emplace_back("127.0.0.1");
#endif
    return out;
}

} // namespace net
