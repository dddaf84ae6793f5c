// Writing PNG files of frames and of indexed pictures.
#pragma once

#include <cstdint>
#include <string>

namespace frontends {

// The picture is made whole in memory first and then written as one file, so that a full
// disk or a failing device leaves no empty or partial PNG behind. Each returns empty when
// the file is written, else why not ("FILE: reason").

// ARGB pixels (0xFFRRGGBB), row after row, written as 8-bit RGB.
std::string write_png_rgb(const std::string& path, int width_px, int height_px,
                          const uint32_t* argb);

// Palette indices with a 256-entry 8-bit RGB palette (768 bytes), written as indexed PNG.
std::string write_png_indexed(const std::string& path, int width_px, int height_px,
                              const uint8_t* indices, const uint8_t* palette_rgb);

} // namespace frontends
