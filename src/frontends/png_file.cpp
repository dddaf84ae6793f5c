// PNG output through libpng, encoded in memory and written as one file.
#include "frontends/png_file.h"

#include <png.h>

#include <new>
#include <vector>

#include "files/safe_file.h"

namespace frontends {

namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool kept = true;
    try {
        out->insert(out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        kept = false;
    }
    // Outside the handler: png_error leaves by longjmp.
    if (!kept) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

// The PNG of the rows into `out`; false when libpng gave up (it said why on standard error).
// Nothing here may need a destructor: an error leaves by longjmp.
bool encode(std::vector<uint8_t>& out, int width_px, int height_px, int colour_type,
            const uint8_t* palette_rgb, const uint8_t* pixels, int bytes_per_px) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_px), static_cast<png_uint_32>(height_px),
                 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    if (palette_rgb) {
        for (int i = 0; i < 256; ++i)
            pal[i] = {palette_rgb[3 * i], palette_rgb[3 * i + 1], palette_rgb[3 * i + 2]};
        png_set_PLTE(png, info, pal, 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < height_px; ++y)
        png_write_row(png, pixels + static_cast<std::size_t>(y) * width_px * bytes_per_px);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string write_rows(const std::string& path, int width_px, int height_px, int colour_type,
                       const uint8_t* palette_rgb, const uint8_t* pixels, int bytes_per_px) {
    std::vector<uint8_t> png;
    if (!encode(png, width_px, height_px, colour_type, palette_rgb, pixels, bytes_per_px))
        return path + ": the picture could not be encoded as PNG";
    return files::write_output_file(path, png);
}

} // namespace

std::string write_png_rgb(const std::string& path, int width_px, int height_px,
                          const uint32_t* argb) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width_px) * height_px * 3);
    for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(argb[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(argb[i]);
    }
    return write_rows(path, width_px, height_px, PNG_COLOR_TYPE_RGB, nullptr, rgb.data(), 3);
}

std::string write_png_indexed(const std::string& path, int width_px, int height_px,
                              const uint8_t* indices, const uint8_t* palette_rgb) {
    return write_rows(path, width_px, height_px, PNG_COLOR_TYPE_PALETTE, palette_rgb, indices, 1);
}

} // namespace frontends
