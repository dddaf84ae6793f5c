// The VGA card. Registers are kept as written; what they mean for a write or for the picture
// is worked out when they are written (map mask) or when the picture is read (chain-4).
#include "pc/vga.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// 6-bit DAC components in their places of 0xFFRRGGBB, scaled to 8 bits: [component][value].
constexpr auto argb_parts = [] {
    std::array<std::array<uint32_t, 64>, 3> t{};
    for (uint32_t v = 0; v < 64; ++v)
        for (int c = 0; c < 3; ++c)
            t[c][v] = ((v << 2) | (v >> 4)) << (16 - 8 * c);
    return t;
}();

uint32_t to_argb(const uint8_t rgb[3]) {
    return 0xFF000000u | argb_parts[0][rgb[0] & 0x3F] | argb_parts[1][rgb[1] & 0x3F] |
           argb_parts[2][rgb[2] & 0x3F];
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

// `bytes` (even) of text memory set to one cell: a row's worth of cells built in place, then
// what is done copied after itself, twice as much each time (a screen in a few copies).
void fill_cells(uint8_t* p, uint32_t bytes, Cell c) {
    const uint32_t first = std::min<uint32_t>(bytes, Vga::text_cols * 2);
    for (uint32_t i = 0; i + 1 < first; i += 2) {
        p[i] = c.ch;
        p[i + 1] = c.attr;
    }
    for (uint32_t done = first; done < bytes;) {
        const uint32_t n = std::min(bytes - done, done);
        std::memcpy(p + done, p, n);
        done += n;
    }
}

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
        clear_planes();
    } else {
        // Blank cells (' ', light grey) up to the last byte written.
        fill_cells(text_mem_.data(), (text_hi_ + 1) & ~1u, {' ', 0x07});
        text_hi_ = 0;
    }
    cursor_col_ = cursor_row_ = 0;
    dac_write_comp_ = dac_read_comp_ = 0;
    if (!drawless_) load_standard_palette();
    touch();
}

void Vga::clear_planes() {
    if (planes_lo_ < planes_hi_) {
        for (int p = 0; p < 4; ++p) {
            // Joined with a clear still waiting: bytes between the two are zero already.
            const bool waiting = zero_lo_[p] < zero_hi_[p];
            zero_lo_[p] = waiting ? std::min(zero_lo_[p], planes_lo_) : planes_lo_;
            zero_hi_[p] = waiting ? std::max(zero_hi_[p], planes_hi_) : planes_hi_;
        }
        clear_pending_ = true;
    }
    planes_lo_ = plane_size;
    planes_hi_ = 0;
}

void Vga::settle() const {
    for (int p = 0; p < 4; ++p) {
        if (zero_lo_[p] < zero_hi_[p])
            std::memset(planes_[p].data() + zero_lo_[p], 0, zero_hi_[p] - zero_lo_[p]);
        zero_lo_[p] = zero_hi_[p] = 0;
    }
    clear_pending_ = false;
}

void Vga::cover(int p, uint32_t lo, uint32_t hi) {
    uint32_t& zlo = zero_lo_[p];
    uint32_t& zhi = zero_hi_[p];
    if (zlo >= zhi || hi <= zlo || lo >= zhi) return;
    if (lo <= zlo && hi >= zhi) {
        zlo = zhi = 0;
    } else if (lo <= zlo) {
        zlo = hi;
    } else if (hi >= zhi) {
        zhi = lo;
    } else {
        // Inside: the zeros on both sides are stored now.
        std::memset(planes_[p].data() + zlo, 0, zhi - zlo);
        zlo = zhi = 0;
    }
    clear_pending_ = false;
    for (int q = 0; q < 4; ++q)
        clear_pending_ = clear_pending_ || zero_lo_[q] < zero_hi_[q];
}

void Vga::bios_load_8x8_font() {
    if (!text_mode_) return;
    font_8x8_ = true;
    crtc_[9] = 0x47;
    crtc_[0x12] = 0x8F;
    touch();
}

