// The board as text for terminals without pictures: a plain model of what the board shows
// (squares, owners, buildings, players, dice) and its drawing into a CellGrid.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frontends/terminal/cell_grid.h"
#include "view/board.h"

namespace frontends::term {

// What the board needs of the terminal, and what it covers of it (the ring of 11 squares a
// side, 7 x 4 cells each).
constexpr int text_board_need_cols = 80;
constexpr int text_board_need_rows = 50;
constexpr int text_board_cols = 77;
constexpr int text_board_rows = 44;

// Draws the board centred on `grid`; a grid smaller than the board shows what fits.
void put_text_board(const view::TextBoard& board, CellGrid& grid);

// The 0-based grid position (column, row of the 11 x 11 ring) of square 1 to 40: START in
// the bottom right corner, the numbers rising to the left, up, to the right and down.
struct RingPlace {
    int col = 0;
    int row = 0;
};
RingPlace ring_place(int square);

} // namespace frontends::term
