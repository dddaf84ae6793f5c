// The board as text for terminals without pictures: a plain model of what the board shows
// (squares, owners, buildings, players, dice) and its drawing into a CellGrid.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frontends/terminal/cell_grid.h"

namespace frontends::term {

struct TextBoardSquare {
    std::u32string name;   // the board's name for it, in full
    uint32_t group = 0;    // 0xRRGGBB of a street's group; meaningless without has_group
    bool has_group = false;
    int owner = -1;        // index into TextBoard::players; anything else: nobody
    int houses = 0;        // 0 to 4
    bool hotel = false;
};

struct TextBoardPlayer {
    std::u32string name;
    uint32_t colour = 0xAAAAAA; // 0xRRGGBB
    int square = 0;             // 1 to 40; anything else is no square
    bool out = false;           // thrown out of the game
};

struct TextBoard {
    std::array<TextBoardSquare, 40> squares; // square k + 1 at index k
    std::vector<TextBoardPlayer> players;    // at most six are shown
    int die1 = 0, die2 = 0;                  // 1 to 6; anything else: no throw yet
    int current = -1;                        // whose turn; anything else: nobody's
};

// What the board needs of the terminal, and what it covers of it (the ring of 11 squares a
// side, 7 x 4 cells each).
constexpr int text_board_need_cols = 80;
constexpr int text_board_need_rows = 50;
constexpr int text_board_cols = 77;
constexpr int text_board_rows = 44;

// Draws the board centred on `grid`; a grid smaller than the board shows what fits.
void put_text_board(const TextBoard& board, CellGrid& grid);

// The first `width` characters of `name`, trailing blanks dropped.
std::u32string short_square_name(const std::u32string& name, int width);

// The 0-based grid position (column, row of the 11 x 11 ring) of square 1 to 40: START in
// the bottom right corner, the numbers rising to the left, up, to the right and down.
struct RingPlace {
    int col = 0;
    int row = 0;
};
RingPlace ring_place(int square);

} // namespace frontends::term