namespace {

// The DAC as the BIOS loads it for a mode: 6-bit components and their ARGB colours.
struct StandardPalette {
    uint8_t dac[256][3];
    std::array<uint32_t, 256> argb;
};

StandardPalette make_standard_palette(bool text) {
    StandardPalette p{};
    auto& dac = p.dac;
    if (text) {
        for (int i = 0; i < 64; ++i)
            ega_colour(i, dac[i]);
    } else {
        for (int i = 0; i < 16; ++i)
            ega_colour(text_dac[i], dac[i]);
        static constexpr uint8_t greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                              28, 32, 36, 40, 45, 50, 56, 63};
        for (int i = 0; i < 16; ++i)
            dac[16 + i][0] = dac[16 + i][1] = dac[16 + i][2] = greys[i];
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
                    dac[32 + block * 24 + h][c] = levels[block][ring[h][c]];
    }
    for (int i = 0; i < 256; ++i)
        p.argb[i] = to_argb(dac[i]);
    return p;
}

} // namespace

void Vga::load_standard_palette() {
    static const StandardPalette text = make_standard_palette(true);
    static const StandardPalette graphics = make_standard_palette(false);
    const StandardPalette& p = text_mode_ ? text : graphics;
    std::memcpy(dac_, p.dac, sizeof dac_);
    dac_argb_ = p.argb;
}

void Vga::set_dac(int index, uint8_t r, uint8_t g, uint8_t b) {
    if (drawless_) return;
    index &= 0xFF;
    dac_[index][0] = r & 0x3F;
    dac_[index][1] = g & 0x3F;
    dac_[index][2] = b & 0x3F;
    dac_argb_[index] = to_argb(dac_[index]);
    touch();
}

void Vga::dac_data_write(uint8_t value) {
    // The DAC takes a colour when its third component arrives, then moves on.
    dac_latch_[dac_write_comp_++] = value & 0x3F;
    if (dac_write_comp_ == 3) {
        const uint8_t index = dac_write_index_++;
        std::memcpy(dac_[index], dac_latch_, 3);
        dac_argb_[index] = to_argb(dac_latch_);
        dac_write_comp_ = 0;
        touch();
    }
}

void Vga::outb_other(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C2:
        misc_ = value;
        touch();
        break;
    case 0x3C4:
        seq_index_ = value & 7;
        break;
    case 0x3C5:
        write_seq(value);
        break;
    case 0x3C7:
        dac_read_index_ = value;
        dac_read_comp_ = 0;
        break;
    case 0x3C8:
        dac_write_index_ = value;
        dac_write_comp_ = 0;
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

void Vga::write_a000_planes(uint32_t offset, uint8_t value) {
    for (int p = 0; p < 4; ++p)
        if (map_mask_ & (1u << p)) planes_[p][offset] = value;
}

void Vga::fill_a000_chained(uint32_t offset, uint8_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = (offset + i) & 0xFFFF;
        planes_[a & 3][a & 0xFFFC] = value;
    }
}

void Vga::copy_to_a000_chained(uint32_t offset, const uint8_t* src, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = (offset + i) & 0xFFFF;
        planes_[a & 3][a & 0xFFFC] = src[i];
    }
}

namespace {

// A string store of n bytes from `offset` in plane-offset runs that end at the 64 KiB wrap:
// f(plane offset, index into the string, length) for each run.
template <typename F> void for_each_run(uint32_t offset, uint32_t n, F f) {
    for (uint32_t i = 0; i < n;) {
        const uint32_t at = (offset + i) & 0xFFFF;
        const uint32_t run = std::min(n - i, Vga::plane_size - at);
        f(at, i, run);
        i += run;
    }
}

} // namespace

void Vga::fill_a000(uint32_t offset, uint8_t value, uint32_t n) {
    if (n == 0 || drawless_) return;
    offset &= 0xFFFF;
    // Zeros over zeros still waiting to be stored change nothing.
    if (clear_pending_ && (value != 0 || chain4())) settle();
    if (chain4()) {
        fill_a000_chained(offset, value, n);
        if (n >= plane_size || offset + n > plane_size)
            note_plane_write(0, plane_size);
        else
            note_plane_write(offset & 0xFFFC, ((offset + n - 1) & 0xFFFC) + 1);
        touch();
        return;
    }
    for_each_run(offset, n, [&](uint32_t at, uint32_t, uint32_t run) {
        uint32_t lo = at, hi = at + run;
        if (value == 0) {
            // Zeros over bytes that are zero already change nothing.
            lo = std::max(lo, planes_lo_);
            hi = std::min(hi, planes_hi_);
            if (lo >= hi) return;
        }
        for (int p = 0; p < 4; ++p)
            if (map_mask_ & (1u << p)) std::memset(planes_[p].data() + lo, value, hi - lo);
        if (value != 0) {
            note_plane_write(lo, hi);
        } else if (map_mask_ == 0x0F) {
            // The written part is zero again in every plane: shrink the record from its ends.
            if (lo <= planes_lo_) planes_lo_ = std::max(planes_lo_, hi);
            if (hi >= planes_hi_) planes_hi_ = std::min(planes_hi_, lo);
            if (planes_lo_ >= planes_hi_) {
                planes_lo_ = plane_size;
                planes_hi_ = 0;
            }
        }
    });
    touch();
}

