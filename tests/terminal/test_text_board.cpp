// The text board: squares with their owners, buildings and players read back from the cells,
// the dice and the legend, the ring's geometry, hostile values, and the model filled from
// the game's own records.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "frontends/terminal/ascii_text.h"
#include "frontends/terminal/text_board.h"
#include "pc/cp865.h"
#include "view/board_model.h"

namespace {

using namespace frontends::term;

// Three different colours, so that a mark in another player's colour is noticed.
constexpr uint32_t blue = 0x5555FF, green = 0x55FF55, cyan = 0x55FFFF;

// Three players on a board with a few named squares, nothing owned, no throw yet.
view::TextBoard small_board() {
    // The squares array counts from 0, but a player's position and ring_place() count from 1:
    // squares[6] is square 7, and the players below start on square 1, which is squares[0].
    view::TextBoard b;
    b.squares[0].name = U"START";
    b.squares[6].name = U"Kongens gate";
    b.squares[6].has_group = true;
    b.squares[6].group = 0xFF7979;
    b.squares[11].name = U"Nedre Slottsgate";
    b.squares[11].has_group = true;
    b.squares[11].group = 0x79C979;
    b.squares[39].name = U"Sykehusgata";
    b.players = {{U"Anne", blue, 1, false}, {U"Bo", green, 1, false}, {U"Cato", cyan, 1, false}};
    return b;
}

// Where the board lands on an 80 x 50 terminal.
constexpr int board_left = (80 - text_board_cols) / 2;
// The board is 77 by 44 cells, 11 squares of 7 by 4 each way, so it starts at column 1 and row 3.
// The helpers below hold only for a grid of 80 by 50.
constexpr int board_top = (50 - text_board_rows) / 2;

// Cells outside the grid read as '?', which occurs in none of the expected texts, so a misplaced
// board gives a failed comparison and not a read out of bounds.
std::u32string cells(const CellGrid& g, int col, int row, int n) {
    std::u32string s;
    for (int c = col; c < col + n; ++c)
        s += g.contains(c, row) ? g.at(c, row).ch : U'?';
    return s;
}

// Line `line` (0 to 3) of square `n`'s seven cells, and the cell at `col` of it.
std::u32string square_line(const CellGrid& g, int n, int line) {
    const RingPlace p = ring_place(n);
    return cells(g, board_left + 7 * p.col, board_top + 4 * p.row + line, 7);
}
// Returns a reference into the grid, so the grid must outlive its use. Unlike cells() it does not
// check the bounds first.
const TermCell& square_cell(const CellGrid& g, int n, int line, int col) {
    const RingPlace p = ring_place(n);
    return g.at(board_left + 7 * p.col + col, board_top + 4 * p.row + line);
}

// Searches each row by itself, ring and middle together, so a text broken over two rows is not
// found.
bool shows(const CellGrid& g, const std::u32string& text) {
    for (int r = 0; r < g.rows(); ++r)
        if (cells(g, 0, r, g.cols()).find(text) != std::u32string::npos) return true;
    return false;
}

// Comparing as UTF-8 lets a failure print readable text.
std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s)
        pc::append_utf8(out, c);
    return out;
}

// The square counts from 1 and the text must be seven characters long, blanks included, because it
// is compared with all seven cells of the line.
struct SquareLine {
    int square;
    int line;
    std::u32string text;
};

// set_up changes a fresh small_board(), so no case depends on the one before it.
struct BoardCase {
    const char* name;
    std::function<void(view::TextBoard&)> set_up;
    std::vector<SquareLine> lines;     // exact contents of squares' lines
    std::vector<std::u32string> shown; // somewhere on the screen (the legend, the dice)
    std::vector<std::u32string> absent;
};

