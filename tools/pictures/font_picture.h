// The font picture, "smlfntcp.raw": 29 capital glyphs of 7x8 pixels in one column.
#pragma once

#include "canvas.h"

namespace picgen {

// Pixel value 0 is ink, 1 is background.
Canvas draw_font();

} // namespace picgen
