// The port's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rooms/options.h"

namespace app {

// browser: the page of the web build, where `automatic` means it; no option names it.
enum class Video { automatic, window, terminal, headless, browser };
enum class TermGfx { automatic, kitty, sixel, blocks, text };

struct Options {
    Video video = Video::automatic;
    std::optional<uint32_t> seed;
    std::string keys_file;
    std::string record_file;
    std::optional<std::string> data_dir; // absent: looked for (app/data_dir.h)
    std::string screenshot_file;
    std::string dump_screen_file;
    std::string dump_state_file;
    int scale = 0; // 0: fit the desktop
    bool fullscreen = false;
    bool integer_scale = false;
    int cpu_delay_ms = 500; // before each key of a computer player (window, terminal)
    std::optional<int> cpu_read_ms; // reading pace (absent: the default, 0 headless)
    bool resume = false;                    // --continue
    bool fresh = false;                     // --new
    std::optional<std::string> load_file;   // --load
    std::optional<std::string> state_dir;   // absent: the XDG rule (files/folders.h)
    TermGfx term_gfx = TermGfx::automatic; // pictures in the terminal; automatic: ask it
    std::string argv0;                     // how the program was started, to find it on disk
    rooms::Room room;                      // playing in a room on a server
};

// Parses argv. Returns an exit status when the program should stop now (0 after --help or
// --version, 2 for a bad command line, with the message already written), else nothing.
// Output files are checked here, so that a path that cannot be written stops the program
// before a game is played; none is created or truncated.
std::optional<int> parse_options(int argc, char** argv, Options& out);

} // namespace app