TEST(TextBoard, SquaresDiceAndLegendReadBack) {
    const std::vector<BoardCase> cases = {
        {"a fresh board: numbers, short names, everybody on START",
         [](view::TextBoard&) {},
         {{1, 0, U" 1     "},
          {1, 1, U"START  "},
          {1, 3, U"123    "},
          {12, 0, U"12     "},
          {12, 1, U"Nedre  "},
          {7, 2, U"       "},
          {40, 1, U"Sykehu "}},
         {U"on  1 START", U"T1: -", U"T2: -"},
         {U"to play"}},
        {"owners with houses and a hotel",
         [](view::TextBoard& b) {
             // An owner is a player's index from 0, but the mark shows the number from 1: owner 1
             // gives ▲2. A hotel is shown as a word where the houses would stand.
             b.squares[6].owner = 1;
             b.squares[6].houses = 3;
             b.squares[39].owner = 0;
             b.squares[39].hotel = true;
             b.squares[11].owner = 2;
         },
         {{7, 2, U"▲2⌂⌂⌂  "}, {40, 2, U"▲1Hotel"}, {12, 2, U"▲3     "}},
         {},
         {}},
        {"players on one square and apart, whose turn",
         [](view::TextBoard& b) {
             b.players[0].square = 12;
             b.players[2].square = 12;
             b.players[1].square = 40;
             b.current = 2;
         },
         {{12, 3, U"1 3    "}, {40, 3, U" 2     "}, {1, 3, U"       "}},
         {U"on 12 Nedre Slottsgate", U"on 40 Sykehusgata", U"Cato"},
         {}},
        {"a thrown-out player is nowhere on the ring and owns nothing shown",
         [](view::TextBoard& b) {
             // The turn is given to the same player on purpose: one who is out must not be shown
             // as the one to play.
             b.players[1].out = true;
             b.players[1].square = 0;
             b.current = 1;
         },
         {{1, 3, U"1 3    "}},
         {U"out of the game"},
         {U"to play"}},
        {"the dice",
         [](view::TextBoard& b) {
             // A six has rows with two pips and a one has none, so the pip row looked for can come
             // only from the first die.
             b.die1 = 6;
             b.die2 = 1;
         },
         {},
         {U"T1: 6", U"T2: 1", U"■   ■"},
         {U"T1: -"}},
        {"values no game has: nothing drawn for them, no crash",
         [](view::TextBoard& b) {
             // With the four players added below there are seven, with indices 0 to 6, so owner 7
             // is just past the last. The positions 41 and -1 lie just outside the ring and its
             // zero, and the die value 7 just above the highest face.
             b.squares[6].owner = 7;
             b.squares[11].owner = -5;
             b.squares[11].houses = 99;
             b.squares[39].owner = 0;
             b.squares[39].houses = -3;
             b.players[0].square = 41;
             b.players[1].square = -1;
             b.die1 = 7;
             b.die2 = -2;
             b.current = 9;
             // The added players have indices 3 to 6 and all stand on square 5. The expected "
             // 456 " shows that the first six get a mark and the seventh gets none.
             for (int i = 0; i < 4; ++i)
                 b.players.push_back({U"Extra", 0xFFFFFF, 5, false});
         },
         {{7, 2, U"       "}, {12, 2, U"       "}, {40, 2, U"▲1     "}, {5, 3, U"   456 "},
          {1, 3, U"  3    "}},
         {U"T1: -", U"T2: -"},
         {U"to play"}},
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        view::TextBoard b = small_board();
        c.set_up(b);
        CellGrid grid(80, 50);
        put_text_board(b, grid);
        for (const SquareLine& l : c.lines)
            EXPECT_EQ(utf8(square_line(grid, l.square, l.line)), utf8(l.text))
                << "square " << l.square << " line " << l.line;
        for (const std::u32string& s : c.shown)
            EXPECT_TRUE(shows(grid, s)) << utf8(s);
        for (const std::u32string& s : c.absent)
            EXPECT_FALSE(shows(grid, s)) << utf8(s);
    }
}

TEST(TextBoard, MarksWearTheirPlayersColours) {
    view::TextBoard b = small_board();
    b.squares[6].owner = 1;
    b.players[2].square = 12;
    CellGrid grid(80, 50);
    put_text_board(b, grid);
    EXPECT_EQ(square_cell(grid, 7, 2, 0).fg, green);     // the hat
    EXPECT_EQ(square_cell(grid, 12, 3, 2).bg, cyan);     // player 3 standing there
    EXPECT_EQ(square_cell(grid, 7, 0, 3).bg, 0xFF7979u); // the group's band
    // Neighbours differ in their ground.
    EXPECT_NE(square_cell(grid, 2, 1, 6).bg, square_cell(grid, 3, 1, 6).bg);
}

TEST(TextBoard, RingHasElevenSquaresASide) {
    // The ring starts in the bottom right corner and runs left to 11, up to 21, right to 31 and
    // down to 40, which lies just above square 1.
    const std::vector<std::pair<int, RingPlace>> corners = {
        {1, {10, 10}}, {11, {0, 10}}, {21, {0, 0}}, {31, {10, 0}}, {40, {10, 9}}, {12, {0, 9}}};
    for (const auto& [n, want] : corners) {
        const RingPlace got = ring_place(n);
        EXPECT_EQ(got.col, want.col) << n;
        EXPECT_EQ(got.row, want.row) << n;
    }
    // The edge of an 11 by 11 field has 4 * 11 - 4 = 40 places. Forty different places, all on the
    // edge, therefore fill it without a gap or an overlap.
    std::set<std::pair<int, int>> places;
    for (int n = 1; n <= 40; ++n) {
        const RingPlace p = ring_place(n);
        EXPECT_TRUE(p.col == 0 || p.col == 10 || p.row == 0 || p.row == 10) << n;
        places.insert({p.col, p.row});
    }
    EXPECT_EQ(places.size(), 40u);
}

