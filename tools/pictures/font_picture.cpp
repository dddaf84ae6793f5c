// The font picture: glyph k in rows 8k to 8k + 7, ink 0 on background 1.
#include "font_picture.h"

#include "glyphs.h"

namespace picgen {

Canvas draw_font() {
    constexpr uint8_t ink = 0;
    constexpr uint8_t paper = 1;
    Canvas canvas(glyph_width_px, glyph_height_px * glyph_count, paper);
    // The game never shows this palette; it only makes the file easy to look at.
    canvas.set_palette(ink, rgb(0, 0, 0));
    canvas.set_palette(paper, rgb(255, 255, 255));
    for (int glyph = 0; glyph < glyph_count; ++glyph)
        for (int y = 0; y < glyph_height_px; ++y)
            for (int x = 0; x < glyph_width_px; ++x)
                if (glyph_ink(glyph, x, y)) canvas.set(x, glyph * glyph_height_px + y, ink);
    return canvas;
}

} // namespace picgen
