// The keys a text screen asks for, read from its text and cursor, for a bar of keys that
// shows only those: the menu bar's F-keys, Y and N, a field's keys, choices' letters, Space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/vga.h"

namespace frontends {

// What the screen asks for, as DOM key names ("F1", "y", "0", "-", "Backspace", "Enter",
// " "), in the order they are best shown; empty when the screen gives no clue, where a bar
// shows all its keys. `rows` are the screen's rows of text (blanks for empty cells); the
// cursor is 0-based. In order: a question with "(Y/N)"; a field whose prompt ends in ":"
// left of the cursor (a player's name takes letters and the F-keys a row opens with, other
// fields numbers); the letters of a list of choices (under "Trykk:", or opening two rows
// or more: "P  Play ..."); "Press SPACE" or "Press any key"; the bottom row's menu bar
// labels.
std::vector<std::string> keys_asked(const std::vector<std::string>& rows, int cursor_col,
                                    int cursor_row);

// The same from the card: a graphics screen waits for any key (Space).
std::vector<std::string> keys_asked(const pc::Vga& vga);

} // namespace frontends
