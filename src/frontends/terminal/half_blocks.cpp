// Half-block cells: a blank where both pixels match, so flat areas cost one colour each.
#include "frontends/terminal/half_blocks.h"

#include "frontends/terminal/resample.h"

namespace frontends::term {

void put_half_blocks(const IndexedPicture& picture, const PictureFit& fit, int pixel_rows_per_cell,
                     CellGrid& grid) {
    const IndexedPicture small = resample(picture, fit.width_px, fit.height_px);
    for (int r = 0; r < fit.cells.rows; ++r)
        for (int c = 0; c < fit.cells.cols; ++c) {
            const int col = fit.cells.col + c, row = fit.cells.row + r;
            if (!grid.contains(col, row) || c >= small.width_px) continue;
            const int y = r * pixel_rows_per_cell;
            const uint32_t top = small.rgb(c, y);
            const uint32_t bottom = pixel_rows_per_cell == 2 ? small.rgb(c, y + 1) : top;
            grid.at(col, row) =
                top == bottom ? TermCell{U' ', top, top} : TermCell{U'\u2580', top, bottom};
        }
}

} // namespace frontends::term
