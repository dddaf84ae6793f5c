// Pixel lettering: the game's 7x8 capital font and the small digits of the square numbers.
#pragma once

#include "canvas.h"

#include <string_view>

namespace picgen {

constexpr int glyph_width_px = 7;
constexpr int glyph_height_px = 8;
// A to Z, then the codes that follow Z: Æ, Ø, Å.
constexpr int glyph_count = 29;

constexpr int digit_width_px = 5;
constexpr int digit_height_px = 6;

// Whether pixel (x, y) of glyph k is ink; '#' marks ink in the tables.
bool glyph_ink(int glyph, int x, int y);
bool digit_ink(int digit, int x, int y);

// Glyph number of a character: A-Z as 0-25; '[', '\\', ']' (the codes that stand for Æ, Ø,
// Å) as 26-28; anything else -1, drawn as a gap.
int glyph_of(char c);

// Text in the capital font, every pixel scaled up `scale` times, cells glyph_width_px apart.
void draw_text(Canvas& canvas, int x, int y, std::string_view text, uint8_t colour, int scale = 1);
int text_width_px(std::string_view text, int scale = 1);

// A number in the small digits, one pixel between digits.
void draw_number(Canvas& canvas, int x, int y, int number, uint8_t colour);
int number_width_px(int number);

} // namespace picgen
