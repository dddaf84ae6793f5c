// Pictures in the kitty graphics protocol (kitty, WezTerm, Konsole, Ghostty...).
#pragma once

#include <cstdint>
#include <string>

#include "frontends/terminal/picture.h"

namespace frontends::term {

// APC sequences that send `picture` as image `id` (replacing an image of that id) and show
// it at the cursor, scaled by the terminal to `cols` x `rows` cells. The pixels go as RGB,
// deflated and in base64, in chunks of 4096 bytes; the cursor does not move and the
// terminal sends no answer.
std::string kitty_image(const IndexedPicture& picture, int cols, int rows, uint32_t id);

// Removes every image this program showed, freeing their data.
std::string kitty_delete_all();

// The probe: asks whether the protocol is understood, with a 1x1 query image as `id`.
std::string kitty_query(uint32_t id);

} // namespace frontends::term
