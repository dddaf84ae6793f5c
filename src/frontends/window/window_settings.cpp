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

Placement place_window(ScreenRect wanted, bool has_position,
                       const std::vector<ScreenRect>& usable) {
    Placement p{wanted, false};
    if (usable.empty()) {
        p.keep_position = has_position;
        return p;
    }
    // The display showing most of the window, when enough of it shows there.
    const ScreenRect* home = nullptr;
    long best = 0;
    if (has_position) {
        for (const ScreenRect& d : usable) {
            const int w = overlap(wanted.x_px, wanted.w_px, d.x_px, d.w_px);
            const int h = overlap(wanted.y_px, wanted.h_px, d.y_px, d.h_px);
            const bool enough = w >= std::min(min_visible_px, wanted.w_px) &&
                                h >= std::min(min_visible_px, wanted.h_px);
            if (enough && static_cast<long>(w) * h > best) {
                best = static_cast<long>(w) * h;
                home = &d;
            }
        }
    }
    p.keep_position = home != nullptr;
    const ScreenRect& d = home ? *home : usable.front();
    p.size.w_px = std::max(std::min(wanted.w_px, d.w_px), min_window_w_px);
    p.size.h_px = std::max(std::min(wanted.h_px, d.h_px), min_window_h_px);
    if (home) { // wholly on it, where that can be
        p.size.x_px = std::max(std::min(wanted.x_px, d.x_px + d.w_px - p.size.w_px), d.x_px);
        p.size.y_px = std::max(std::min(wanted.y_px, d.y_px + d.h_px - p.size.h_px), d.y_px);
    }
    return p;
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
