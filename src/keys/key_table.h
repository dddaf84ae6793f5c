// The key notation's one table: every key it names and the PC keystroke it stands for (ASCII
// and its scan code, or 0 and the scan code of an extended key), the <xHH> rule for the other
// codes, and the hand-over of a seat to a computer, which is an event in the keys, not a key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keys/codes.h"
#include "pc/keyboard.h"

namespace keys {

inline constexpr pc::Key space_key{ascii::space, scan::space};
inline constexpr pc::Key enter_key{ascii::enter, scan::enter};
inline constexpr pc::Key escape_key{ascii::escape, scan::escape};
inline constexpr pc::Key backspace_key{ascii::backspace, scan::backspace};
inline constexpr pc::Key tab_key{ascii::tab, scan::tab};
inline constexpr pc::Key less_than_key{ascii::less_than, 0};

constexpr pc::Key extended_key(uint8_t scan_code) {
    return pc::Key{0, scan_code};
}

// F1 to F12 by their number.
constexpr pc::Key function_key(int n) {
    return extended_key(n == 11   ? scan::f11
                        : n == 12 ? scan::f12
                                  : static_cast<uint8_t>(scan::f1 + n - 1));
}

struct KeyName {
    std::string_view name; // as the notation writes it between < and >
    pc::Key key;
};

inline constexpr std::array<KeyName, 28> key_names = {{
    {"Space", space_key},
    {"Enter", enter_key},
    {"Esc", escape_key},
    {"BS", backspace_key},
    {"Tab", tab_key},
    {"F1", function_key(1)},
    {"F2", function_key(2)},
    {"F3", function_key(3)},
    {"F4", function_key(4)},
    {"F5", function_key(5)},
    {"F6", function_key(6)},
    {"F7", function_key(7)},
    {"F8", function_key(8)},
    {"F9", function_key(9)},
    {"F10", function_key(10)},
    {"F11", function_key(11)},
    {"F12", function_key(12)},
    {"Up", extended_key(scan::up)},
    {"Down", extended_key(scan::down)},
    {"Left", extended_key(scan::left)},
    {"Right", extended_key(scan::right)},
    {"Home", extended_key(scan::home)},
    {"End", extended_key(scan::end)},
    {"PgUp", extended_key(scan::pgup)},
    {"PgDn", extended_key(scan::pgdn)},
    {"Ins", extended_key(scan::ins)},
    {"Del", extended_key(scan::del)},
    {"lt", less_than_key},
}};

// Printable ASCII but ' ', '<' and '#' types itself in the notation.
constexpr bool types_itself(uint8_t code) {
    return code > ' ' && code < 0x7F && code != '<' && code != '#';
}

// The keystroke that types a code, as a script's character or <xHH> does: a named key's own
// (Space with its scan code, Enter, Esc, BS, Tab), else the code alone; nothing for code 0.
std::optional<pc::Key> key_for_code(uint8_t code);

// A seat (0-5) handed to a computer player: "Computer1" to "Computer6", an event in the
// stream of keys that the game never reads (pc::Key::event).
inline constexpr int hand_over_seats = 6;
std::optional<pc::Key> hand_over_key(int seat);
std::optional<int> handed_over_seat(const pc::Key& k);

// The key a name between < and > stands for: a name of the table, "xHH" (the code from 01
// to FF in hex digits of either case, with no scan code) or a hand-over; nothing for any
// other name.
std::optional<pc::Key> key_named(std::string_view name);
// The name the notation writes for a key that does not type itself: the table's, "xHH" in
// upper-case hex for another code, "ComputerN" for a hand-over; empty for an extended key
// the table lacks, and for any other event.
std::string name_of_key(const pc::Key& k);

} // namespace keys
