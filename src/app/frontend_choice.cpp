// The desktop's front ends: a window when there is a display, else the terminal, or headless.
#include <unistd.h>

#include <cstdio>

#include "app/frontend_choice.h"
#include "files/folders.h"
#include "frontends/headless/headless_frontend.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/window/window_frontend.h"
#include "view/board_model.h"

namespace app {

std::unique_ptr<pc::Frontend> make_frontend(const Options& o, Video& v) {
    v = o.video;
    if (v == Video::automatic) {
        if (frontends::window_display_available())
            v = Video::window;
        else if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
            v = Video::terminal;
        else {
            std::fprintf(stderr, "brakvik: no display and no terminal; use --video=headless "
                                 "with --keys to run without one\n");
            return nullptr;
        }
    }
    switch (v) {
    case Video::headless:
        return make_headless(o);
    case Video::window: {
        frontends::WindowOptions wo;
        wo.scale = o.scale;
        wo.fullscreen = o.fullscreen;
        wo.integer_scaling = o.integer_scale;
        wo.settings_file = files::window_settings_file();
        try {
            return std::make_unique<frontends::WindowFrontend>(wo);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brakvik: cannot open a window: %s\n", e.what());
            return nullptr;
        }
    }
    case Video::terminal: {
        frontends::TerminalOptions to;
        to.gfx = o.term_gfx == TermGfx::kitty    ? frontends::TerminalGfx::kitty
                 : o.term_gfx == TermGfx::sixel  ? frontends::TerminalGfx::sixel
                 : o.term_gfx == TermGfx::blocks ? frontends::TerminalGfx::blocks
                 : o.term_gfx == TermGfx::text   ? frontends::TerminalGfx::text
                                                 : frontends::TerminalGfx::automatic;
        to.text_board = view::game_text_board;
        try {
            return std::make_unique<frontends::TerminalFrontend>(to);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brakvik: cannot use the terminal: %s\n", e.what());
            return nullptr;
        }
    }
    case Video::automatic:
    case Video::browser:
        break;
    }
    return nullptr;
}

void leave_frontend(Video video, std::unique_ptr<pc::Frontend>& fe, int status,
                    const std::string& last_words, const std::string& note) {
    // The window and the terminal showed the screen: the shell gets what it still showed of
    // standard output (headless streamed it as it came), the terminal being itself again.
    if (video == Video::terminal) fe.reset();
    if (video != Video::headless) {
        std::fwrite(last_words.data(), 1, last_words.size(), stdout);
        std::fflush(stdout);
    }
    // Behind the box the window still shows the words of a fatal end; and when the game
    // could not be kept, the window says so as it closes.
    if (video == Video::window) {
        std::string box = status == 1 ? last_words : std::string{};
        if (!note.empty()) box += note + "\n";
        frontends::show_final_message(box);
    }
}

} // namespace app
