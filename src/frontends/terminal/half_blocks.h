// A graphics screen drawn with text: each cell shows two picture pixels, the upper one in
// the foreground colour of the upper half block and the lower one in the background.
#pragma once

#include "frontends/terminal/cell_grid.h"
#include "frontends/terminal/layout.h"
#include "frontends/terminal/picture.h"

namespace frontends::term {

// Shrinks (or enlarges) `picture` to `fit` and writes it into `grid`. With
// `pixel_rows_per_cell` 1 (no half block in the character set) each cell is one pixel.
void put_half_blocks(const IndexedPicture& picture, const PictureFit& fit, int pixel_rows_per_cell,
                     CellGrid& grid);

} // namespace frontends::term
