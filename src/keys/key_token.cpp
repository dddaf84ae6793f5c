// The canonical tokens of the key notation. The notation's parser lives with the port's
// scripts; this check stays free of it so that the wire library needs nothing but the
// standard library. A test holds the two to the same set of keys.
#include "keys/key_token.h"

#include <array>

namespace keys {

namespace {

// Named keys as tokens spell them; ' ', Enter, Esc, Backspace, Tab and '<' have names, so
// their codes never travel as <xHH>.
constexpr std::array<std::string_view, 28> names = {
    "Space", "Enter", "Esc", "BS",   "Tab",  "F1",   "F2", "F3",    "F4",   "F5",
    "F6",    "F7",    "F8",  "F9",   "F10",  "F11",  "F12", "Up",   "Down", "Left",
    "Right", "Home",  "End", "PgUp", "PgDn", "Ins",  "Del", "lt",
};

bool types_itself(unsigned char c) {
    return c > ' ' && c < 0x7F && c != '<' && c != '#';
}

bool has_name(unsigned char c) {
    return c == ' ' || c == 13 || c == 27 || c == 8 || c == 9 || c == '<';
}

int upper_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool is_key_token(std::string_view token) {
    if (token.size() == 1) return types_itself(static_cast<unsigned char>(token[0]));
    if (token.size() < 3 || token.size() > max_key_token || token.front() != '<' ||
        token.back() != '>')
        return false;
    const std::string_view name = token.substr(1, token.size() - 2);
    for (std::string_view n : names)
        if (name == n) return true;
    if (name.size() != 3 || name[0] != 'x') return false;
    const int hi = upper_hex(name[1]);
    const int lo = upper_hex(name[2]);
    if (hi < 0 || lo < 0) return false;
    const auto code = static_cast<unsigned char>(hi << 4 | lo);
    return code != 0 && !types_itself(code) && !has_name(code);
}

} // namespace keys
