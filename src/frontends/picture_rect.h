// Where the 4:3 picture sits in a window or a page (as large as fits, centred, black bars
// around it), and which text cell a point of it shows: the same for every front end that
// scales the picture itself.
#pragma once

#include <algorithm>
#include <optional>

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

// The text cell under the point (x_px, y_px) of the window's drawing area, for a screen of
// `cols` x `rows` cells shown in `pic`; nothing outside the picture.
struct CellPos {
    int col = 0;
    int row = 0;
    bool operator==(const CellPos&) const = default;
};
inline std::optional<CellPos> cell_at(const PictureRect& pic, int x_px, int y_px, int cols,
                                      int rows) {
    if (pic.w_px <= 0 || pic.h_px <= 0 || x_px < pic.x_px || y_px < pic.y_px ||
        x_px >= pic.x_px + pic.w_px || y_px >= pic.y_px + pic.h_px)
        return std::nullopt;
    return CellPos{(x_px - pic.x_px) * cols / pic.w_px, (y_px - pic.y_px) * rows / pic.h_px};
}

} // namespace frontends
