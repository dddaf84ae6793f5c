// The window front end (SDL2): the PC's screen in a resizable window at 4:3, keys from the
// keyboard and clicks on menu labels and "Press SPACE" pages, F11/Alt+Enter for fullscreen
// and F12 for a screenshot.
#pragma once

#include <memory>
#include <string>

#include "pc/frontend.h"

namespace frontends {

struct WindowOptions {
    int scale = 0; // window size at start: scale x 640x480; 0: as remembered, else fit the desktop
    bool fullscreen = false; // true: start in fullscreen; false: as remembered
    // Where the window's size, position and fullscreen are remembered between runs (read at
    // start, written when the window closes); empty: nothing is remembered.
    std::string settings_file;
    bool integer_scaling = false; // picture height a whole multiple of the frame's lines
    std::string title = "Brakvik";
};

class WindowFrontend final : public pc::Frontend {
  public:
    // Opens the window; throws std::runtime_error when that is not possible.
    explicit WindowFrontend(const WindowOptions& options);
    ~WindowFrontend() override;
    WindowFrontend(const WindowFrontend&) = delete;
    WindowFrontend& operator=(const WindowFrontend&) = delete;

    void present(pc::Machine& m) override;
    // Closing the window ends the program with status 0; SIGINT, SIGTERM and SIGHUP with
    // 130, 143 and 129.
    void wait(pc::Machine& m, int timeout_ms) override;
    uint64_t now_ms() override;
    // Dropped: the window shows it, and the program prints what the screen still showed
    // when the window has gone.
    void stdout_text(const char* utf8, std::size_t len) override;
    void wake() override;
    // In the window's title, after the program's name.
    void show_status(const std::string& utf8) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A display to open a window on: DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts.
bool window_display_available();

// The program's last words (say, which files are missing) in a message box, for a player who
// started it from a launcher and would otherwise see the window vanish. Does nothing when
// standard output is a terminal, where the words were already printed.
void show_final_message(const std::string& utf8);

} // namespace frontends
