// The native build connects over Boost.Beast's WebSocket, the page's over the browser's.
#include "rooms/connect.h"

#include <string_view>

#include "net/room_address.h"

#ifdef __EMSCRIPTEN__
#include "net/web_transport.h"
#else
#include "net/beast_transport.h"
#endif

namespace rooms {

// The outputs hold good only on true: tls is written before anything is checked, and host is
// already filled in when the port turns out bad.
bool split_server(const std::string& given, std::string& host, uint16_t& port, bool& tls) {
    constexpr std::string_view secure = "wss://";
    tls = given.compare(0, secure.size(), secure) == 0;
    const std::string server = tls ? given.substr(secure.size()) : given;
    // The last colon parts host from port, so an IPv6 host may hold colons of its own: [::1]:7000
    // gives host ::1, once the brackets are taken off below, and port 7000.
    const std::size_t colon = server.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = server.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string p = server.substr(colon + 1);
    // One to five digits and nothing else, so stoul has no sign, space or overflow to meet; 70000
    // gets past here and fails the range check.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long n = std::stoul(p);
    if (n < 1 || n > 65535) return false;
    port = static_cast<uint16_t>(n);
    return true;
}

#ifdef __EMSCRIPTEN__

Connect room_connector(const std::string& host, uint16_t port, bool tls) {
    // Host, port and tls are captured by value, so the connector may outlive the arguments it was
    // made from.
    return [host, port, tls](const std::string& code, net::Wake wake) {
        return net::open_web_socket(net::room_url(host, port, tls, code), std::move(wake));
    };
}

#else

Connect room_connector(const std::string& host, uint16_t port, bool tls) {
    return [host, port, tls](const std::string& code, net::Wake wake) {
        return net::connect_room_server(host, port, tls, std::move(wake), net::room_target(code));
    };
}

#endif

} // namespace rooms
