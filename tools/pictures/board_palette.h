// The board picture's palette indices: the ones the game relies on and those of the art.
#pragma once

#include "canvas.h"

#include <cstdint>

namespace picgen::board {

// Fixed by the game.
constexpr uint8_t ink = 0;           // players' names (and the dice pips)
constexpr uint8_t house = 3;         // house dot
constexpr uint8_t hotel = 33;        // hotel dot
constexpr uint8_t hat_last = 33;     // indices 1 to 33 are hat, the rest is transparent
constexpr uint8_t thrown_out = 95;   // recoloured by the game; the picture never uses it
constexpr uint8_t number_first = 96; // square n's number is index 95 + n
constexpr uint8_t die_face = 195;

// Hats (within 1 to 33).
constexpr uint8_t hat_outline = 1;
constexpr uint8_t hat_base = 4;   // 4 to 9: player p's colour
constexpr uint8_t hat_dark = 10;  // 10 to 15: its shadow
constexpr uint8_t hat_light = 16; // 16 to 21: its highlight
constexpr uint8_t hat_band = 22;
constexpr uint8_t hat_gold = 23;

// The art (34 to 94 and 136 to 255).
constexpr uint8_t backdrop = 34;
constexpr uint8_t board_line = 35;
constexpr uint8_t felt = 36;
constexpr uint8_t felt_light = 37;
constexpr uint8_t title = 38;
constexpr uint8_t title_shadow = 39;
constexpr uint8_t plate = 40;
constexpr uint8_t plate_edge = 41;
constexpr uint8_t track = 42;
constexpr uint8_t lot = 43;
constexpr uint8_t card = 44;
constexpr uint8_t card_edge = 45;
constexpr uint8_t card_text = 46;
constexpr uint8_t group_band = 50; // 51 to 58: colour groups 1 to 8
constexpr uint8_t sea = 60;
constexpr uint8_t sea_light = 61;
constexpr uint8_t sky = 62;
constexpr uint8_t mark_red = 63;
constexpr uint8_t mark_green = 64;
constexpr uint8_t mark_dark = 65;
constexpr uint8_t mark_grey = 66;
constexpr uint8_t mark_white = 67;
constexpr uint8_t mark_purple = 68;
constexpr uint8_t stone = 69;
constexpr uint8_t stone_dark = 70;
constexpr uint8_t mark_blue = 71;
constexpr uint8_t start_ground = 72;
constexpr uint8_t warn_ground = 73;
constexpr uint8_t die_edge = 196;
constexpr uint8_t die_shadow = 197;

void set_board_palette(Canvas& canvas);

} // namespace picgen::board
