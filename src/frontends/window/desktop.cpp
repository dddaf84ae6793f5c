// Asking the desktop: is there a display for a window, and a message box for last words.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>

#include "frontends/window/stop_signals.h"
#include "frontends/window/window_frontend.h"

namespace frontends {

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

bool window_display_available() {
    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

void show_final_message(const std::string& utf8) {
    if (utf8.empty() || isatty(STDOUT_FILENO)) return;
    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) return;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The box has its own event loop, which knows nothing of our signal flag.
    StopSignals::restore_defaults();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Brakvik", utf8.c_str(), nullptr);
}

} // namespace frontends
