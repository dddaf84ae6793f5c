// Drawing the text board: the ring of squares, then the dice and the legend inside it.
#include "frontends/terminal/text_board.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace frontends::term {

namespace {

// The ring is 11 squares of 7 by 4 cells a side, 77 by 44 in all; text_board_cols and
// text_board_rows in the header state the same totals as plain numbers, so a change here has to be
// made there too.
constexpr int square_cols = 7;
constexpr int square_rows = 4;
constexpr int ring_side = 11;
// A square's bottom row gives each player one of its 7 columns, and the legend has rows top + 1 to
// top + 8 before its key, so a higher limit must still fit both.
constexpr std::size_t max_players = 6;

// Neighbouring squares differ in their ground, so that the ring reads as squares without
// lines between them.
constexpr uint32_t ground_even = 0x303030;
constexpr uint32_t ground_odd = 0x1C1C1C;
constexpr uint32_t plain_band = 0x585858; // the number row of a square that is no street
constexpr uint32_t name_ink = 0xD0D0D0;
constexpr uint32_t black = 0x000000;
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t title_ink = 0xFFFF55;
constexpr uint32_t die_face = 0xE8E8E8;
constexpr uint32_t die_blank = 0x606060;

constexpr char32_t owner_mark = U'\u25B2'; // ▲, the hat
constexpr char32_t house_mark = U'\u2302'; // ⌂
constexpr char32_t turn_mark = U'\u25C4';  // ◄
constexpr char32_t pip_mark = U'\u25A0';   // ■

// Black or white, whichever reads better on `bg`.
uint32_t ink_on(uint32_t bg) {
    const uint32_t r = bg >> 16 & 0xFF, g = bg >> 8 & 0xFF, b = bg & 0xFF;
    // The weights add up to 1000, so the sum runs from 0 to 255000 and the limit lies about half
    // way: plain_band, 88 in each component, gives 88000 and so white ink.
    return 299 * r + 587 * g + 114 * b > 128000 ? black : white;
}

// The parts one after another (appending keeps clear of GCC 12's false -Wrestrict on
// "literal" + temporary).
std::u32string join(std::initializer_list<std::u32string_view> parts) {
    std::u32string s;
    for (std::u32string_view part : parts)
        s += part;
    return s;
}

// Widens char by char without decoding UTF-8, which is enough for the digits number_text passes
// in.
std::u32string ascii(const std::string& s) {
    return std::u32string(s.begin(), s.end());
}

// Right-aligned: 7 at width 2 becomes " 7". A number longer than the width is kept whole.
std::u32string number_text(int n, int width) {
    std::u32string s = ascii(std::to_string(n));
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), U' ');
    return s;
}

std::u32string padded(std::u32string s, int width) {
    // Cutting first keeps the unsigned subtraction below from wrapping round when the text is
    // longer than the width.
    if (static_cast<int>(s.size()) > width) s.resize(static_cast<std::size_t>(width));
    s.append(static_cast<std::size_t>(width) - s.size(), U' ');
    return s;
}

// Guards the index into b.players: an owner outside the list, such as a negative one, counts as no
// owner.
bool valid_player(const view::TextBoard& b, int p) {
    return p >= 0 && static_cast<std::size_t>(p) < std::min(b.players.size(), max_players);
}

std::u32string player_digit(int p) {
    return std::u32string(1, static_cast<char32_t>(U'1' + p));
}

void fill(CellGrid& grid, int col, int row, int cols, int rows, uint32_t bg) {
    // Cells outside the grid are skipped, so a square may hang over the edge of a small terminal.
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c)
            if (grid.contains(c, r)) grid.at(c, r) = TermCell{U' ', name_ink, bg};
}

void put_square(const view::TextBoard& b, int number, CellGrid& grid, int left, int top) {
    // Squares count from 1 and the array from 0; put_text_board passes 1 to 40.
    const view::TextBoardSquare& sq = b.squares[static_cast<std::size_t>(number - 1)];
    // Odd and even alternate round the ring, and also where it closes, between 40 and 1.
    const uint32_t ground = number % 2 == 0 ? ground_even : ground_odd;
    fill(grid, left, top, square_cols, square_rows, ground);

    // Row 0: the number on the group's colour.
    const uint32_t band = sq.has_group ? sq.group : plain_band;
    grid.put_text(left, top, padded(number_text(number, 2), square_cols), ink_on(band), band);
    // Row 1: the name, short, with a blank after it so that neighbours' names stay apart.
    grid.put_text(left, top + 1, view::short_square_name(sq.name, square_cols - 1), name_ink, ground);
    // Row 2: the owner's hat and number, then his buildings.
    if (valid_player(b, sq.owner)) {
        const uint32_t c = b.players[static_cast<std::size_t>(sq.owner)].colour;
        // The hat and the digit take columns 0 and 1, which leaves 5 for the buildings: exactly
        // "Hotel", or up to four houses.
        grid.put_text(left, top + 2, join({std::u32string(1, owner_mark), player_digit(sq.owner)}),
                      c, ground);
        if (sq.hotel)
            grid.put_text(left + 2, top + 2, U"Hotel", white, ground);
        else
            grid.put_text(left + 2, top + 2,
                          std::u32string(static_cast<std::size_t>(std::clamp(sq.houses, 0, 4)),
                                         house_mark),
                          white, ground);
    }
    // Row 3: everybody standing here, player p in column p, on his colour.
    for (std::size_t p = 0; p < std::min(b.players.size(), max_players); ++p) {
        const view::TextBoardPlayer& pl = b.players[p];
        if (pl.out || pl.square != number) continue;
        grid.put_text(left + static_cast<int>(p), top + 3, player_digit(static_cast<int>(p)),
                      ink_on(pl.colour), pl.colour);
    }
}

