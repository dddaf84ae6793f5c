// Reading the carried icon through libpng and setting it on the window.
#include "frontends/window/window_icon.h"

#include <png.h>

#include <span>

#ifdef BRAKVIK_HAVE_WINDOW_ICON
#include "frontends/window/icon_bytes.h"
#endif

namespace frontends {

namespace {

// Larger than any icon the program carries; a bigger one is not ours.
constexpr png_uint_32 largest_icon_px = 512;

std::span<const uint8_t> carried_png() {
#ifdef BRAKVIK_HAVE_WINDOW_ICON
    return window_icon_png();
#else
    return {};
#endif
}

} // namespace

IconPixels window_icon_pixels() {
    const std::span<const uint8_t> png = carried_png();
    if (png.empty()) return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    if (image.width == 0 || image.height == 0 || image.width > largest_icon_px ||
        image.height > largest_icon_px) {
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    IconPixels icon;
    icon.w_px = static_cast<int>(image.width);
    icon.h_px = static_cast<int>(image.height);
    icon.rgba.resize(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read ? icon : IconPixels{};
}

void set_window_icon(SDL_Window* window) {
    IconPixels icon = window_icon_pixels();
    if (icon.rgba.empty()) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.w_px, icon.h_px, 32, icon.w_px * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface); // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

} // namespace frontends
