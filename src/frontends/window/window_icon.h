// The window's icon: the program's own drawing (the icon set's), read from the bytes the
// program carries and handed to the window system.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace frontends {

struct IconPixels {
    int w_px = 0, h_px = 0;
    std::vector<uint8_t> rgba; // rows top to bottom, 4 bytes a pixel
};

// The icon's pixels; empty when the carried bytes cannot be read.
IconPixels window_icon_pixels();

// Gives the window its icon; a window without one (bytes unreadable) gets the window
// manager's generic one, as before.
void set_window_icon(SDL_Window* window);

} // namespace frontends
