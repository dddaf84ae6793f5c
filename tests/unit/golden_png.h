// Golden pictures for tests: 8-bit indexed pictures with their palette, compared with PNGs in
// tests/golden; BRAKVIK_UPDATE_GOLDEN=1 rewrites them, a difference leaves <name>-actual.png.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace golden {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> palette; // 256 x r, g, b, 8-bit
    std::vector<uint8_t> pixels;

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // A palette entry as the game puts it into the DAC: 6-bit components.
    std::array<int, 3> dac(int index) const {
        return {palette[3 * index] >> 2, palette[3 * index + 1] >> 2, palette[3 * index + 2] >> 2};
    }
};

inline bool write_png(const std::string& path, const Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    return png_image_write_to_file(&image, path.c_str(), 0, p.pixels.data(), 0, p.palette.data()) !=
           0;
}

inline bool read_png(const std::string& path, Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    p.palette.assign(PNG_IMAGE_COLORMAP_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, p.palette.data())) {
        png_image_free(&image);
        return false;
    }
    p.palette.resize(768, 0);
    return true;
}

// Compares a picture with tests/golden/<name>.png: pixel indices and palette. A difference
// writes <name>-actual.png beside the golden; BRAKVIK_UPDATE_GOLDEN=1 rewrites the golden.
inline void expect_golden(const std::string& name, const Picture& actual) {
    ASSERT_FALSE(actual.pixels.empty());
    const std::string base = std::string(BRAKVIK_SOURCE_DIR) + "/tests/golden/" + name;
    const char* update = std::getenv("BRAKVIK_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(write_png(base + ".png", actual)) << base << ".png";
        return;
    }
    Picture golden;
    const bool same = read_png(base + ".png", golden) && golden.width == actual.width &&
                      golden.height == actual.height && golden.pixels == actual.pixels &&
                      golden.palette == actual.palette;
    if (!same) {
        write_png(base + "-actual.png", actual);
        ADD_FAILURE() << name << " differs from " << base << ".png (or it is missing); see " << base
                      << "-actual.png, or set BRAKVIK_UPDATE_GOLDEN=1 to accept it";
    }
}

} // namespace golden
