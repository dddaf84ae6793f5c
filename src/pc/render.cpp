// The VGA's output stage: the attribute controller, the character generator with its ROM
// fonts and the DAC, as they turn text cells or planar pixels into what the monitor shows.
// In 9-dot text the ninth column is background, except that the line-drawing codes C0h-DFh
// repeat their eighth column so box lines join up; the cursor is an underline in the cell's
// foreground colour.
#include "pc/render.h"

#include <array>
#include <cstring>
#include <utility>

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

// One row of 80 cells of CellW x CellH dots, one dot line at a time.
template <int CellW, int CellH>
void draw_row(const uint8_t* cells, const uint16_t* glyphs, const TextColours& colour, int row,
              uint32_t* out) {
    constexpr int stride = Vga::text_cols * CellW;
    const DotMasks& masks = dot_masks();
    uint32_t fg[Vga::text_cols], diff[Vga::text_cols];
    const uint16_t* glyph[Vga::text_cols];
    for (int col = 0; col < Vga::text_cols; ++col) {
        const uint8_t attr = cells[2 * col + 1];
        fg[col] = colour[attr & 0x0F];
        diff[col] = fg[col] ^ colour[attr >> 4];
        glyph[col] = glyphs + cells[2 * col] * CellH;
    }
    uint32_t* line = out + static_cast<std::ptrdiff_t>(row) * CellH * stride;
    for (int r = 0; r < CellH; ++r, line += stride) {
        uint32_t* px = line;
        for (int col = 0; col < Vga::text_cols; ++col, px += CellW) {
            const unsigned bits = glyph[col][r];
            const uint32_t bg = fg[col] ^ diff[col];
            const uint32_t* mask = masks[bits >> (CellW - 8)].data();
            for (int x = 0; x < 8; ++x)
                px[x] = bg ^ (diff[col] & mask[x]);
            if constexpr (CellW == 9) px[8] = bg ^ (diff[col] & (0u - (bits & 1u)));
        }
    }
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
    const bool same_size =
        out.width_px == size.width_px && out.height_px == size.height_px &&
        out.argb.size() == static_cast<std::size_t>(size.width_px) * size.height_px;
    const bool same_picture = vga.generation() == last_generation_ && same_size;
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
        last_cursor_row_ = blink == 0 ? at.row : -1;
        return true;
    }

    // The rows drawn last time are still in `out` when it is that frame, on that screen.
    const bool update = same_size && out.argb.data() == last_frame_ && screen == last_screen_;
    out.width_px = size.width_px;
    out.height_px = size.height_px;
    out.argb.resize(static_cast<std::size_t>(size.width_px) * size.height_px);
    if (text)
        render_text(vga, cursor_on_screen && blink == 0, update, out);
    else
        render_graphics(vga, update, out);
    last_generation_ = vga.generation();
    last_blink_ = blink;
    last_frame_ = out.argb.data();
    last_screen_ = screen;
    return true;
}

void Renderer::render_text(const Vga& vga, bool cursor_on, bool update, Frame& out) {
    const GlyphRows& g = glyph_rows();
    const TextCursor cursor =
        cursor_on ? TextCursor{vga.cursor_col(), vga.cursor_row()} : TextCursor{0, -1};
    const TextColours colour = text_colours(vga);
    const int rows = vga.text_rows();
    constexpr std::size_t row_bytes = Vga::text_cols * 2;
    const std::size_t bytes = static_cast<std::size_t>(rows) * row_bytes;
    update = update && last_source_.size() == bytes && colour == last_colours_;
    const uint8_t* cells = vga.text_memory();
    const bool eight = vga.screen() == Screen::text80x50;
    for (int row = 0; row < rows; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * row_bytes;
        // The cursor's old and new rows are drawn again: one to lose it, one to gain it.
        if (update && row != cursor.row && row != last_cursor_row_ &&
            std::memcmp(cells + at, last_source_.data() + at, row_bytes) == 0)
            continue;
        if (eight)
            draw_row<8, 8>(cells + at, g.eight_by_8.data(), colour, row, out.argb.data());
        else
            draw_row<9, 16>(cells + at, g.nine_by_16.data(), colour, row, out.argb.data());
    }
    if (eight)
        draw_cursor<8, 8>(vga, colour, cursor, out.argb.data());
    else
        draw_cursor<9, 16>(vga, colour, cursor, out.argb.data());
    last_source_.assign(cells, cells + bytes);
    last_colours_ = colour;
    last_cursor_row_ = cursor.row;
}

void Renderer::render_graphics(const Vga& vga, bool update, Frame& out) {
    std::array<uint32_t, 256> colour;
    for (int i = 0; i < 256; ++i)
        colour[i] = vga.dac_argb(i);
    // A row's source is the palette indices it shows; a row whose indices and colours are as
    // last drawn is left alone.
    constexpr std::size_t width = 320;
    const std::size_t bytes = width * static_cast<std::size_t>(out.height_px);
    // The palette holds the colours of the last graphics frame, which was on this screen when
    // `update` is true.
    const bool new_colours = palette_.set(colour);
    update = update && last_source_.size() == bytes && !new_colours;
    shown_.resize(bytes);
    vga.shown_picture(shown_.data(), path_);
    if (!update) {
        palette_.row(shown_.data(), bytes, out.argb.data());
    } else {
        for (std::size_t at = 0; at < bytes; at += width)
            if (std::memcmp(shown_.data() + at, last_source_.data() + at, width) != 0)
                palette_.row(shown_.data() + at, width, out.argb.data() + at);
    }
    std::swap(shown_, last_source_);
    last_cursor_row_ = -1;
}

} // namespace pc
