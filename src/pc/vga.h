// The VGA card: text memory at B800h, four 64 KiB planes at A000h, the DAC and the
// sequencer, graphics controller, CRT controller and miscellaneous output registers.
// A BIOS mode set clears the screen and loads the standard palette; which picture the
// card shows (text, chained 320x200, unchained 320x240) follows from the registers.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/pixel_rows.h"

namespace pc {

enum class Screen : uint8_t { text80x25, text80x50, mode13h, unchained320x240 };

const char* screen_name(Screen s);

struct Cell {
    uint8_t ch;
    uint8_t attr;
};

class Vga {
  public:
    static constexpr int text_cols = 80;
    static constexpr uint32_t text_mem_size = 0x8000;
    static constexpr uint32_t plane_size = 0x10000;

    Vga();

    // BIOS INT 10h AH=00h: 0x03 (80x25 text) or 0x13 (320x200x256). Other modes act as 0x03.
    void bios_set_mode(uint8_t mode);
    // BIOS INT 10h AX=1112h: load the 8x8 font, giving 50 text rows.
    void bios_load_8x8_font();

    // Drawless (for play-outs no one watches): writes to the planes and the DAC are dropped,
    // and a mode set leaves the DAC as it was. Text memory, the cursor and every register
    // that decides the screen's mode work as ever. Off again, the picture and the palette
    // are stale until the program draws them anew.
    void set_drawless(bool on) { drawless_ = on; }
    bool drawless() const { return drawless_; }

