// A graphics screen as palette indices and the colours they stand for: what the picture
// encoders and the shrinking work on, so that a pixel keeps its identity (a lit square
// number is index 95 + n whatever colour it has) until it is finally drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace frontends::term {

struct IndexedPicture {
    int width_px = 0;
    int height_px = 0;
    std::vector<uint8_t> pixels;         // row after row
    std::array<uint32_t, 256> palette{}; // 0xRRGGBB

    IndexedPicture() = default;
    IndexedPicture(int w, int h)
        : width_px(w), height_px(h), pixels(static_cast<std::size_t>(w) * h) {}
    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width_px + x]; }
    uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width_px + x]; }
    uint32_t rgb(int x, int y) const { return palette[at(x, y)]; }
};

} // namespace frontends::term
