// The VGA's output stage: the attribute controller, the character generator with its ROM
// fonts and the DAC, as they turn text cells or planar pixels into what the monitor shows.
// In 9-dot text the ninth column is background, except that the line-drawing codes C0h-DFh
// repeat their eighth column so box lines join up; the cursor is an underline in the cell's
// foreground colour.
#include "pc/render.h"

#include <array>

namespace pc {

namespace {

struct ScreenSize {
    int width_px;
    int height_px;
};

ScreenSize screen_size(Screen s) {
    switch (s) {
    case Screen::text80x25:
        return {720, 400};
    case Screen::text80x50:
        return {640, 400};
    case Screen::mode13h:
        return {320, 200};
    case Screen::unchained320x240:
        return {320, 240};
    }
    return {720, 400};
}

// Glyph rows as the character generator shifts them out: bit (width - 1) is the leftmost
// dot. For 9-dot cells the ninth column is already applied.
struct GlyphRows {
    std::array<uint16_t, 256 * 16> nine_by_16;
    std::array<uint16_t, 256 * 8> eight_by_8;
};

const GlyphRows& glyph_rows() {
    static const GlyphRows rows = [] {
        GlyphRows g{};
        for (int code = 0; code < 256; ++code) {
            const bool line_graphics = code >= 0xC0 && code <= 0xDF;
            for (int r = 0; r < 16; ++r) {
                const unsigned bits = font_8x16[code * 16 + r];
                g.nine_by_16[code * 16 + r] =
                    static_cast<uint16_t>(bits << 1 | (line_graphics ? bits & 1 : 0));
            }
            for (int r = 0; r < 8; ++r)
                g.eight_by_8[code * 8 + r] = font_8x8[code * 8 + r];
        }
        return g;
    }();
    return rows;
}

// For each pattern of 8 dots, a mask per dot (all ones where the dot is set), so a glyph row
// becomes pixels without a test per dot.
using DotMasks = std::array<std::array<uint32_t, 8>, 256>;
const DotMasks& dot_masks() {
    static const DotMasks masks = [] {
        DotMasks m{};
        for (unsigned bits = 0; bits < 256; ++bits)
            for (int x = 0; x < 8; ++x)
                m[bits][x] = (bits >> (7 - x)) & 1 ? ~0u : 0u;
        return m;
    }();
    return masks;
}

struct TextCursor {
    int col;
    int row; // -1: not shown
};

using TextColours = std::array<uint32_t, 16>;

TextColours text_colours(const Vga& vga) {
    TextColours colour;
    for (int c = 0; c < 16; ++c)
        colour[c] = vga.dac_argb(Vga::text_colour_dac(c));
    return colour;
}

// One cell of CellW x CellH dots; `out` is the frame, 80 cells wide.
template <int CellW, int CellH>
void draw_cell(const Vga& vga, const uint16_t* glyphs, const TextColours& colour, int col, int row,
               uint32_t* out) {
    constexpr int stride = Vga::text_cols * CellW;
    const DotMasks& masks = dot_masks();
    const Cell cell = vga.cell(col, row);
    const uint32_t fg = colour[cell.attr & 0x0F];
    const uint32_t bg = colour[cell.attr >> 4];
    const uint32_t diff = fg ^ bg;
    const uint16_t* glyph = glyphs + cell.ch * CellH;
    uint32_t* line = out + static_cast<std::ptrdiff_t>(row) * CellH * stride + col * CellW;
    for (int r = 0; r < CellH; ++r, line += stride) {
        const unsigned bits = glyph[r];
        const uint32_t* mask = masks[bits >> (CellW - 8)].data();
        for (int x = 0; x < 8; ++x)
            line[x] = bg ^ (diff & mask[x]);
        if constexpr (CellW == 9) line[8] = bg ^ (diff & (0u - (bits & 1u)));
    }
}

// The cursor: the cell's last two dot rows in its foreground colour.
template <int CellW, int CellH>
void draw_cursor(const Vga& vga, const TextColours& colour, TextCursor cursor, uint32_t* out) {
    if (cursor.row < 0) return;
    constexpr int stride = Vga::text_cols * CellW;
    const uint32_t fg = colour[vga.cell(cursor.col, cursor.row).attr & 0x0F];
    uint32_t* line = out + (static_cast<std::ptrdiff_t>(cursor.row) * CellH + CellH - 2) * stride +
                     cursor.col * CellW;
    for (int r = 0; r < 2; ++r, line += stride)
        for (int x = 0; x < CellW; ++x)
            line[x] = fg;
}

// One text screen of 80 x `rows` cells of CellW x CellH dots.
template <int CellW, int CellH>
void draw_cells(const Vga& vga, const uint16_t* glyphs, int rows, TextCursor cursor,
                uint32_t* out) {
    const TextColours colour = text_colours(vga);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < Vga::text_cols; ++col)
            draw_cell<CellW, CellH>(vga, glyphs, colour, col, row, out);
    draw_cursor<CellW, CellH>(vga, colour, cursor, out);
}

// Only the cursor's cell, for a blink while nothing else changed.
template <int CellW, int CellH>
void draw_cursor_cell(const Vga& vga, const uint16_t* glyphs, TextCursor at, bool shown,
                      uint32_t* out) {
    const TextColours colour = text_colours(vga);
    draw_cell<CellW, CellH>(vga, glyphs, colour, at.col, at.row, out);
    if (shown) draw_cursor<CellW, CellH>(vga, colour, at, out);
}

} // namespace

