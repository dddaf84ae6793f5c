// The real terminal: raw mode, the alternate screen, its size, and writing to it; and putting
// everything back as it was, on every way out, from a crash signal handler too.
#pragma once

#include <string_view>

#include "frontends/terminal/layout.h"

namespace frontends::term {

struct TermSize {
    int cols = 0;
    int rows = 0;
    CellSize cell; // from the kernel's pixel size, when the terminal gives one
};

class Tty {
  public:
    // Keeps the settings of `in_fd`'s terminal to restore them later; writes to `out_fd`.
    Tty(int in_fd, int out_fd);
    ~Tty() { leave(); }
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    // Raw input (no echo, no line editing, no Ctrl+S/Q flow control; Ctrl+C and Ctrl+Z
    // still send their signals), the alternate screen, no cursor, no autowrap. Also after a
    // suspension, or when another program may have changed the settings.
    void enter();
    // Back to the settings and screen found at start; harmless when not entered.
    void leave();
    bool entered() const { return entered_; }

    // Writes everything, however long; gives up silently when the terminal is gone.
    void write(std::string_view bytes) const;
    // Reads what is waiting (at most `cap` bytes); 0 at end of input or when the terminal
    // is gone, -1 when nothing was there after all.
    long read(char* buf, std::size_t cap) const;

    TermSize size() const;
    int in_fd() const { return in_fd_; }

  private:
    int in_fd_;
    int out_fd_;
    bool entered_ = false;
};

// xterm's title stack (tmux honours it): the window's or pane's title saved and put back.
constexpr std::string_view title_push = "\x1b[22;0t";
constexpr std::string_view title_pop = "\x1b[23;0t";

// Puts the terminal back from a signal handler (async-signal-safe calls only); harmless
// when no Tty is entered.
void restore_tty_from_signal();

} // namespace frontends::term
