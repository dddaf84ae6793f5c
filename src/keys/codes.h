// The raw codes of the PC's keys: ASCII bytes and scan codes, as the keyboard's BIOS gives them.
#pragma once

#include <cstdint>

namespace keys {

// ASCII codes of the keys that have names, and of the control keys the program reads itself.
namespace ascii {
constexpr uint8_t backspace = 8, tab = 9, enter = 13, escape = 27, space = 32, less_than = 60;
// Ctrl+K: a room's host hands the awaited seat to a computer. Ctrl+L: the terminal redraws.
constexpr uint8_t ctrl_k = 11, ctrl_l = 12;
} // namespace ascii

// Scan codes: those of the named ASCII keys, and the second byte getch returns after the 0
// of an extended key.
namespace scan {
constexpr uint8_t escape = 1, backspace = 14, tab = 15, enter = 28, space = 57;
constexpr uint8_t f1 = 59, f10 = 68, f11 = 133, f12 = 134;
constexpr uint8_t home = 71, up = 72, pgup = 73, left = 75, right = 77, end = 79, down = 80,
                  pgdn = 81, ins = 82, del = 83;
} // namespace scan

} // namespace keys
