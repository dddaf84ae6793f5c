// The window's icon built into the program: the icon set's 64-pixel drawing as PNG bytes.
#pragma once

#include <cstdint>
#include <span>

namespace picgen {

std::span<const uint8_t> window_icon_png();

} // namespace picgen
