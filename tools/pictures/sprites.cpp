// Drawing of character-row sprites.
#include "sprites.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace picgen {

int sprite_width(const Sprite& sprite) {
    return sprite.empty() ? 0 : static_cast<int>(std::strlen(sprite.front()));
}

int sprite_height(const Sprite& sprite) {
    return static_cast<int>(sprite.size());
}

void draw_sprite(Canvas& canvas, int x, int y, const Sprite& sprite,
                 std::initializer_list<Ink> inks) {
    for (int row = 0; row < sprite_height(sprite); ++row) {
        const char* line = sprite[row];
        for (int col = 0; line[col] != '\0'; ++col) {
            if (line[col] == '.') continue;
            const Ink* ink = nullptr;
            for (const Ink& candidate : inks)
                if (candidate.key == line[col]) ink = &candidate;
            if (!ink)
                throw std::logic_error(std::string("sprite character without ink: ") + line[col]);
            canvas.set(x + col, y + row, ink->colour);
        }
    }
}

void draw_sprite_centred(Canvas& canvas, double centre_x, double centre_y, const Sprite& sprite,
                         std::initializer_list<Ink> inks) {
    const int x = static_cast<int>(std::lround(centre_x - sprite_width(sprite) / 2.0));
    const int y = static_cast<int>(std::lround(centre_y - sprite_height(sprite) / 2.0));
    draw_sprite(canvas, x, y, sprite, inks);
}

} // namespace picgen
