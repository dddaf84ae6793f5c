// A room's address: the request target a load balancer routes by, and the page's URL.
#include <gtest/gtest.h>

#include "net/room_address.h"

namespace {

// Runs each host, port, TLS flag and room code through room_target and room_url and compares both
// strings exactly; the URL ends in that same target.
TEST(NetRoomAddress, TargetAndUrl) {
    struct Case {
        const char* host;
        uint16_t port;
        bool tls;
        // An empty code leaves out the whole query, giving plain /room.
        const char* code;
        const char* target;
        const char* url;
    };
    const Case cases[] = {
        {"example.org", 7353, false, "", "/room", "ws://example.org:7353/room"},
        {"127.0.0.2", 80, true, "ACDEFH", "/room?code=ACDEFH", "wss://127.0.0.2:80/room?code=ACDEFH"},
        {"::1", 7353, false, "ACDEFH", "/room?code=ACDEFH", "ws://[::1]:7353/room?code=ACDEFH"},
        {"fe80::1%eth0", 1, true, "", "/room", "wss://[fe80::1%eth0]:1/room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.code);
        EXPECT_EQ(net::room_target(c.code), c.target);
        // A host with colons is bracketed, so ::1 on 7353 becomes [::1]:7353.
        EXPECT_EQ(net::room_url(c.host, c.port, c.tls, c.code), c.url);
    }
}

} // namespace