void Vga::copy_to_a000(uint32_t offset, const uint8_t* src, uint32_t n) {
    if (n == 0 || drawless_) return;
    offset &= 0xFFFF;
    if (chain4()) {
        if (clear_pending_) settle();
        copy_to_a000_chained(offset, src, n);
        if (n >= plane_size || offset + n > plane_size)
            note_plane_write(0, plane_size);
        else
            note_plane_write(offset & 0xFFFC, ((offset + n - 1) & 0xFFFC) + 1);
        touch();
        return;
    }
    for_each_run(offset, n, [&](uint32_t at, uint32_t i, uint32_t run) {
        for (int p = 0; p < 4; ++p) {
            if (!(map_mask_ & (1u << p))) continue;
            if (clear_pending_) cover(p, at, at + run);
            std::memcpy(planes_[p].data() + at, src + i, run);
        }
        note_plane_write(at, at + run);
    });
    touch();
}

uint8_t Vga::read_a000(uint32_t offset) {
    offset &= 0xFFFF;
    if (clear_pending_) settle();
    if (chain4()) return planes_[offset & 3][offset & 0xFFFC];
    return planes_[gc_[4] & 3][offset];
}

void Vga::write_b800(uint32_t offset, uint8_t value) {
    offset &= text_mem_size - 1;
    text_mem_[offset] = value;
    note_text_write(offset + 1);
    touch();
}

uint8_t Vga::read_b800(uint32_t offset) const {
    return text_mem_[offset & (text_mem_size - 1)];
}

namespace {

#if defined(__SSE2__)
// Cells k to k + 7 (chars[k..k+8) with the attribute), or k to k + 15.
void store8(uint8_t* cell, const char* chars, int k, __m128i attr16) {
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * k), _mm_unpacklo_epi8(c, attr16));
}
void store16(uint8_t* cell, const char* chars, int k, __m128i attr16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * k), _mm_unpacklo_epi8(c, attr16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * k + 16), _mm_unpackhi_epi8(c, attr16));
}
#endif

// n cells (n > 0) from `cell` on: chars[i] with the attribute.
void store_cells(uint8_t* cell, const char* chars, int n, uint8_t attr) {
#if defined(__SSE2__)
    // Sixteen or eight cells a store, the last store overlapping the one before rather than
    // a tail cell by cell.
    const __m128i attr16 = _mm_set1_epi8(static_cast<char>(attr));
    if (n >= 16) {
        for (int i = 0; i + 16 <= n; i += 16)
            store16(cell, chars, i, attr16);
        if (n % 16 != 0) store16(cell, chars, n - 16, attr16);
        return;
    }
    if (n >= 8) {
        store8(cell, chars, 0, attr16);
        store8(cell, chars, n - 8, attr16);
        return;
    }
#endif
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four cells a store: characters to every other byte, the attribute between.
        const uint64_t attrs = 0x0100010001000100ull * attr;
        for (; i + 4 <= n; i += 4) {
            uint32_t four;
            std::memcpy(&four, chars + i, 4);
            uint64_t x = four;
            x = (x | x << 16) & 0x0000FFFF0000FFFFull;
            x = (x | x << 8) & 0x00FF00FF00FF00FFull;
            x |= attrs;
            std::memcpy(cell + 2 * i, &x, 8);
        }
    }
    for (; i < n; ++i) {
        const uint8_t pair[2] = {static_cast<uint8_t>(chars[i]), attr};
        std::memcpy(cell + 2 * i, pair, 2); // one store a cell
    }
}

} // namespace

