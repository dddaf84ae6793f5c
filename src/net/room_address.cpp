// A room's request target and URL.
#include "net/room_address.h"

namespace net {

std::string room_target(std::string_view code) {
    return code.empty() ? std::string("/room") : "/room?code=" + std::string(code);
}

std::string room_url(const std::string& host, uint16_t port, bool tls, std::string_view code) {
    const bool v6 = host.find(':') != std::string::npos;
    // Appended piece by piece: GCC 12 at -O2 and above warns falsely (-Wrestrict) of
    // "[" + host + "]".
    std::string url = tls ? "wss://" : "ws://";
    if (v6) url += '[';
    url += host;
    if (v6) url += ']';
    url += ':';
    url += std::to_string(port);
    url += room_target(code);
    return url;
}

} // namespace net
