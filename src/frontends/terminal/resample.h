// Scaling a palette picture to another size without mixing colours: every output pixel is
// one palette index taken from the pixels it covers.
#pragma once

#include "frontends/terminal/picture.h"

namespace frontends::term {

// `src` at `width_px` x `height_px` (either way, each axis on its own). Enlarging repeats
// pixels. Shrinking picks, for each output pixel, the colour most of its area has, unless
// pixels there stand out from it clearly: then those, if they are a colour rare in the whole
// picture or cover an eighth of the area, and among several the rarest colour. So a lit
// square number, a hat or a die's pip stays visible when the board is a quarter of its
// size, where averaging or a plain majority would wipe it out.
IndexedPicture resample(const IndexedPicture& src, int width_px, int height_px);

} // namespace frontends::term
