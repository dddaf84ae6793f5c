// Board geometry: sector angles and conversions between screen pixels and polar positions.
#include "board_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace picgen::board {

double sector_start(int square) {
    return (square - 1) / squares_per_radian;
}
double sector_end(int square) {
    return square / squares_per_radian;
}
double sector_middle(int square) {
    return (square - 0.5) / squares_per_radian;
}

Point point_at(double r, double angle) {
    return {centre_x - r * std::sin(angle), centre_y + r * std::cos(angle)};
}

Polar polar_of(Point p) {
    const double dx = p.x - centre_x;
    const double dy = p.y - centre_y;
    double angle = std::atan2(-dx, dy);
    if (angle < 0) angle += 2 * std::numbers::pi;
    return {std::hypot(dx, dy), angle};
}

Polar polar_of_pixel(int x, int y) {
    return polar_of({x + 0.5, y + 0.5});
}

int square_at(double angle) {
    const int n = static_cast<int>(std::floor(angle * squares_per_radian)) + 1;
    return n <= square_count ? n : 0;
}

bool pixel_inside_sector(int x, int y, int square, double margin_px) {
    // A sector narrower than half a turn is convex, so the pixel's four corners decide.
    for (int corner = 0; corner < 4; ++corner) {
        const Polar p = polar_of({x + (corner & 1) * 1.0, y + (corner >> 1) * 1.0});
        // Distance of the corner from each edge ray, measured across the ray.
        const double from_start = p.r * std::sin(p.angle - sector_start(square));
        const double to_end = p.r * std::sin(sector_end(square) - p.angle);
        if (p.angle < sector_start(square) || p.angle > sector_end(square)) return false;
        if (std::min(from_start, to_end) < margin_px) return false;
    }
    return true;
}

} // namespace picgen::board
