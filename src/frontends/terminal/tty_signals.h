// The signals a terminal program lives with, turned into events for its wait loop: Ctrl+C,
// kill and hang-up (end the game), Ctrl+Z and fg (suspend and redraw), window size changes;
// and crash signals, which put the terminal back before the program dies.
#pragma once

namespace frontends::term {

// Installs the handlers while it lives (one at a time); the previous ones come back when it
// goes.
class TtySignals {
  public:
    TtySignals();
    ~TtySignals();
    TtySignals(const TtySignals&) = delete;
    TtySignals& operator=(const TtySignals&) = delete;

    // Readable when a signal came: poll it beside the terminal. drain() empties it.
    int wake_fd() const;
    void drain() const;

    // 0 while no stop signal came; else the shell's status for it (128 + its number).
    static int stop_status();
    // Each true once after its signal: Ctrl+Z, a continue after a stop, a new window size.
    static bool take_suspend();
    static bool take_continued();
    static bool take_resized();

    // Stops the process as Ctrl+Z would have (the terminal must be left first); returns
    // when it is continued.
    void stop_process();
};

} // namespace frontends::term
