// What part of a frame changed since the last one, so that a blinking cursor costs the
// window or the page one cell's worth of work rather than a whole picture.
#pragma once

#include <cstdint>
#include <vector>

namespace frontends {

struct DirtyRect {
    int x_px = 0;
    int y_px = 0;
    int w_px = 0;
    int h_px = 0;
    bool empty() const { return w_px <= 0 || h_px <= 0; }
    bool operator==(const DirtyRect&) const = default;
};

// The smallest rectangle holding every pixel where `before` and `after` (both w x h, row
// after row) differ; empty when they are equal.
DirtyRect changed_rect(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                       int w_px, int h_px);

// The smallest rectangle holding both.
DirtyRect unite(const DirtyRect& a, const DirtyRect& b);

} // namespace frontends
