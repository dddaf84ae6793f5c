// Naming and writing F12 screenshots.
#include "frontends/window/screenshot.h"

#include <ctime>
#include <filesystem>

#include "frontends/png_file.h"

namespace frontends {

std::string screenshot_file_name() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("brakvik-") + stamp;
    std::string name = base + ".png";
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(name, ec); ++n)
        name = base + "-" + std::to_string(n) + ".png";
    return name;
}

std::string save_screenshot(const pc::Frame& frame, std::string& error) {
    if (frame.width_px <= 0 || frame.height_px <= 0) {
        error = "a screenshot: no picture is shown yet";
        return "";
    }
    const std::string name = screenshot_file_name();
    error = write_png_rgb(name, frame.width_px, frame.height_px, frame.argb.data());
    return error.empty() ? name : "";
}

} // namespace frontends
