// The VGA's output stage: turns the card's memory, registers and DAC into an ARGB frame,
// as the monitor would show it (9x16 cells in 80x25, 8x8 cells in 80x50, 320x200 and
// 320x240 graphics), with the blinking hardware cursor in text modes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/pixel_rows.h"
#include "pc/vga.h"

namespace pc {

struct Frame {
    int width_px = 0;
    int height_px = 0;
    std::vector<uint32_t> argb; // 0xFFRRGGBB, row after row
};

// Frame sizes: 720x400 (80x25), 640x400 (80x50), 320x200 (13h), 320x240 (unchained).
// Every picture is meant to be shown at 4:3.
class Renderer {
  public:
    // `path`: how graphics pixels are worked out; the fastest this CPU has unless a test or
    // benchmark asks for another.
    explicit Renderer(pixel_rows::Path path = pixel_rows::best_path())
        : path_(path), palette_(path) {}

    // Redraws `out` when the card changed since the last call or the cursor blink phase
    // flipped; returns true when `out` was redrawn. A fresh Renderer always draws. When `out`
    // is the frame it drew last, on the same screen with the same colours, only the rows
    // whose cells or pixels differ from that frame's are drawn again.
    bool render(const Vga& vga, uint64_t now_ms, Frame& out);
    // Forget the last frame so the next render draws in full.
    void invalidate() {
        last_generation_ = 0;
        last_frame_ = nullptr;
    }

    // Cursor blink: shown for this long, then hidden for this long.
    static constexpr uint64_t cursor_half_period_ms = 133;

  private:
    void render_text(const Vga& vga, bool cursor_on, bool update, Frame& out);
    void render_graphics(const Vga& vga, bool update, Frame& out);

    uint64_t last_generation_ = 0;
    int last_blink_ = -1;
    // What the last full or partial frame was drawn from: the frame's pixels, its screen, the
    // text colours (the graphics colours are in palette_), the text cells or the palette
    // indices of the shown pixels, and the cursor cell.
    const uint32_t* last_frame_ = nullptr;
    Screen last_screen_ = Screen::text80x25;
    std::array<uint32_t, 16> last_colours_{};
    std::vector<uint8_t> last_source_;
    int last_cursor_row_ = -1;
    pixel_rows::Path path_;
    pixel_rows::Palette palette_; // the graphics colours, ready for lookups
    std::vector<uint8_t> shown_;  // the graphics picture being drawn (then kept as last_source_)
};

// The VGA ROM fonts' glyphs in code page 865, one byte a row, bit 7 the leftmost pixel.
extern const uint8_t font_8x16[256 * 16];
extern const uint8_t font_8x8[256 * 8];

} // namespace pc
