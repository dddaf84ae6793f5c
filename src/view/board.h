// The board as plain data (squares, owners, buildings, players, dice): what the game's state
// shows of it, for a front end that draws the board in its own way (the terminal's text board).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace view {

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

// The first `width` characters of `name`, trailing blanks dropped.
inline std::u32string short_square_name(const std::u32string& name, int width) {
    std::u32string s = name.substr(0, static_cast<std::size_t>(width > 0 ? width : 0));
    while (!s.empty() && s.back() == U' ')
        s.pop_back();
    return s;
}

} // namespace view
