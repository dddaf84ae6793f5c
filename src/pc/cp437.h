// Code page 437, the character set of the VGA's text ROM: every code shown as the glyph the
// card draws for it, converted to and from Unicode for dumps, terminals and typed text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The Unicode character each CP437 code looks like on screen: 0 is a blank, 1-31 and 127
// are the ROM's symbols (☺ ☻ ♥ ... ⌂), not control characters.
extern const std::array<char32_t, 256> cp437_unicode;

inline char32_t cp437_to_unicode(uint8_t code) {
    return cp437_unicode[code];
}

// CP437 text as UTF-8, one character per byte (code 0 included when the view holds it).
std::string cp437_to_utf8(std::string_view cp437);

// The CP437 code for a Unicode character, or -1 when CP437 has none. ASCII, control codes
// included, maps to itself; the symbols of codes 1-31 and 127 map to those codes too.
int unicode_to_cp437(char32_t cp);

// Appends `cp` encoded as UTF-8.
void append_utf8(std::string& out, char32_t cp);

// Takes the first character off `utf8` and returns it. A malformed, overlong or cut-off
// sequence takes one byte and returns U+FFFD. Call only while `utf8` is not empty.
char32_t pop_utf8(std::string_view& utf8);

// Typed text (UTF-8) as CP437 codes; characters CP437 lacks are dropped.
std::string utf8_to_cp437(std::string_view utf8);

} // namespace pc
