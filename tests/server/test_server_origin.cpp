// Which pages may open a room's WebSocket: the Origin a browser sends against the Host the
// request went to and the operator's list, over the ways the two are written (default ports,
// case, IPv6, TLS) and the texts that are no origin at all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/origin.h"

namespace {

TEST(ServerOrigin, APageIsLetInOnlyFromTheServersOwnOriginOrAnAllowedOne) {
    const std::vector<server::Origin> allowed = {*server::parse_origin("https://play.example.org"),
                                                 *server::parse_origin("http://127.0.0.5:8080/")};
    struct Case {
        std::optional<std::string> origin;
        std::string host;
        bool tls;
        bool allowed;
    };
    const Case cases[] = {
        {std::nullopt, "anything", false, true}, // no browser: a native client
        {"http://127.0.0.1:7353", "127.0.0.1:7353", false, true},
        {"HTTP://LocalHost:7353", "localhost:7353", false, true},
        {"http://example.org", "example.org:80", false, true},
        {"https://example.org:443", "example.org", true, true},
        {"http://[::1]:7353", "[::1]:7353", false, true},
        {"https://play.example.org", "rooms.internal:7353", false, true},
        {"https://PLAY.example.org:443", "rooms.internal:7353", false, true},
        {"http://127.0.0.5:8080", "127.0.0.5:7353", false, true},
        // Another page, or the right one by another scheme or port.
        {"http://evil.example", "127.0.0.1:7353", false, false},
        {"http://127.0.0.1:7354", "127.0.0.1:7353", false, false},
        {"https://127.0.0.1:7353", "127.0.0.1:7353", false, false},
        {"http://example.org", "example.org", true, false},
        {"http://play.example.org", "rooms.internal:7353", false, false},
        {"https://play.example.org:8443", "rooms.internal:7353", false, false},
        {"http://127.0.0.1.evil.example:7353", "127.0.0.1:7353", false, false},
        {"http://127.0.0.1:7353", "", false, false}, // no Host to compare with
        // No origin that can be read: refused, never taken as none.
        {"null", "127.0.0.1:7353", false, false},
        {"", "127.0.0.1:7353", false, false},
        {"file://", "127.0.0.1:7353", false, false},
        {"http://user@127.0.0.1:7353", "127.0.0.1:7353", false, false},
        {"http://127.0.0.1:7353/room", "127.0.0.1:7353", false, false},
        {"http://127.0.0.1:", "127.0.0.1:", false, false},
        {"http://127.0.0.1:99999", "127.0.0.1:99999", false, false},
        {"http://[::1", "[::1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Origin " + c.origin.value_or("(none)") + ", Host " + c.host +
                     (c.tls ? " over TLS" : ""));
        std::optional<std::string_view> origin;
        if (c.origin) origin = *c.origin;
        EXPECT_EQ(server::origin_allowed(origin, c.host, c.tls, allowed), c.allowed);
    }
}

} // namespace
