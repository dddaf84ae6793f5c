// Where the 4:3 picture sits in the window: as large as fits, centred, black bars around it.
#pragma once

#include <algorithm>

namespace frontends {

struct PictureRect {
    int x_px = 0;
    int y_px = 0;
    int w_px = 0;
    int h_px = 0;
    bool operator==(const PictureRect&) const = default;
};

// Every screen of the PC (720x400, 640x400, 320x200, 320x240) is shown at 4:3. With integer
// scaling the height is a whole multiple of the frame's lines (when at least one fits), so
// no line is drawn thicker than another; the width follows the 4:3 shape.
inline PictureRect picture_rect(int out_w_px, int out_h_px, int frame_h_px, bool integer_scaling) {
    int h = std::min(out_h_px, out_w_px * 3 / 4);
    if (integer_scaling && frame_h_px > 0 && h >= frame_h_px) h = h / frame_h_px * frame_h_px;
    h = std::max(h, 0);
    const int w = h * 4 / 3;
    return PictureRect{(out_w_px - w) / 2, (out_h_px - h) / 2, w, h};
}

} // namespace frontends
