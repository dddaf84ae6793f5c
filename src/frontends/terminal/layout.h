// Where the 4:3 picture of a graphics screen goes on a terminal of a given size, for half
// blocks (pixels per cell) and for images (pixels on the terminal's own pixel grid).
#pragma once

namespace frontends::term {

// A character cell in the terminal's pixels; 0 x 0 when the terminal does not say.
struct CellSize {
    int width_px = 0;
    int height_px = 0;
    bool known() const { return width_px > 0 && height_px > 0; }
    // Height over width; a cell is usually about twice as high as wide.
    double aspect() const { return known() ? static_cast<double>(height_px) / width_px : 2.0; }
};

// A rectangle of cells, 0-based.
struct CellBox {
    int col = 0;
    int row = 0;
    int cols = 0;
    int rows = 0;
};

struct PictureFit {
    CellBox cells;    // centred on the terminal
    int width_px = 0; // the picture's size in the pixels it is drawn with
    int height_px = 0;
};

// Half blocks: `pixel_rows_per_cell` picture rows in each cell (2 with the upper half block,
// 1 with plain blanks), one picture column per cell column.
PictureFit fit_blocks(int term_cols, int term_rows, CellSize cell, int pixel_rows_per_cell);

// An image drawn in the terminal's pixels, above the last row (so it never scrolls the
// screen). `whole_multiples`: the picture (320 wide) is enlarged by a whole factor when it is
// enlarged at all, as sixel pixels are drawn as they are sent.
PictureFit fit_image(int term_cols, int term_rows, CellSize cell, bool whole_multiples);

} // namespace frontends::term
