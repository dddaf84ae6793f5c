// Finding the changed part of a frame: whole rows compared first, then the columns of the
// rows that differ.
#include "frontends/frame_diff.h"

#include <algorithm>
#include <cstring>

namespace frontends {

DirtyRect changed_rect(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                       int w_px, int h_px) {
    const auto row_bytes = static_cast<std::size_t>(w_px) * sizeof(uint32_t);
    auto row = [w_px](const std::vector<uint32_t>& f, int y) {
        return f.data() + static_cast<std::size_t>(y) * w_px;
    };
    int top = 0;
    while (top < h_px && std::memcmp(row(before, top), row(after, top), row_bytes) == 0)
        ++top;
    if (top == h_px) return {};
    int bottom = h_px - 1;
    while (std::memcmp(row(before, bottom), row(after, bottom), row_bytes) == 0)
        --bottom;
    int left = w_px;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* b = row(before, y);
        const uint32_t* a = row(after, y);
        int x = 0;
        while (x < left && b[x] == a[x])
            ++x;
        left = std::min(left, x);
        x = w_px - 1;
        while (x > right && b[x] == a[x])
            --x;
        right = std::max(right, x);
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

DirtyRect unite(const DirtyRect& a, const DirtyRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x_px, b.x_px);
    const int y0 = std::min(a.y_px, b.y_px);
    const int x1 = std::max(a.x_px + a.w_px, b.x_px + b.w_px);
    const int y1 = std::max(a.y_px + a.h_px, b.y_px + b.h_px);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace frontends
