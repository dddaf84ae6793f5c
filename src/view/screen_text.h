// Reading the PC's text screen the way a player looks at it: a text at a place, where the
// cursor stands, which screen is up.
#pragma once

#include <string_view>

#include "pc/machine.h"

namespace view {

// Whether `text` (code page 865 bytes) stands at column `col`, row `row` (1-based).
bool shows(const pc::Machine& m, int col, int row, std::string_view text);
// Whether the cursor stands at column `col`, row `row` (1-based).
bool cursor_at(const pc::Machine& m, int col, int row);
// The 80x50 play screen (text mode with the 8x8 font).
bool play_screen(const pc::Machine& m);

} // namespace view