TEST(TextBoard, CentredOnLargerTerminalsCutOnSmallerOnes) {
    const view::TextBoard b = small_board();
    CellGrid large(120, 60);
    put_text_board(b, large);
    // Square 21, the top left corner.
    EXPECT_EQ(utf8(cells(large, (120 - 77) / 2, (60 - 44) / 2, 3)), "21 ");
    // The board is larger than this grid both ways, and centring it would give a negative start.
    // It is held at the top left corner instead, so the first digit of square 21 is at 0, 0.
    CellGrid small(30, 10);
    put_text_board(b, small); // only what fits; nothing written outside
    EXPECT_EQ(small.at(0, 0).ch, U'2');
}

TEST(TextBoard, EveryCharacterHasAnAsciiStandIn) {
    view::TextBoard b = small_board();
    // Houses, a hat and two thrown dice bring in symbols that the plain board lacks.
    b.squares[6].owner = 0;
    b.squares[6].houses = 4;
    b.die1 = 5;
    b.die2 = 2;
    CellGrid grid(80, 50);
    put_text_board(b, grid);
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c)
            EXPECT_NE(ascii_stand_in(grid.at(c, r).ch), '?') << c << "," << r;
}

class GameTextBoard : public BoardTest {
  protected:
    // The game's records are globals that outlive a test. Clearing them in the destructor also
    // works when an ASSERT has left the test early.
    ~GameTextBoard() override {
        for (auto& k : Konk)
            k = 0;
        T1 = T2 = 0;
        SpillerNr = 0;
    }
};

TEST_F(GameTextBoard, ReadsTheGamesRecords) {
    AntSpillere = 3;
    std::snprintf(Spillere[0].Navn, sizeof Spillere[0].Navn, "%s", "Anne");
    // 0x9B is ø in code page 865, so this name shows that the model converts the game's text. The
    // escape ends before 'r', which is no hex digit.
    std::snprintf(Spillere[1].Navn, sizeof Spillere[1].Navn, "%s", "Bj\x9Brn");
    Spillere[0].NPos = 12;
    Spillere[2].NPos = 40;
    Konk[1] = 1;
    // Squares count from 1 here and owners from 0: square 7 goes to the third player with 3
    // houses, and is read back below as squares[6]. The next call gives square 40 a hotel.
    eie(7, 2, 3);
    eie(40, 0, 0, 1);
    T1 = 4;
    T2 = 6;
    SpillerNr = 2;

    const view::TextBoard b = view::game_text_board();
    // ASSERT and not EXPECT, because the lines below index the three players.
    ASSERT_EQ(b.players.size(), 3u);
    EXPECT_EQ(utf8(b.players[0].name), "Anne");
    EXPECT_EQ(b.players[1].name, U"Bjørn");
    EXPECT_EQ(b.players[0].colour, 0x5555FFu); // the first hat's blue
    EXPECT_EQ(b.players[0].square, 12);
    EXPECT_TRUE(b.players[1].out);
    EXPECT_FALSE(b.players[2].out);
    EXPECT_EQ(b.players[2].square, 40);
    EXPECT_EQ(b.current, 2);
    EXPECT_EQ(b.die1, 4);
    EXPECT_EQ(b.die2, 6);

    EXPECT_EQ(b.squares[0].name, U"START");
    EXPECT_EQ(b.squares[2].name, U"Chance");
    EXPECT_EQ(b.squares[10].name, U"Jail");
    EXPECT_EQ(b.squares[30].name, U"→ Jail");
    EXPECT_EQ(b.squares[6].name, U"Kongens gate");
    EXPECT_TRUE(b.squares[6].has_group);
    // A square can have an owner and still no group, so has_group must be checked before the
    // group's colour is used.
    EXPECT_FALSE(b.squares[5].has_group); // a ferry
    EXPECT_EQ(b.squares[1].group, 0x5050FFu);
    EXPECT_EQ(b.squares[6].owner, 2);
    EXPECT_EQ(b.squares[6].houses, 3);
    EXPECT_TRUE(b.squares[39].hotel);
    // -1 stands for no owner, as 0 is already the first player.
    EXPECT_EQ(b.squares[0].owner, -1);
}

} // namespace
