// Which pages may open a room's WebSocket. A browser names the page's origin in the upgrade
// and sends the visitor's cookies and address with it whatever page asks, so a page of
// another site could use a visitor's browser to play, watch or fill rooms: the server takes
// its own pages (the origin the request was sent to, by its Host) and the origins its
// operator names. A request without an Origin is no browser's (the native client sends none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct Origin {
    std::string scheme; // http or https
    std::string host;   // lower case; an IPv6 address in its brackets
    uint16_t port = 0;  // the scheme's own when none was written
    bool operator==(const Origin&) const = default;
};

// "scheme://host[:port]" (a single "/" after it is let pass, as an operator may type it);
// nothing for any other text.
std::optional<Origin> parse_origin(std::string_view text);

// Whether an upgrade with these headers may go on, on a connection that is TLS or not:
// `origin` absent (no browser), or the same scheme, host and port as `host` says the
// request was sent to, or one of `allowed`.
bool origin_allowed(std::optional<std::string_view> origin, std::string_view host, bool tls,
                    const std::vector<Origin>& allowed);

} // namespace server
