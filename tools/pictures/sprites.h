// Small pictures written as rows of characters, one character a pixel.
#pragma once

#include "canvas.h"

#include <initializer_list>
#include <vector>

namespace picgen {

// The rows of a sprite; '.' is a pixel left as it is.
using Sprite = std::vector<const char*>;

// Which palette index a sprite character stands for.
struct Ink {
    char key;
    uint8_t colour;
};

int sprite_width(const Sprite& sprite);
int sprite_height(const Sprite& sprite);

// Draws the sprite with its top-left corner at (x, y). A character without an ink is a
// mistake in the drawing and throws std::logic_error.
void draw_sprite(Canvas& canvas, int x, int y, const Sprite& sprite,
                 std::initializer_list<Ink> inks);
// The same with the sprite's middle on (centre_x, centre_y), rounded to whole pixels.
void draw_sprite_centred(Canvas& canvas, double centre_x, double centre_y, const Sprite& sprite,
                         std::initializer_list<Ink> inks);

} // namespace picgen
