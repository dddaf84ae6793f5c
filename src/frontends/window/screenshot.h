// F12 screenshots: the frame the window shows, saved as a PNG in the current directory.
#pragma once

#include <string>

#include "pc/render.h"

namespace frontends {

// "brakvik-YYYYMMDD-HHMMSS.png" for the local time now, with "-2", "-3"... added when a
// file of that name is already there.
std::string screenshot_file_name();

// Writes the frame under a fresh name; returns the name, or "" when it could not be written
// and then `error` says what and why ("FILE: reason").
std::string save_screenshot(const pc::Frame& frame, std::string& error);

} // namespace frontends