    // I/O ports. outw writes the low byte to `port` and the high byte to `port + 1`.
    // The DAC's data port and the sequencer as one word (the map mask before each pixel of
    // a planar picture) are taken here: a palette is 768 writes, a picture a mask a pixel.
    void outb(uint16_t port, uint8_t value) {
        if (port == 0x3C9) {
            if (!drawless_) dac_data_write(value);
        } else {
            outb_other(port, value);
        }
    }
    void outw(uint16_t port, uint16_t value) {
        if (port == 0x3C4) {
            seq_index_ = value & 7;
            write_seq(static_cast<uint8_t>(value >> 8));
        } else {
            outb(port, static_cast<uint8_t>(value));
            outb(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
        }
    }
    uint8_t inb(uint16_t port);

    // Memory at segment A000h (graphics) and B800h (text).
    void write_a000(uint32_t offset, uint8_t value) {
        if (drawless_) return;
        offset &= 0xFFFF;
        if (clear_pending_) settle();
        if (chain4()) {
            const uint32_t at = offset & 0xFFFC;
            planes_[offset & 3][at] = value;
            offset = at;
        } else if (single_plane_ >= 0) {
            // A pixel of a planar picture: the map mask names its plane.
            planes_[static_cast<unsigned>(single_plane_)][offset] = value;
        } else {
            write_a000_planes(offset, value);
        }
        note_plane_write(offset, offset + 1);
        touch();
    }
    // n bytes written one after another from `offset` (wrapping at 64 KiB), as a CPU string
    // store would: every byte goes through the map mask, like write_a000.
    void fill_a000(uint32_t offset, uint8_t value, uint32_t n);
    void copy_to_a000(uint32_t offset, const uint8_t* src, uint32_t n);
    uint8_t read_a000(uint32_t offset);
    void write_b800(uint32_t offset, uint8_t value);
    uint8_t read_b800(uint32_t offset) const;

    // Text cells, 0-based column and row; out-of-range positions are ignored / read blank.
    void put_cell(int col, int row, Cell c) {
        if (col < 0 || col >= text_cols || row < 0 || row >= text_rows()) return;
        const uint32_t off = static_cast<uint32_t>(row * text_cols + col) * 2;
        text_mem_[off] = c.ch;
        text_mem_[off + 1] = c.attr;
        note_text_write(off + 2);
        touch();
    }
    Cell cell(int col, int row) const {
        if (col < 0 || col >= text_cols || row < 0 || row >= text_rows()) return {' ', 0x07};
        const uint32_t off = static_cast<uint32_t>(row * text_cols + col) * 2;
        return {text_mem_[off], text_mem_[off + 1]};
    }
    // n characters in one attribute from (col, row) along the row; cells past its end are
    // left out.
    void put_text(int col, int row, const char* chars, int n, uint8_t attr);
    // Whole rows of the screen at once: `n` rows from `row` set to one cell, and rows
    // [from + 1, from + n) moved up by one (a scroll). Rows off the screen are left out.
    void fill_rows(int row, int n, Cell c);
    void scroll_rows_up(int from, int n);

    // Hardware cursor, 0-based.
    void set_cursor(int col, int row) {
        cursor_col_ = col;
        cursor_row_ = row;
        touch();
    }
    int cursor_col() const { return cursor_col_; }
    int cursor_row() const { return cursor_row_; }

    // What the card shows now.
    Screen screen() const;
    bool is_text() const { return text_mode_; }
    int text_rows() const { return font_8x8_ ? 50 : 25; }
    int gfx_width() const { return 320; }
    int gfx_height() const { return screen() == Screen::unchained320x240 ? 240 : 200; }
    // The palette index shown at (x, y) of the graphics screen.
    uint8_t shown_pixel(int x, int y) const;
    // The 320 palette indices of row y, as shown_pixel gives them, in one pass.
    void shown_row(int y, uint8_t* out) const;
    // Every row's indices, one after another: gfx_width() x gfx_height() bytes.
    void shown_picture(uint8_t* out, pixel_rows::Path path = pixel_rows::best_path()) const;

    // DAC entries as 6-bit components, and as 0xFFRRGGBB with 6-bit values scaled to 8 bits.
    uint8_t dac(int index, int component) const { return dac_[index][component]; }
    void set_dac(int index, uint8_t r, uint8_t g, uint8_t b);
    uint32_t dac_argb(int index) const { return dac_argb_[index]; }
    // DAC entry that text colour 0..15 is shown through (attribute controller palette).
    static int text_colour_dac(int colour);

    // Plane p as stored, and the CRTC start address: where the shown picture begins.
    const uint8_t* plane(int p) const {
        if (clear_pending_) settle();
        return planes_[p & 3].data();
    }
    uint32_t start_address() const { return static_cast<uint32_t>(crtc_[0x0C]) << 8 | crtc_[0x0D]; }
    // The text memory as stored (row after row of character and attribute bytes).
    const uint8_t* text_memory() const { return text_mem_.data(); }

    // Bumped on every change that can alter the picture.
    uint64_t generation() const { return generation_; }

    // Raw register access for tests and dumps.
    uint8_t seq_reg(int i) const { return seq_[i & 7]; }
    uint8_t crtc_reg(int i) const { return crtc_[i & 31]; }
    uint8_t misc_output() const { return misc_; }

  private:
    void load_standard_palette();
    void touch() { ++generation_; }
    void outb_other(uint16_t port, uint8_t value);
    void dac_data_write(uint8_t value);
    void write_a000_planes(uint32_t offset, uint8_t value);
    // To the register seq_index_ selects. Only the memory mode (chain-4) changes the
    // picture; the map mask and the reset register change what later stores do.
    void write_seq(uint8_t value) {
        if (seq_index_ == 2)
            set_map_mask(value);
        else if (seq_index_ == 4 && ((seq_[4] ^ value) & 0x08))
            touch();
        seq_[seq_index_] = value;
    }
    void set_map_mask(uint8_t value) {
        // The one plane each mask enables, or -1.
        static constexpr int8_t single[16] = {-1, 0, 1, -1, 2, -1, -1, -1,
                                              3,  -1, -1, -1, -1, -1, -1, -1};
        map_mask_ = value & 0x0F;
        single_plane_ = single[map_mask_];
    }
    bool chain4() const { return (seq_[4] & 0x08) != 0; }
    // Plane offsets [lo, hi) were written; bytes outside have stayed zero since the last
    // clear, so a clear or a zero fill there has nothing to do.
    void note_plane_write(uint32_t lo, uint32_t hi) {
        planes_lo_ = std::min(planes_lo_, lo);
        planes_hi_ = std::max(planes_hi_, hi);
    }
    void clear_planes();
    // Stores the zeros of a clear that was put off (see zero_lo_).
    void settle() const;
    // Where offset `offset` lies in each plane, for the picture's bulk reads.
    std::array<const uint8_t*, 4> planes_at(uint32_t offset) const {
        return {planes_[0].data() + offset, planes_[1].data() + offset, planes_[2].data() + offset,
                planes_[3].data() + offset};
    }
    // A string store of plane p's [lo, hi) will replace what is there: the part of a put-off
    // clear it covers need not be stored.
    void cover(int p, uint32_t lo, uint32_t hi);
    // Text memory from this byte on holds blanks in light grey since the last mode set.
    void note_text_write(uint32_t end) { text_hi_ = std::max(text_hi_, end); }
    void fill_a000_chained(uint32_t offset, uint8_t value, uint32_t n);
    void copy_to_a000_chained(uint32_t offset, const uint8_t* src, uint32_t n);

    bool text_mode_ = true;
    bool font_8x8_ = false;
    int cursor_col_ = 0;
    int cursor_row_ = 0;

    std::array<uint8_t, text_mem_size> text_mem_{};
    uint32_t text_hi_ = text_mem_size;
    // Four planes one after another, so a string store under the map mask is one memcpy or
    // memset per enabled plane. Chained, address a is byte a & ~3 of plane a & 3.
    // Mutable for settle(): what a reader sees of them does not change.
    mutable std::array<std::array<uint8_t, plane_size>, 4> planes_{};
    uint32_t planes_lo_ = plane_size;
    uint32_t planes_hi_ = 0;
    // Bytes [zero_lo_[p], zero_hi_[p]) of plane p are zero but not yet stored: a mode set's
    // clear waits, as the picture stored next usually covers it. Anything but a string store
    // stores the zeros first.
    mutable std::array<uint32_t, 4> zero_lo_{};
    mutable std::array<uint32_t, 4> zero_hi_{};
    mutable bool clear_pending_ = false;
    uint8_t map_mask_ = 0x0F; // sequencer register 2's plane bits
    int single_plane_ = -1;   // the one plane the map mask enables, or -1

    std::array<uint8_t, 8> seq_{};
    std::array<uint8_t, 16> gc_{};
    std::array<uint8_t, 32> crtc_{};
    uint8_t misc_ = 0x67;
    uint8_t seq_index_ = 0;
    uint8_t gc_index_ = 0;
    uint8_t crtc_index_ = 0;

    uint8_t dac_[256][3] = {};
    std::array<uint32_t, 256> dac_argb_{};
    uint8_t dac_write_index_ = 0;
    uint8_t dac_read_index_ = 0;
    uint8_t dac_write_comp_ = 0;
    uint8_t dac_read_comp_ = 0;
    uint8_t dac_latch_[3] = {};

    uint64_t generation_ = 1;
    bool drawless_ = false;
};

} // namespace pc