bool Renderer::render(const Vga& vga, uint64_t now_ms, Frame& out) {
    const Screen screen = vga.screen();
    const ScreenSize size = screen_size(screen);
    const bool text = vga.is_text();
    const bool cursor_on_screen = text && vga.cursor_col() >= 0 &&
                                  vga.cursor_col() < Vga::text_cols && vga.cursor_row() >= 0 &&
                                  vga.cursor_row() < vga.text_rows();
    // Shown in the first half period, hidden in the second.
    const int blink = static_cast<int>((now_ms / cursor_half_period_ms) & 1);
    const bool same_picture =
        vga.generation() == last_generation_ && out.width_px == size.width_px &&
        out.height_px == size.height_px &&
        out.argb.size() == static_cast<std::size_t>(size.width_px) * size.height_px;
    if (same_picture && (!cursor_on_screen || blink == last_blink_)) return false;
    if (same_picture) {
        // A blink alone: the rest of the frame is as it was.
        const GlyphRows& g = glyph_rows();
        const TextCursor at{vga.cursor_col(), vga.cursor_row()};
        if (screen == Screen::text80x50)
            draw_cursor_cell<8, 8>(vga, g.eight_by_8.data(), at, blink == 0, out.argb.data());
        else
            draw_cursor_cell<9, 16>(vga, g.nine_by_16.data(), at, blink == 0, out.argb.data());
        last_blink_ = blink;
        return true;
    }

    out.width_px = size.width_px;
    out.height_px = size.height_px;
    out.argb.resize(static_cast<std::size_t>(size.width_px) * size.height_px);
    if (text)
        render_text(vga, cursor_on_screen && blink == 0, out);
    else
        render_graphics(vga, out);
    last_generation_ = vga.generation();
    last_blink_ = blink;
    return true;
}

void Renderer::render_text(const Vga& vga, bool cursor_on, Frame& out) {
    const GlyphRows& g = glyph_rows();
    const TextCursor cursor =
        cursor_on ? TextCursor{vga.cursor_col(), vga.cursor_row()} : TextCursor{0, -1};
    if (vga.screen() == Screen::text80x50)
        draw_cells<8, 8>(vga, g.eight_by_8.data(), vga.text_rows(), cursor, out.argb.data());
    else
        draw_cells<9, 16>(vga, g.nine_by_16.data(), vga.text_rows(), cursor, out.argb.data());
}

void Renderer::render_graphics(const Vga& vga, Frame& out) {
    uint32_t* px = out.argb.data();
    uint8_t row[320];
    for (int y = 0; y < out.height_px; ++y) {
        vga.shown_row(y, row);
        for (int x = 0; x < out.width_px; ++x)
            *px++ = vga.dac_argb(row[x]);
    }
}

} // namespace pc
