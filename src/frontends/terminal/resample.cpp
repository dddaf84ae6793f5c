// The shrinking pick: a histogram per output pixel, compared by colour distance against
// the block's majority and by rarity over the whole picture.
#include "frontends/terminal/resample.h"

#include <algorithm>

namespace frontends::term {

namespace {

// Squared distance, weighted as the eye weighs red, green and blue.
int distance(uint32_t a, uint32_t b) {
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Differences below this (about 40 steps of 255 in every component) are shading, not a
// detail worth keeping.
constexpr int stands_out = 9 * 40 * 40;

struct Count {
    uint8_t index;
    int n;
};

} // namespace

IndexedPicture resample(const IndexedPicture& src, int width_px, int height_px) {
    IndexedPicture out(width_px, height_px);
    out.palette = src.palette;
    if (width_px <= 0 || height_px <= 0 || src.width_px <= 0 || src.height_px <= 0) return out;

    // How often each index's colour occurs (indices of the same colour count together: an
    // unlit square number is as black as the outlines).
    std::array<int, 256> of_index{};
    for (uint8_t p : src.pixels)
        ++of_index[p];
    std::array<int, 256> in_picture{};
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            if (src.palette[static_cast<std::size_t>(i)] ==
                src.palette[static_cast<std::size_t>(j)])
                in_picture[static_cast<std::size_t>(i)] += of_index[static_cast<std::size_t>(j)];
    const int rare = static_cast<int>(src.pixels.size() / 200);

    std::vector<Count> block;
    for (int oy = 0; oy < height_px; ++oy) {
        const int y0 = oy * src.height_px / height_px;
        const int y1 = std::max(y0 + 1, (oy + 1) * src.height_px / height_px);
        for (int ox = 0; ox < width_px; ++ox) {
            const int x0 = ox * src.width_px / width_px;
            const int x1 = std::max(x0 + 1, (ox + 1) * src.width_px / width_px);
            block.clear();
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint8_t p = src.at(x, y);
                    auto it = std::find_if(block.begin(), block.end(),
                                           [p](const Count& c) { return c.index == p; });
                    if (it == block.end())
                        block.push_back({p, 1});
                    else
                        ++it->n;
                }
            const Count majority =
                *std::max_element(block.begin(), block.end(),
                                  [](const Count& a, const Count& b) { return a.n < b.n; });
            const uint32_t base = src.palette[majority.index];
            uint8_t pick = majority.index;
            int pick_rarity = 0;
            int pick_contrast = 0;
            const int area = (x1 - x0) * (y1 - y0);
            for (const Count& c : block) {
                const int contrast = distance(src.palette[c.index], base);
                const int rarity = in_picture[c.index];
                // A stray pixel of a common colour (a stroke of small text) is noise.
                if (contrast < stands_out || (c.n * 8 < area && rarity > rare)) continue;
                if (pick == majority.index || rarity < pick_rarity ||
                    (rarity == pick_rarity && contrast > pick_contrast)) {
                    pick = c.index;
                    pick_rarity = rarity;
                    pick_contrast = contrast;
                }
            }
            out.at(ox, oy) = pick;
        }
    }
    return out;
}

} // namespace frontends::term
