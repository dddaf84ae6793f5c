// The six owner hats, one shape per player, in the player's colour.
#include "board_palette.h"
#include "board_parts.h"
#include "sprites.h"

#include <array>

namespace picgen::board {
namespace {

// o outline, b the player's colour, d its shadow, l its highlight, k band, g gold.
// clang-format off
const std::array<Sprite, 6> hats = {{
    {   // 0: top hat
        "..oooooo..",
        "..olbbdo..",
        "..olbbdo..",
        "..olbbdo..",
        "..okkkko..",
        "..olbbdo..",
        "oooooooooo",
        "olbbbbbbdo",
        "oooooooooo",
        "..........",
    },
    {   // 1: bowler
        "..........",
        "...oooo...",
        "..olbbdo..",
        ".olbbbbdo.",
        ".olbbbbdo.",
        ".okkkkkko.",
        "oobbbbbdoo",
        "olbbbbbbdo",
        ".oooooooo.",
        "..........",
    },
    {   // 2: cap with a peak
        "..........",
        "..........",
        "..oooo....",
        ".olbbdo...",
        "olbbbbdo..",
        "olbbbbbooo",
        "oooooooddo",
        "......ooo.",
        "..........",
        "..........",
    },
    {   // 3: fez with a tassel
        "..........",
        "...oooo...",
        "...obbokk.",
        "..olbbdo.k",
        "..olbbdo.k",
        "..olbbbdo.",
        ".olbbbbdo.",
        ".olbbbbdo.",
        ".oooooooo.",
        "..........",
    },
    {   // 4: wizard's hat with a star
        "....oo....",
        "....obo...",
        "...olbo...",
        "...olgdo..",
        "..olggbo..",
        "..olbbbdo.",
        "oooooooooo",
        "olbbbbbbdo",
        "oooooooooo",
        "..........",
    },
    {   // 5: chef's hat
        ".oo.oo.oo.",
        "obbobbobbo",
        "obbbbbbbbo",
        "obbbbbbbdo",
        ".obbbbbdo.",
        ".obbbbbdo.",
        ".oooooooo.",
        ".obbbbbdo.",
        ".oooooooo.",
        "..........",
    },
}};
// clang-format on

} // namespace

void draw_hat(Canvas& canvas, int player, int x, int y) {
    draw_sprite(canvas, x, y, hats[player],
                {{'o', hat_outline},
                 {'b', static_cast<uint8_t>(hat_base + player)},
                 {'d', static_cast<uint8_t>(hat_dark + player)},
                 {'l', static_cast<uint8_t>(hat_light + player)},
                 {'k', hat_band},
                 {'g', hat_gold}});
}

} // namespace picgen::board
