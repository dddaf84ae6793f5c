// The VGA card. Registers are kept as written; what they mean for a write or for the picture
// is worked out when they are written (map mask) or when the picture is read (chain-4).
#include "pc/vga.h"

#include <algorithm>
#include <bit>

namespace pc {

namespace {

// 6-bit value of an EGA 64-colour index component: primary bit 2/3, secondary bit 1/3.
uint8_t ega_component(int index, int primary_bit, int secondary_bit) {
    return static_cast<uint8_t>(((index >> primary_bit) & 1) * 42 +
                                ((index >> secondary_bit) & 1) * 21);
}

void ega_colour(int index, uint8_t rgb[3]) {
    rgb[0] = ega_component(index, 2, 5);
    rgb[1] = ega_component(index, 1, 4);
    rgb[2] = ega_component(index, 0, 3);
}

constexpr int text_dac[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

uint32_t to_argb(const uint8_t rgb[3]) {
    auto scale = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
    return 0xFF000000u | scale(rgb[0]) << 16 | scale(rgb[1]) << 8 | scale(rgb[2]);
}

// Register values the BIOS leaves for the two modes the game sets.
struct ModeRegs {
    uint8_t seq2, seq4, misc, gc5, gc6;
    uint8_t crtc[25];
};

constexpr ModeRegs text_regs = {
    0x03, 0x02, 0x67, 0x10, 0x0E, {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                   0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                   0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF}};

constexpr ModeRegs mode13_regs = {
    0x0F, 0x0E, 0x63, 0x40, 0x05, {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                   0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                   0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF}};

} // namespace

const char* screen_name(Screen s) {
    switch (s) {
    case Screen::text80x25:
        return "text80x25";
    case Screen::text80x50:
        return "text80x50";
    case Screen::mode13h:
        return "mode13h";
    case Screen::unchained320x240:
        return "unchained320x240";
    }
    return "text80x25";
}

Vga::Vga() {
    bios_set_mode(0x03);
}

int Vga::text_colour_dac(int colour) {
    return text_dac[colour & 15];
}

void Vga::bios_set_mode(uint8_t mode) {
    const bool graphics = mode == 0x13;
    const ModeRegs& r = graphics ? mode13_regs : text_regs;
    text_mode_ = !graphics;
    font_8x8_ = false;
    seq_ = {0x03, 0x01, r.seq2, 0x00, r.seq4, 0, 0, 0};
    gc_ = {};
    gc_[5] = r.gc5;
    gc_[6] = r.gc6;
    gc_[7] = 0x0F;
    gc_[8] = 0xFF;
    crtc_ = {};
    for (int i = 0; i < 25; ++i)
        crtc_[i] = r.crtc[i];
    misc_ = r.misc;
    set_map_mask(seq_[2]);
    // Each mode set clears the memory its screen shows: the planes, or the text cells.
    if (graphics) {
        planes_.fill(0);
    } else {
        for (uint32_t i = 0; i < text_mem_size; i += 2) {
            text_mem_[i] = ' ';
            text_mem_[i + 1] = 0x07;
        }
    }
    cursor_col_ = cursor_row_ = 0;
    dac_write_comp_ = dac_read_comp_ = 0;
    load_standard_palette();
    touch();
}

void Vga::bios_load_8x8_font() {
    if (!text_mode_) return;
    font_8x8_ = true;
    crtc_[9] = 0x47;
    crtc_[0x12] = 0x8F;
    touch();
}

void Vga::load_standard_palette() {
    for (int i = 0; i < 256; ++i)
        dac_[i][0] = dac_[i][1] = dac_[i][2] = 0;
    if (text_mode_) {
        for (int i = 0; i < 64; ++i)
            ega_colour(i, dac_[i]);
    } else {
        for (int i = 0; i < 16; ++i)
            ega_colour(text_dac[i], dac_[i]);
        static constexpr uint8_t greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                              28, 32, 36, 40, 45, 50, 56, 63};
        for (int i = 0; i < 16; ++i)
            dac_[16 + i][0] = dac_[16 + i][1] = dac_[16 + i][2] = greys[i];
        // Nine hue rings of 24: three brightnesses, each at three saturations.
        static constexpr uint8_t levels[9][5] = {
            {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
            {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
            {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
        // Hue ring as level numbers of (r, g, b): blue, magenta, red, yellow, green, cyan.
        static constexpr uint8_t ring[24][3] = {
            {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
            {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
            {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
        for (int block = 0; block < 9; ++block)
            for (int h = 0; h < 24; ++h)
                for (int c = 0; c < 3; ++c)
                    dac_[32 + block * 24 + h][c] = levels[block][ring[h][c]];
    }
    for (int i = 0; i < 256; ++i)
        dac_argb_[i] = to_argb(dac_[i]);
}

void Vga::set_dac(int index, uint8_t r, uint8_t g, uint8_t b) {
    index &= 0xFF;
    dac_[index][0] = r & 0x3F;
    dac_[index][1] = g & 0x3F;
    dac_[index][2] = b & 0x3F;
    dac_argb_[index] = to_argb(dac_[index]);
    touch();
}

int Vga::single_plane() const {
    switch (write_mask_) {
    case 0x000000FFu: return 0;
    case 0x0000FF00u: return 1;
    case 0x00FF0000u: return 2;
    case 0xFF000000u: return 3;
    default: return -1;
    }
}

void Vga::set_map_mask(uint8_t mask) {
    uint32_t m = 0;
    for (int p = 0; p < 4; ++p)
        if (mask & (1u << p)) m |= 0xFFu << (8 * p);
    write_mask_ = m;
}

void Vga::outb(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C2:
        misc_ = value;
        touch();
        break;
    case 0x3C4:
        seq_index_ = value & 7;
        break;
    case 0x3C5:
        seq_[seq_index_] = value;
        if (seq_index_ == 2) set_map_mask(value);
        touch();
        break;
    case 0x3C7:
        dac_read_index_ = value;
        dac_read_comp_ = 0;
        break;
    case 0x3C8:
        dac_write_index_ = value;
        dac_write_comp_ = 0;
        break;
    case 0x3C9:
        // The DAC takes a colour when its third component arrives, then moves on.
        dac_latch_[dac_write_comp_++] = value & 0x3F;
        if (dac_write_comp_ == 3) {
            set_dac(dac_write_index_, dac_latch_[0], dac_latch_[1], dac_latch_[2]);
            ++dac_write_index_;
            dac_write_comp_ = 0;
        }
        break;
    case 0x3CE:
        gc_index_ = value & 15;
        break;
    case 0x3CF:
        gc_[gc_index_] = value;
        break;
    case 0x3D4:
        crtc_index_ = value & 31;
        break;
    case 0x3D5:
        // Bit 7 of register 11h protects registers 0 to 7, except the overflow's line-compare bit.
        if (crtc_index_ < 8 && (crtc_[0x11] & 0x80)) {
            if (crtc_index_ == 7)
                crtc_[7] = static_cast<uint8_t>((crtc_[7] & ~0x10) | (value & 0x10));
        } else {
            crtc_[crtc_index_] = value;
        }
        touch();
        break;
    default:
        break;
    }
}

void Vga::outw(uint16_t port, uint16_t value) {
    outb(port, static_cast<uint8_t>(value & 0xFF));
    outb(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t Vga::inb(uint16_t port) {
    switch (port) {
    case 0x3C4:
        return seq_index_;
    case 0x3C5:
        return seq_[seq_index_];
    case 0x3C7:
        return dac_write_comp_ == 0 && dac_read_comp_ == 0 ? 0 : 3;
    case 0x3C8:
        return dac_write_index_;
    case 0x3C9: {
        uint8_t v = dac_[dac_read_index_][dac_read_comp_++];
        if (dac_read_comp_ == 3) {
            dac_read_comp_ = 0;
            ++dac_read_index_;
        }
        return v;
    }
    case 0x3CC:
        return misc_;
    case 0x3CE:
        return gc_index_;
    case 0x3CF:
        return gc_[gc_index_];
    case 0x3D4:
        return crtc_index_;
    case 0x3D5:
        return crtc_[crtc_index_];
    case 0x3DA:
        return 0x09; // retrace bits set: waits on them end at once
    default:
        return 0xFF;
    }
}

void Vga::write_a000(uint32_t offset, uint8_t value) {
    offset &= 0xFFFF;
    uint32_t word_index;
    uint32_t mask;
    if (chain4()) {
        word_index = offset & 0xFFFC;
        mask = 0xFFu << (8 * (offset & 3));
    } else {
        word_index = offset;
        mask = write_mask_;
    }
    uint32_t& w = planes_[word_index];
    w = (w & ~mask) | (value * 0x01010101u & mask);
    touch();
}

void Vga::fill_a000(uint32_t offset, uint8_t value, uint32_t n) {
    if (chain4()) {
        for (uint32_t i = 0; i < n; ++i) write_a000(offset + i, value);
        return;
    }
    const uint32_t bits = value * 0x01010101u & write_mask_;
    if (write_mask_ == 0xFFFFFFFFu && offset + n <= plane_size) {
        std::fill_n(planes_.begin() + offset, n, bits); // all four planes: a plain fill
        touch();
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t& w = planes_[(offset + i) & 0xFFFF];
        w = (w & ~write_mask_) | bits;
    }
    touch();
}

void Vga::copy_to_a000(uint32_t offset, const uint8_t* src, uint32_t n) {
    if (chain4()) {
        for (uint32_t i = 0; i < n; ++i) write_a000(offset + i, src[i]);
        return;
    }
    const int plane = single_plane();
    if (plane >= 0) {
        // One plane enabled (a picture copied plane by plane): store straight into its bytes.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(planes_.data());
        const int lane = std::endian::native == std::endian::little ? plane : 3 - plane;
        for (uint32_t i = 0; i < n;) {
            // Up to the end of the 64 KiB window, then on from its start.
            const uint32_t at = (offset + i) & 0xFFFF;
            const uint32_t run = std::min(n - i, plane_size - at);
            uint8_t* dst = bytes + 4 * at + lane;
            for (uint32_t k = 0; k < run; ++k) dst[4 * k] = src[i + k];
            i += run;
        }
        touch();
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t& w = planes_[(offset + i) & 0xFFFF];
        w = (w & ~write_mask_) | (src[i] * 0x01010101u & write_mask_);
    }
    touch();
}

uint8_t Vga::read_a000(uint32_t offset) {
    offset &= 0xFFFF;
    if (chain4()) return static_cast<uint8_t>(planes_[offset & 0xFFFC] >> (8 * (offset & 3)));
    return static_cast<uint8_t>(planes_[offset] >> (8 * (gc_[4] & 3)));
}

void Vga::write_b800(uint32_t offset, uint8_t value) {
    text_mem_[offset & (text_mem_size - 1)] = value;
    touch();
}

uint8_t Vga::read_b800(uint32_t offset) const {
    return text_mem_[offset & (text_mem_size - 1)];
}

void Vga::put_cell(int col, int row, Cell c) {
    if (col < 0 || col >= text_cols || row < 0 || row >= text_rows()) return;
    const uint32_t off = static_cast<uint32_t>(row * text_cols + col) * 2;
    text_mem_[off] = c.ch;
    text_mem_[off + 1] = c.attr;
    touch();
}

Cell Vga::cell(int col, int row) const {
    if (col < 0 || col >= text_cols || row < 0 || row >= text_rows()) return {' ', 0x07};
    const uint32_t off = static_cast<uint32_t>(row * text_cols + col) * 2;
    return {text_mem_[off], text_mem_[off + 1]};
}

void Vga::set_cursor(int col, int row) {
    cursor_col_ = col;
    cursor_row_ = row;
    touch();
}

Screen Vga::screen() const {
    if (text_mode_) return font_8x8_ ? Screen::text80x50 : Screen::text80x25;
    return chain4() ? Screen::mode13h : Screen::unchained320x240;
}

uint8_t Vga::shown_pixel(int x, int y) const {
    const uint32_t start = static_cast<uint32_t>(crtc_[0x0C]) << 8 | crtc_[0x0D];
    if (chain4()) {
        const uint32_t a = (static_cast<uint32_t>(y * 320 + x) + start) & 0xFFFF;
        return static_cast<uint8_t>(planes_[a & 0xFFFC] >> (8 * (a & 3)));
    }
    const uint32_t a = (static_cast<uint32_t>(y * 80 + x / 4) + start) & 0xFFFF;
    return static_cast<uint8_t>(planes_[a] >> (8 * (x & 3)));
}

void Vga::shown_row(int y, uint8_t* out) const {
    const uint32_t start = static_cast<uint32_t>(crtc_[0x0C]) << 8 | crtc_[0x0D];
    if (chain4()) {
        for (int x = 0; x < 320; ++x) {
            const uint32_t a = (static_cast<uint32_t>(y * 320 + x) + start) & 0xFFFF;
            out[x] = static_cast<uint8_t>(planes_[a & 0xFFFC] >> (8 * (a & 3)));
        }
        return;
    }
    // Unchained: one word holds four neighbouring pixels, plane p being pixel 4k + p.
    for (int k = 0; k < 80; ++k) {
        const uint32_t w = planes_[(static_cast<uint32_t>(y * 80 + k) + start) & 0xFFFF];
        out[4 * k] = static_cast<uint8_t>(w);
        out[4 * k + 1] = static_cast<uint8_t>(w >> 8);
        out[4 * k + 2] = static_cast<uint8_t>(w >> 16);
        out[4 * k + 3] = static_cast<uint8_t>(w >> 24);
    }
}

} // namespace pc
