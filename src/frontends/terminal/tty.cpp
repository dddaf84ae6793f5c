// Terminal settings through termios and the screen through xterm's private modes (1049:
// alternate screen, 25: cursor, 7: autowrap, 2004: bracketed paste), which every terminal in
// use knows; a terminal without one just ignores it.
#include "frontends/terminal/tty.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace frontends::term {

namespace {

// The cursor an underline, as the VGA draws it (DECSCUSR 3; 0 gives back the terminal's own).
// Bracketed paste (2004) marks a paste, so that the game gets all of it, key by key.
// The title is pushed on xterm's title stack (CSI 22;0t) on the way in and popped (CSI 23;0t)
// on every way out, so that what the program puts there does not outlive it.
constexpr char enter_screen[] =
    "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[3 q\x1b[?2004h\x1b[0m\x1b[2J";
constexpr char leave_screen[] = "\x1b[0m\x1b[?2004l\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";

// For the signal handlers: the settings to restore and where. Written only while no handler
// can read them halfway (before entering, after leaving).
struct termios saved_settings;
int saved_fd = -1;
int saved_out_fd = -1;
volatile std::sig_atomic_t tty_entered = 0;

void write_raw(int fd, const char* s, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w > 0) {
            s += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else {
            return; // the terminal is gone
        }
    }
}

int env_number(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : otherwise;
}

} // namespace

Tty::Tty(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
    tcgetattr(in_fd_, &saved_settings);
    saved_fd = in_fd_;
    saved_out_fd = out_fd_;
}

void Tty::enter() {
    struct termios raw = saved_settings;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, TCSAFLUSH, &raw);
    write(enter_screen);
    entered_ = true;
    tty_entered = 1;
}

void Tty::leave() {
    if (!entered_) return;
    tty_entered = 0;
    entered_ = false;
    write(leave_screen);
    tcsetattr(in_fd_, TCSAFLUSH, &saved_settings);
}

void Tty::write(std::string_view bytes) const {
    write_raw(out_fd_, bytes.data(), bytes.size());
}

long Tty::read(char* buf, std::size_t cap) const {
    for (;;) {
        const ssize_t n = ::read(in_fd_, buf, cap);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
        return 0;
    }
}

TermSize Tty::size() const {
    TermSize s;
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        s.cols = ws.ws_col;
        s.rows = ws.ws_row;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0)
            s.cell = CellSize{ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row};
        return s;
    }
    // A line that knows no size (a serial terminal): what the environment says, or 80x24.
    s.cols = env_number("COLUMNS", 80);
    s.rows = env_number("LINES", 24);
    return s;
}

void restore_tty_from_signal() {
    if (!tty_entered) return;
    tty_entered = 0;
    write_raw(saved_out_fd, leave_screen, sizeof leave_screen - 1);
    tcsetattr(saved_fd, TCSANOW, &saved_settings);
}

} // namespace frontends::term
