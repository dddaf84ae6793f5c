// The fitting arithmetic: every graphics screen is shown at 4:3, whatever its pixel count.
#include "frontends/terminal/layout.h"

#include <algorithm>
#include <cmath>

namespace frontends::term {

namespace {

constexpr int gfx_width_px = 320;
constexpr int gfx_shown_height_px = 240; // 320 x 200 is stretched to 4:3 as well

CellBox centred(int term_cols, int term_rows, int cols, int rows) {
    return CellBox{std::max(0, (term_cols - cols) / 2), std::max(0, (term_rows - rows) / 2), cols,
                   rows};
}

} // namespace

PictureFit fit_blocks(int term_cols, int term_rows, CellSize cell, int pixel_rows_per_cell) {
    PictureFit f;
    if (term_cols <= 0 || term_rows <= 0 || pixel_rows_per_cell <= 0) return f;
    // A picture pixel is one cell wide and 1/pixel_rows_per_cell cell high.
    const double pixel_aspect = cell.aspect() / pixel_rows_per_cell;
    const int max_h = term_rows * pixel_rows_per_cell;
    int w = term_cols;
    int h = static_cast<int>(std::lround(w * 3.0 / (4.0 * pixel_aspect)));
    if (h > max_h) {
        h = max_h;
        w = std::min(term_cols, static_cast<int>(std::lround(h * 4.0 * pixel_aspect / 3.0)));
    }
    h -= h % pixel_rows_per_cell;
    f.width_px = std::max(w, 1);
    f.height_px = std::max(h, pixel_rows_per_cell);
    f.cells = centred(term_cols, term_rows, f.width_px, f.height_px / pixel_rows_per_cell);
    return f;
}

PictureFit fit_image(int term_cols, int term_rows, CellSize cell, bool whole_multiples) {
    PictureFit f;
    const CellSize c = cell.known() ? cell : CellSize{8, 16};
    const int area_w = term_cols * c.width_px;
    const int area_h = std::max(term_rows - 1, 1) * c.height_px;
    int w = std::min(area_w, area_h * 4 / 3);
    if (whole_multiples && w >= gfx_width_px) w = w / gfx_width_px * gfx_width_px;
    int h = w * gfx_shown_height_px / gfx_width_px;
    f.width_px = std::max(w, 4);
    f.height_px = std::max(h, 3);
    const int cols = (f.width_px + c.width_px - 1) / c.width_px;
    const int rows = (f.height_px + c.height_px - 1) / c.height_px;
    f.cells = centred(term_cols, std::max(term_rows - 1, 1), cols, rows);
    return f;
}

} // namespace frontends::term