void Vga::put_text(int col, int row, const char* chars, int n, uint8_t attr) {
    if (row < 0 || row >= text_rows() || col >= text_cols || n <= 0) return;
    if (col < 0) {
        chars -= col;
        n += col;
        col = 0;
    }
    n = std::min(n, text_cols - col);
    if (n <= 0) return;
    uint8_t* cell = text_mem_.data() + static_cast<std::ptrdiff_t>(row * text_cols + col) * 2;
    store_cells(cell, chars, n, attr);
    note_text_write(static_cast<uint32_t>((row * text_cols + col + n) * 2));
    touch();
}

void Vga::fill_rows(int row, int n, Cell c) {
    const int first = std::max(row, 0);
    const int last = std::min(row + n, text_rows());
    if (first >= last) return;
    fill_cells(text_mem_.data() + first * text_cols * 2,
               static_cast<uint32_t>((last - first) * text_cols * 2), c);
    note_text_write(static_cast<uint32_t>(last * text_cols * 2));
    touch();
}

void Vga::scroll_rows_up(int from, int n) {
    const int first = std::max(from, 0);
    const int last = std::min(from + n, text_rows());
    if (last - first < 2) return;
    constexpr int row_bytes = text_cols * 2;
    std::memmove(text_mem_.data() + first * row_bytes, text_mem_.data() + (first + 1) * row_bytes,
                 static_cast<size_t>((last - first - 1) * row_bytes));
    note_text_write(static_cast<uint32_t>(last * row_bytes));
    touch();
}

Screen Vga::screen() const {
    if (text_mode_) return font_8x8_ ? Screen::text80x50 : Screen::text80x25;
    return chain4() ? Screen::mode13h : Screen::unchained320x240;
}

uint8_t Vga::shown_pixel(int x, int y) const {
    if (clear_pending_) settle();
    const uint32_t start = start_address();
    if (chain4()) {
        const uint32_t a = (static_cast<uint32_t>(y * 320 + x) + start) & 0xFFFF;
        return planes_[a & 3][a & 0xFFFC];
    }
    const uint32_t a = (static_cast<uint32_t>(y * 80 + x / 4) + start) & 0xFFFF;
    return planes_[x & 3][a];
}

void Vga::shown_picture(uint8_t* out, pixel_rows::Path path) const {
    if (clear_pending_) settle();
    const uint32_t start = start_address();
    const int height = gfx_height();
    const uint32_t pixels = 320u * static_cast<uint32_t>(height);
    const auto plane = planes_at(start);
    // A picture that lies in one piece in the planes is one pass; else row by row.
    if (chain4() && (start & 3) == 0 && start + pixels <= plane_size) {
        pixel_rows::chained(plane.data(), pixels, out, path);
        return;
    }
    if (!chain4() && start + pixels / 4 <= plane_size) {
        pixel_rows::unchained(plane.data(), pixels / 4, out, path);
        return;
    }
    for (int y = 0; y < height; ++y)
        shown_row(y, out + static_cast<std::size_t>(y) * 320);
}

void Vga::shown_row(int y, uint8_t* out) const {
    if (clear_pending_) settle();
    const uint32_t start = start_address();
    if (chain4()) {
        const uint32_t a0 = (static_cast<uint32_t>(y * 320) + start) & 0xFFFF;
        if ((a0 & 3) == 0 && a0 + 320 <= plane_size) {
            // Four neighbouring pixels share one offset, one plane each.
            const auto plane = planes_at(a0);
            pixel_rows::chained(plane.data(), 320, out);
            return;
        }
        for (int x = 0; x < 320; ++x) {
            const uint32_t a = (a0 + static_cast<uint32_t>(x)) & 0xFFFF;
            out[x] = planes_[a & 3][a & 0xFFFC];
        }
        return;
    }
    // Unchained: pixel 4k + p is byte k of plane p.
    const uint32_t a0 = (static_cast<uint32_t>(y * 80) + start) & 0xFFFF;
    if (a0 + 80 <= plane_size) {
        const auto plane = planes_at(a0);
        pixel_rows::unchained(plane.data(), 80, out);
        return;
    }
    for (int k = 0; k < 80; ++k)
        for (int p = 0; p < 4; ++p)
            out[4 * k + p] = planes_[p][(a0 + static_cast<uint32_t>(k)) & 0xFFFF];
}

} // namespace pc
