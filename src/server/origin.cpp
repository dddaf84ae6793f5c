// Origins and Host headers read strictly: one authority, no user, no path, a port in range.
#include "server/origin.h"

#include <cctype>

namespace server {

namespace {

// Schemes and host names ignore case, so both are stored in lower case and can be compared as
// plain text.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// With no '@', '/' or '%' in the set, a user name, a path or an escaped character makes the host
// fail.
bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
           c == '~';
}

// "host[:port]" into `out`, the port `default_port` when none is written.
bool parse_authority(std::string_view text, uint16_t default_port, Origin& out) {
    std::string_view host = text, port;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        // The shortest address let through is "[::]", whose bracket closes at index 3.
        if (close == std::string_view::npos || close < 3) return false;
        // The brackets stay in the host: "[::1]:8080" gives "[::1]" and 8080.
        host = text.substr(0, close + 1);
        for (char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return false;
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        // Splits at the first colon, so an IPv6 address without brackets fails: "fe80::1" leaves
        // ":1" as its port.
        if (const auto colon = text.find(':'); colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            // Refused here because an empty port further down means that none was written.
            if (port.empty()) return false;
        }
        if (host.empty()) return false;
        for (char c : host)
            if (!name_char(c)) return false;
    }
    unsigned long number = default_port;
    if (!port.empty()) {
        // Five digits reach 99999 at most, so the sum cannot overflow before the range test.
        if (port.size() > 5) return false;
        number = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            number = number * 10 + static_cast<unsigned long>(c - '0');
        }
        if (number == 0 || number > 65535) return false;
    }
    // Written only once everything has passed; a failed parse leaves `out` as it was.
    out.host = lower(host);
    out.port = static_cast<uint16_t>(number);
    return true;
}

} // namespace

std::optional<Origin> parse_origin(std::string_view text) {
    const auto sep = text.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    Origin o;
    o.scheme = lower(text.substr(0, sep));
    if (o.scheme != "http" && o.scheme != "https") return std::nullopt;
    std::string_view authority = text.substr(sep + 3);
    if (authority.ends_with('/')) authority.remove_suffix(1);
    if (!parse_authority(authority, o.scheme == "https" ? 443 : 80, o)) return std::nullopt;
    return o;
}

bool origin_allowed(std::optional<std::string_view> origin, std::string_view host, bool tls,
                    const std::vector<Origin>& allowed) {
    // Browsers send an Origin when they open a WebSocket; other programs need not, and are let in
    // without one.
    if (!origin) return true;
    const auto o = parse_origin(*origin);
    if (!o) return false; // "null" (a sandboxed or local page), or anything unreadable
    Origin own;
    own.scheme = tls ? "https" : "http";
    // A Host header that cannot be read rules out only this match; the allowed list still decides.
    if (parse_authority(host, tls ? 443 : 80, own) && own == *o) return true;
    for (const Origin& a : allowed)
        if (a == *o) return true;
    return false;
}

} // namespace server
