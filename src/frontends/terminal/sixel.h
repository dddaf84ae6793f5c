// Pictures in DEC sixel graphics, the image format of xterm, mlterm, foot, WezTerm and others.
#pragma once

#include <string>

#include "frontends/terminal/picture.h"

namespace frontends::term {

// One DCS sequence drawing `picture` pixel for pixel at the cursor, with square pixels; the
// palette indices it uses become the colour registers of the same numbers.
std::string sixel_image(const IndexedPicture& picture);

} // namespace frontends::term
