// Parsing and writing the window's settings, and placing a remembered window on a display.
#include "frontends/window/window_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/safe_file.h"

namespace frontends {

namespace {

// Further out than any desktop reaches; beyond it a position is nonsense.
constexpr int max_position_px = 1'000'000;
// A file larger than this was not written by the program.
constexpr std::size_t max_file_bytes = 4096;
// How much of a window must show on a display for it to stay where it was.
constexpr int min_visible_px = 64;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<int> whole_number(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int> size_value(std::string_view s, int lo, int hi) {
    const std::optional<int> v = whole_number(s);
    if (!v || *v <= 0) return std::nullopt;
    return std::clamp(*v, lo, hi);
}

std::optional<int> position_value(std::string_view s) {
    const std::optional<int> v = whole_number(s);
    if (!v || *v < -max_position_px || *v > max_position_px) return std::nullopt;
    return v;
}

int overlap(int a, int a_len, int b, int b_len) {
    const long lo = std::max<long>(a, b);
    const long hi = std::min<long>(static_cast<long>(a) + a_len, static_cast<long>(b) + b_len);
    return hi > lo ? static_cast<int>(hi - lo) : 0;
}

// A frame as no window manager draws it: nothing negative, nothing the size of a screen.
FrameBorders sane_frame(const FrameBorders& f) {
    constexpr int most_px = 1000;
    return FrameBorders{std::clamp(f.top_px, 0, most_px), std::clamp(f.left_px, 0, most_px),
                        std::clamp(f.bottom_px, 0, most_px), std::clamp(f.right_px, 0, most_px)};
}

// The display showing most of the window and its frame, when enough of it shows there.
const ScreenRect* home_display(const ScreenRect& wanted, const std::vector<ScreenRect>& usable,
                               const FrameBorders& frame) {
    const FrameBorders f = sane_frame(frame);
    const int outer_w = wanted.w_px + f.left_px + f.right_px;
    const int outer_h = wanted.h_px + f.top_px + f.bottom_px;
    const ScreenRect* home = nullptr;
    long best = 0;
    for (const ScreenRect& d : usable) {
        const int w = overlap(wanted.x_px - f.left_px, outer_w, d.x_px, d.w_px);
        const int h = overlap(wanted.y_px - f.top_px, outer_h, d.y_px, d.h_px);
        const bool enough =
            w >= std::min(min_visible_px, outer_w) && h >= std::min(min_visible_px, outer_h);
        if (enough && static_cast<long>(w) * h > best) {
            best = static_cast<long>(w) * h;
            home = &d;
        }
    }
    return home;
}

// `wanted` shrunk so that it and its frame fit display `d`, and placed wholly on it: where it
// was when `keep_position` (moved in as far as needed), else centred. The top left wins
// where the display is too small even for the smallest window: the title bar stays in reach.
Placement fit_on(const ScreenRect& d, ScreenRect wanted, bool keep_position,
                 const FrameBorders& frame) {
    const FrameBorders f = sane_frame(frame);
    const int room_w = d.w_px - f.left_px - f.right_px;
    const int room_h = d.h_px - f.top_px - f.bottom_px;
    ScreenRect r = wanted;
    r.w_px = std::max(std::min(wanted.w_px, room_w), min_window_w_px);
    r.h_px = std::max(std::min(wanted.h_px, room_h), min_window_h_px);
    const int lo_x = d.x_px + f.left_px;
    const int lo_y = d.y_px + f.top_px;
    const int hi_x = lo_x + room_w - r.w_px;
    const int hi_y = lo_y + room_h - r.h_px;
    if (keep_position) {
        r.x_px = std::max(std::min(wanted.x_px, hi_x), lo_x);
        r.y_px = std::max(std::min(wanted.y_px, hi_y), lo_y);
    } else {
        r.x_px = std::max(lo_x + (room_w - r.w_px) / 2, lo_x);
        r.y_px = std::max(lo_y + (room_h - r.h_px) / 2, lo_y);
    }
    return Placement{r, keep_position};
}

} // namespace

WindowSettings parse_window_settings(std::string_view text) {
    WindowSettings s;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        const std::size_t eq = line.find('=');
        if (line.empty() || line.front() == '#' || eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (key == "width") {
            if (auto v = size_value(value, min_window_w_px, max_window_w_px)) s.w_px = v;
        } else if (key == "height") {
            if (auto v = size_value(value, min_window_h_px, max_window_h_px)) s.h_px = v;
        } else if (key == "x") {
            if (auto v = position_value(value)) s.x_px = v;
        } else if (key == "y") {
            if (auto v = position_value(value)) s.y_px = v;
        } else if (key == "fullscreen") {
            if (value == "0" || value == "1") s.fullscreen = value == "1";
        }
    }
    return s;
}

std::string format_window_settings(const WindowSettings& s) {
    std::string out =
        "# Brakvik's window as it was when it closed; the command line overrides it.\n";
    auto line = [&out](const char* key, const std::optional<int>& v) {
        if (v) out += std::string(key) + "=" + std::to_string(*v) + "\n";
    };
    line("width", s.w_px);
    line("height", s.h_px);
    line("x", s.x_px);
    line("y", s.y_px);
    if (s.fullscreen) out += std::string("fullscreen=") + (*s.fullscreen ? "1" : "0") + "\n";
    return out;
}

int fitting_scale(int asked, int base_w_px, int base_h_px, const ScreenRect& usable,
                  const FrameBorders& frame) {
    const FrameBorders f = sane_frame(frame);
    const long room_w = static_cast<long>(usable.w_px) - f.left_px - f.right_px;
    const long room_h = static_cast<long>(usable.h_px) - f.top_px - f.bottom_px;
    const long by_w = room_w / std::max(base_w_px, 1);
    const long by_h = room_h / std::max(base_h_px, 1);
    const int fitting = static_cast<int>(std::clamp(std::min(by_w, by_h), 1L, 64L));
    return asked <= 0 ? fitting : std::min(asked, fitting);
}

Placement place_window(ScreenRect wanted, bool has_position,
                       const std::vector<ScreenRect>& usable, const FrameBorders& frame) {
    if (usable.empty()) return Placement{wanted, has_position};
    const ScreenRect* home = has_position ? home_display(wanted, usable, frame) : nullptr;
    return fit_on(home ? *home : usable.front(), wanted, home != nullptr, frame);
}

bool frame_fits(const ScreenRect& window, const FrameBorders& frame,
                const std::vector<ScreenRect>& usable) {
    const FrameBorders f = sane_frame(frame);
    const long left = static_cast<long>(window.x_px) - f.left_px;
    const long top = static_cast<long>(window.y_px) - f.top_px;
    const long right = static_cast<long>(window.x_px) + window.w_px + f.right_px;
    const long bottom = static_cast<long>(window.y_px) + window.h_px + f.bottom_px;
    return std::any_of(usable.begin(), usable.end(), [&](const ScreenRect& d) {
        return left >= d.x_px && top >= d.y_px && right <= static_cast<long>(d.x_px) + d.w_px &&
               bottom <= static_cast<long>(d.y_px) + d.h_px;
    });
}

OpeningRect opening_rect(int asked_scale, const WindowSettings& saved,
                         const std::vector<ScreenRect>& usable, const FrameBorders& frame) {
    const bool saved_size = asked_scale <= 0 && saved.w_px && saved.h_px;
    const bool saved_position = saved.x_px && saved.y_px;
    ScreenRect wanted{saved.x_px.value_or(0), saved.y_px.value_or(0),
                      saved_size ? *saved.w_px : base_window_w_px,
                      saved_size ? *saved.h_px : base_window_h_px};
    if (usable.empty()) { // the window system knows best where it goes
        if (!saved_size) {
            wanted.w_px *= std::max(asked_scale, 1);
            wanted.h_px *= std::max(asked_scale, 1);
        }
        return OpeningRect{wanted, !saved_position};
    }
    const ScreenRect* home = saved_position ? home_display(wanted, usable, frame) : nullptr;
    const ScreenRect& display = home ? *home : usable.front();
    if (!saved_size) {
        const int scale =
            fitting_scale(asked_scale, base_window_w_px, base_window_h_px, display, frame);
        wanted.w_px = base_window_w_px * scale;
        wanted.h_px = base_window_h_px * scale;
    }
    return OpeningRect{fit_on(display, wanted, home != nullptr, frame).size, false};
}

WindowSettings load_window_settings(const std::string& path) {
    if (path.empty()) return {};
    const files::ReadResult r = files::read_file(path, max_file_bytes, files::Accept::regular);
    if (r.status != files::ReadStatus::ok) return {};
    return parse_window_settings(
        std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()));
}

bool save_window_settings(const std::string& path, const WindowSettings& s, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    const std::string text = format_window_settings(s);
    error = files::replace_file(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        0666);
    return error.empty();
}

} // namespace frontends
