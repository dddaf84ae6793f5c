// The xterm 256-colour palette: a 6x6x6 cube (levels 0, 95, 135, 175, 215, 255) and 24 greys
// (8, 18, ..., 238). The nearest entry is found in CIELAB, where distance follows what the eye
// sees: plain RGB distance turns the board's dark green and beige into greys.
#include "frontends/terminal/colour.h"

#include <array>
#include <cmath>

namespace frontends::term {

namespace {

constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};

struct Lab {
    double l, a, b;
};

double linear(uint32_t component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double lab_f(double t) {
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

// sRGB to CIELAB (D65 white).
Lab to_lab(uint32_t rgb) {
    const double r = linear(rgb >> 16 & 0xFF), g = linear(rgb >> 8 & 0xFF), b = linear(rgb & 0xFF);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const double fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double distance(const Lab& p, const Lab& q) {
    return (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}

const std::array<Lab, 256>& palette_lab() {
    static const std::array<Lab, 256> lab = [] {
        std::array<Lab, 256> t{};
        for (int i = 16; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = to_lab(xterm256_rgb(static_cast<uint8_t>(i)));
        return t;
    }();
    return lab;
}

} // namespace

uint32_t xterm256_rgb(uint8_t index) {
    if (index >= 232) {
        const auto g = static_cast<uint32_t>(8 + 10 * (index - 232));
        return g << 16 | g << 8 | g;
    }
    const int i = index < 16 ? 0 : index - 16;
    return static_cast<uint32_t>(cube_levels[i / 36]) << 16 |
           static_cast<uint32_t>(cube_levels[i / 6 % 6]) << 8 |
           static_cast<uint32_t>(cube_levels[i % 6]);
}

uint8_t xterm256_index(uint32_t rgb) {
    const Lab want = to_lab(rgb & 0xFFFFFF);
    const std::array<Lab, 256>& lab = palette_lab();
    int best = 16;
    double best_distance = distance(want, lab[16]);
    for (int i = 17; i < 256; ++i) {
        const double d = distance(want, lab[static_cast<std::size_t>(i)]);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace frontends::term