void put_die(CellGrid& grid, int left, int top, int value, const std::u32string& label) {
    // For each value, the row and column of its pips on a 3 by 3 face. Shorter lists are filled up
    // with zeros, so only the first `value` pairs may be read.
    static constexpr int pips[7][6][2] = {
        {},
        {{1, 1}},
        {{0, 0}, {2, 2}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {0, 2}, {2, 0}, {2, 2}},
        {{0, 0}, {0, 2}, {2, 0}, {2, 2}, {1, 1}},
        {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}},
    };
    // Any other value is shown as a die not thrown: a grey face without pips and "-" in its label.
    // The test also keeps the index into pips in range.
    const bool thrown = value >= 1 && value <= 6;
    fill(grid, left, top, 7, 3, thrown ? die_face : die_blank);
    if (thrown)
        for (int i = 0; i < value; ++i) {
            const int r = pips[value][i][0], c = pips[value][i][1];
            // Pip columns 0, 1 and 2 land on cells 1, 3 and 5 of the 7, leaving a margin on both
            // sides. A two has its pips at cell 1 of the top row and cell 5 of the bottom one.
            grid.put_text(left + 1 + 2 * c, top + r, std::u32string(1, pip_mark), black, die_face);
        }
    grid.put_text(left + 1, top + 3, join({label, U": ", thrown ? number_text(value, 1) : U"-"}),
                  white, black);
}

void put_legend(const view::TextBoard& b, CellGrid& grid, int left, int top) {
    grid.put_text(left, top, U"Players", title_ink, black);
    for (std::size_t p = 0; p < std::min(b.players.size(), max_players); ++p) {
        const view::TextBoardPlayer& pl = b.players[p];
        const int row = top + 1 + static_cast<int>(p);
        const int i = static_cast<int>(p);
        grid.put_text(left, row, join({U" ", player_digit(i), U" "}), ink_on(pl.colour), pl.colour);
        grid.put_text(left + 4, row, padded(pl.name, 12), pl.colour, black);
        // Stays empty for a player still in the game whose square is not 1 to 40; that range check
        // also protects the index into b.squares.
        std::u32string where;
        if (pl.out)
            where = U"out of the game";
        else if (pl.square >= 1 && pl.square <= 40)
            where = join({U"on ", number_text(pl.square, 2), U" ",
                          view::short_square_name(b.squares[static_cast<std::size_t>(pl.square - 1)].name,
                                            20)});
        grid.put_text(left + 17, row, where, name_ink, black);
        if (i == b.current && !pl.out)
            grid.put_text(left + 42, row, join({std::u32string(1, turn_mark), U" to play"}), white,
                          black);
    }
    // Fixed below the space for six players, so the key does not move with their number.
    const int keys = top + 9;
    grid.put_text(left, keys, join({std::u32string(1, owner_mark), U"n"}), white, black);
    grid.put_text(left + 4, keys, U"owned by player n", name_ink, black);
    grid.put_text(left, keys + 1, std::u32string(1, house_mark), white, black);
    grid.put_text(left + 4, keys + 1, U"a house     Hotel  a hotel", name_ink, black);
    grid.put_text(left, keys + 2, U"n", black, name_ink);
    grid.put_text(left + 4, keys + 2, U"player n stands on the square", name_ink, black);
}

} // namespace

// Each corner belongs to the side that ends there: 11 gives {0, 10}, 21 gives {0, 0} and 31 gives
// {10, 0}, while 40 gives {10, 9}, just above square 1 at {10, 10}. The range of `square` is not
// checked.
RingPlace ring_place(int square) {
    const int last = ring_side - 1;
    if (square <= 11) return {last - (square - 1), last}; // bottom, right to left
    if (square <= 21) return {0, last - (square - 11)};   // left side, upwards
    if (square <= 31) return {square - 21, 0};            // top, left to right
    return {last, square - 31};                           // right side, downwards
}

void put_text_board(const view::TextBoard& b, CellGrid& grid) {
    // On a grid smaller than the board the offset stays 0, so the top left part is what remains
    // visible. With 80 columns the board starts at column 1.
    const int left = std::max(0, (grid.cols() - text_board_cols) / 2);
    const int top = std::max(0, (grid.rows() - text_board_rows) / 2);
    for (int n = 1; n <= 40; ++n) {
        const RingPlace at = ring_place(n);
        put_square(b, n, grid, left + at.col * square_cols, top + at.row * square_rows);
    }
    // Inside the ring: the name, the dice, the players and the key.
    const int inner_left = left + square_cols;
    const int inner_top = top + square_rows;
    // Nine squares between the corners, 63 columns; the 7 letters of the title therefore start 28
    // columns in.
    const int inner_cols = (ring_side - 2) * square_cols;
    grid.put_text(inner_left + (inner_cols - 7) / 2, inner_top + 1, U"BRAKVIK", title_ink, black);
    // The faces take inner columns 21 to 27 and 34 to 40, on rows 3 to 5 with the labels on row 6,
    // clear of the legend that starts on row 9.
    put_die(grid, inner_left + inner_cols / 2 - 10, inner_top + 3, b.die1, U"T1");
    put_die(grid, inner_left + inner_cols / 2 + 3, inner_top + 3, b.die2, U"T2");
    put_legend(b, grid, inner_left + 4, inner_top + 9);
}

} // namespace frontends::term
