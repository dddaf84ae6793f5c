// 24-bit colours for terminals that only have the 256-colour palette.
#pragma once

#include <cstdint>

namespace frontends::term {

enum class ColourDepth { direct, palette256 };

// The xterm 256-colour index that looks nearest to `rgb` (0xRRGGBB), from the 6x6x6 cube and
// the grey ramp (16-255); the first 16 are left out, as each terminal's theme sets them
// differently.
uint8_t xterm256_index(uint32_t rgb);

// The colour xterm shows for index 16-255.
uint32_t xterm256_rgb(uint8_t index);

} // namespace frontends::term
