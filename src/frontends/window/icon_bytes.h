// The window's icon built into the program: the icon set's 64-pixel drawing as PNG bytes,
// written into the build by the picture tools.
#pragma once

#include <cstdint>
#include <span>

namespace frontends {

std::span<const uint8_t> window_icon_png();

} // namespace frontends
