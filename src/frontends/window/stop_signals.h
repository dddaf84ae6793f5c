// Ctrl+C, kill and hang-up noted for the window's event loop, which ends the program
// cleanly instead of being killed in the middle of a write.
#pragma once

namespace frontends {

// Installs handlers for SIGINT, SIGTERM and SIGHUP while it lives; the previous ones come
// back when it goes. A second signal of the same kind, if the first went unnoticed, kills
// the process as usual.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // 0 while no signal came; else the shell's status for it (128 + its number).
    static int exit_status();
    // Back to the default actions (the process ends at once), for when no event loop will
    // look at the flag any more.
    static void restore_defaults();
};

} // namespace frontends
