// What the terminal shows while it is too small for the game's screen: the size needed and
// the size it has, instead of a garbled screen.
#pragma once

#include <string>
#include <vector>

#include "frontends/terminal/cell_grid.h"

namespace frontends::term {

// The notice's lines, wrapped at `width` characters.
std::vector<std::string> size_notice_lines(int need_cols, int need_rows, int cols, int rows,
                                           int width);

// The notice, centred on `grid` (which has the terminal's size).
void put_size_notice(CellGrid& grid, int need_cols, int need_rows);

} // namespace frontends::term
