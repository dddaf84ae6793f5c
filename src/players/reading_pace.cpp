// Reading pace: the pause's arithmetic, and the screen's rows compared from key to key.
#include "players/reading_pace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace players {

namespace {

// A graphics screen is compared in bands as high as a text row of the 80x25 screen.
constexpr int band_px = 8;

} // namespace

uint32_t reading_pause_ms(uint32_t base_ms, int changed_rows) {
    if (base_ms == 0 || changed_rows < 2) return 0;
    // Whole milliseconds: a base under 10 gives 0 here, so its pause stays flat however many rows
    // changed.
    const uint64_t per_row = base_ms / 10;
    const uint64_t pause = base_ms + per_row * static_cast<uint64_t>(changed_rows);
    // With a base of 600, 5 changed rows give 900 and 25 give 2100; from 30 rows on the cap of
    // 2400 holds. The 32-bit limit keeps the cast below from cutting the value.
    const uint64_t cap = std::min<uint64_t>(uint64_t{base_ms} * 4, UINT32_MAX);
    return static_cast<uint32_t>(std::min(pause, cap));
}

uint32_t reading_allowance_ms(uint32_t base_ms) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{base_ms} * 6, UINT32_MAX));
}

// Text keeps character and attribute, so a change of colour alone also counts as a changed row.
void ScreenRows::read(const pc::Vga& vga, std::vector<uint8_t>& out, int& rows) {
    if (vga.is_text()) {
        rows = vga.text_rows();
        const std::size_t n = static_cast<std::size_t>(rows) * pc::Vga::text_cols * 2;
        out.resize(n);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < pc::Vga::text_cols; ++c) {
                const pc::Cell cell = vga.cell(c, r);
                const std::size_t at = (static_cast<std::size_t>(r) * pc::Vga::text_cols + c) * 2;
                out[at] = cell.ch;
                out[at + 1] = cell.attr;
            }
        return;
    }
    const int w = vga.gfx_width(), h = vga.gfx_height();
    // 200 pixel rows make 25 bands.
    rows = (h + band_px - 1) / band_px;
    out.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        vga.shown_row(y, out.data() + static_cast<std::size_t>(y) * w);
}

int ScreenRows::changed_rows(const pc::Vga& vga) const {
    std::vector<uint8_t> now;
    int rows = 0;
    read(vga, now, rows);
    // The mode is compared too, as text and graphics bytes of equal length would not be
    // comparable. An empty screen also returns here, before the division by `rows`.
    if (shown_.empty() || rows != rows_ || vga.is_text() != text_ || now.size() != shown_.size())
        return rows;
    const std::size_t row_bytes = now.size() / static_cast<std::size_t>(rows);
    int changed = 0;
    for (int r = 0; r < rows; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * row_bytes;
        const std::size_t n = std::min(row_bytes, now.size() - at);
        if (std::memcmp(now.data() + at, shown_.data() + at, n) != 0) ++changed;
    }
    return changed;
}

// Call after changed_rows(): taken first, the screen would be compared with itself and give 0.
void ScreenRows::take(const pc::Vga& vga) {
    read(vga, shown_, rows_);
    text_ = vga.is_text();
}

} // namespace players
