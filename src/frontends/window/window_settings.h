// The window's remembered size, position and fullscreen: the settings file's text (read line
// by line, so that anything odd in it is passed over), where a remembered window may go, and
// the file itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

// Sizes in the window system's units; a remembered size is kept within these.
inline constexpr int min_window_w_px = 320;
inline constexpr int min_window_h_px = 240;
inline constexpr int max_window_w_px = 16 * 640;
inline constexpr int max_window_h_px = 16 * 480;

struct WindowSettings {
    std::optional<int> w_px, h_px; // the size when not fullscreen
    std::optional<int> x_px, y_px; // where it was, when not fullscreen
    std::optional<bool> fullscreen;
    bool operator==(const WindowSettings&) const = default;
};

struct ScreenRect {
    int x_px = 0, y_px = 0, w_px = 0, h_px = 0;
    bool operator==(const ScreenRect&) const = default;
};

// key=value lines (width, height, x, y, fullscreen); blank lines and # comments are allowed.
// A line that is not one of these with a sane value is ignored; sizes are clamped.
WindowSettings parse_window_settings(std::string_view text);
std::string format_window_settings(const WindowSettings& s);

// What a window manager draws round the window: the title bar and the borders. A window's
// size and position are its inside's; the frame must fit the screen too.
struct FrameBorders {
    int top_px = 0, left_px = 0, bottom_px = 0, right_px = 0;
    bool operator==(const FrameBorders&) const = default;
};

// Assumed while a window manager has not yet said what it draws: a title bar as tall as most
// draw and thin borders. Once it says, the window is fitted again.
inline constexpr FrameBorders assumed_frame{32, 4, 4, 4};

// The largest scale of a base_w x base_h window whose frame fits `usable`, at most `asked`
// (0 or less: no limit); at least 1.
int fitting_scale(int asked, int base_w_px, int base_h_px, const ScreenRect& usable,
                  const FrameBorders& frame);

// Where a remembered window of `size` goes: on the display it was on when enough of it would
// show there (else none: the caller centres it), shrunk so that it and its frame fit that
// display's usable area.
struct Placement {
    ScreenRect size; // x_px, y_px only meaningful when `keep_position`
    bool keep_position = false;
};
Placement place_window(ScreenRect wanted, bool has_position, const std::vector<ScreenRect>& usable,
                       const FrameBorders& frame = {});

// True when the window and its frame lie wholly inside one of the usable areas.
bool frame_fits(const ScreenRect& window, const FrameBorders& frame,
                const std::vector<ScreenRect>& usable);

// The window as it opens: the size asked (--scale), else the remembered one, else the largest
// scale that fits; where it was when that is on a display, else its frame centred on the
// first display's usable area. `centred` only when no display is known (the window system
// places it then).
struct OpeningRect {
    ScreenRect rect;
    bool centred = false;
};
OpeningRect opening_rect(int asked_scale, const WindowSettings& saved,
                         const std::vector<ScreenRect>& usable, const FrameBorders& frame);

// Scale 1: the window that shows the PC's 4:3 picture pixel for pixel at 640x480.
inline constexpr int base_window_w_px = 640;
inline constexpr int base_window_h_px = 480;

// The settings file: read when it is a small regular file, else nothing; replaced whole, so
// that it is the old file or the new one. Writing says why it failed (with the path).
WindowSettings load_window_settings(const std::string& path);
bool save_window_settings(const std::string& path, const WindowSettings& s, std::string& error);

} // namespace frontends
