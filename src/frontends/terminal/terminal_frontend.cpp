// The terminal front end's loop: present() turns the card into a CellGrid (or an image) and
// writes the difference; wait() sleeps in poll() on the terminal and a signal pipe, so a
// player thinking for an hour costs no CPU.
#include "frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "frontends/terminal/capabilities.h"
#include "frontends/terminal/gfx_probe.h"
#include "frontends/terminal/half_blocks.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/resample.h"
#include "frontends/terminal/screen_writer.h"
#include "frontends/terminal/sixel.h"
#include "frontends/terminal/size_notice.h"
#include "frontends/terminal/terminfo.h"
#include "frontends/terminal/text_board.h"
#include "frontends/terminal/tty.h"
#include "frontends/terminal/tty_signals.h"
#include "frontends/terminal/vga_view.h"
#include "frontends/terminal/wake_pipe.h"
#include "keys/paste.h"
#include "pc/machine.h"

namespace frontends {

namespace {

using namespace term;

// Terminals answer at once; a remote one over a slow line gets this long before pictures
// fall back to half blocks.
constexpr int probe_timeout_ms = 400;
// Below this a graphics screen is not worth drawing.
constexpr int min_picture_cols = 16;
constexpr int min_picture_rows = 6;
constexpr uint32_t kitty_image_id = 1;
// The status of a program whose terminal went away, as for SIGHUP.
constexpr int hangup_status = 129;

const TermCell blank_cell{U' ', 0xAAAAAA, 0x000000};

enum class Shown { nothing, text, blocks, board, image, notice };

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

struct TerminalFrontend::Impl {
    explicit Impl(const TerminalOptions& options)
        : utf8(locale_is_utf8()), info(read_terminfo(env("TERM"))), decoder(info.keys, utf8),
          gfx(options.gfx), text_board(options.text_board),
          start(std::chrono::steady_clock::now()) {
        ColourDepth depth = colour_depth(env("COLORTERM"), env("TERM"), info, !env("TMUX").empty());
        tty.enter();
        // The Linux console has neither picture protocol and would print the kitty query.
        if (gfx == TerminalGfx::automatic && env("TERM") == "linux") gfx = TerminalGfx::text;
        if (gfx != TerminalGfx::blocks && gfx != TerminalGfx::text) {
            const ProbeAnswer answer = probe();
            // A terminal that ignores the kitty query may take it for a title (tmux does):
            // the title from before it comes back, and stays saved for the way out.
            tty.write(title_pop);
            tty.write(title_push);
            probed_cell = answer.cell;
            if (gfx == TerminalGfx::automatic)
                gfx = answer.kitty   ? TerminalGfx::kitty
                      : answer.sixel ? TerminalGfx::sixel
                                     : TerminalGfx::text;
            // Every terminal with kitty's protocol has 24-bit colour.
            if (answer.kitty) depth = ColourDepth::direct;
        }
        writer = ScreenWriter(depth, utf8);
        read_size();
    }

    ~Impl() {
        if (kitty_shown) tty.write(kitty_delete_all());
        tty.leave();
    }

    uint64_t now_ms() const {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
    }

    // Asks the terminal and collects its answers until the last one or the time-out. Keys
    // typed meanwhile go on to the decoder, which also swallows late answers.
    ProbeAnswer probe() {
        tty.write(probe_query());
        std::string got;
        const uint64_t until = now_ms() + probe_timeout_ms;
        char buf[512];
        for (;;) {
            const uint64_t now = now_ms();
            if (now >= until || parse_probe_answer(got).finished) break;
            pollfd p{tty.in_fd(), POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(until - now)) <= 0) continue;
            const long n = tty.read(buf, sizeof buf);
            if (n == 0) break;
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        }
        decoder.feed(got, now_ms());
        return parse_probe_answer(got);
    }

    void read_size() {
        size = tty.size();
        if (!size.cell.known()) size.cell = probed_cell;
    }

    // The card's screen as cells (and, for image protocols, the image after them).
    void present(pc::Machine& m) {
        if (TtySignals::take_resized()) {
            read_size();
            redraw = true;
        }
        const uint64_t generation = m.vga.generation();
        if (!redraw && generation == drawn_generation) return;
        const pc::Vga& vga = m.vga;
        CellGrid grid(size.cols, size.rows, blank_cell);
        Shown now = Shown::notice;
        std::string picture;
        int text_left = 0, text_top = 0;
        if (vga.is_text()) {
            const int need_rows = vga.text_rows();
            if (size.cols >= pc::Vga::text_cols && size.rows >= need_rows) {
                text_left = (size.cols - pc::Vga::text_cols) / 2;
                text_top = (size.rows - need_rows) / 2;
                put_text_screen(vga, grid, text_left, text_top);
                now = Shown::text;
            } else {
                put_size_notice(grid, pc::Vga::text_cols, need_rows);
            }
        } else if (size.cols < min_picture_cols || size.rows < min_picture_rows) {
            put_size_notice(grid, min_picture_cols, min_picture_rows);
        } else if (gfx == TerminalGfx::text && text_board &&
                   vga.screen() == pc::Screen::unchained320x240) {
            if (size.cols >= text_board_need_cols && size.rows >= text_board_need_rows) {
                put_text_board(text_board(), grid);
                now = Shown::board;
            } else {
                put_size_notice(grid, text_board_need_cols, text_board_need_rows);
            }
        } else if (gfx == TerminalGfx::blocks || gfx == TerminalGfx::text) {
            const int pixel_rows = writer.utf8() ? 2 : 1;
            put_half_blocks(grab_picture(vga),
                            fit_blocks(size.cols, size.rows, size.cell, pixel_rows), pixel_rows,
                            grid);
            now = Shown::blocks;
        } else {
            const PictureFit fit =
                fit_image(size.cols, size.rows, size.cell, gfx == TerminalGfx::sixel);
            const IndexedPicture shown_picture = grab_picture(vga);
            picture = cursor_to(fit.cells.col, fit.cells.row);
            if (gfx == TerminalGfx::kitty)
                picture +=
                    kitty_image(shown_picture, fit.cells.cols, fit.cells.rows, kitty_image_id);
            else
                picture += sixel_image(resample(shown_picture, fit.width_px, fit.height_px));
            now = Shown::image;
        }

        std::string out;
        // An image lies over the cells, out of the writer's sight: coming or going, or
        // moving after a resize, it takes a fresh screen.
        if ((now == Shown::image) != (shown == Shown::image) || (now == Shown::image && redraw)) {
            writer.forget();
            if (kitty_shown) out += kitty_delete_all();
            kitty_shown = false;
        }
        out += writer.update(grid);
        out += picture;
        if (now == Shown::image && gfx == TerminalGfx::kitty) kitty_shown = true;
        const int cc = vga.cursor_col(), cr = vga.cursor_row();
        if (now == Shown::text && cc >= 0 && cc < pc::Vga::text_cols && cr >= 0 &&
            cr < vga.text_rows())
            out += cursor_to(text_left + cc, text_top + cr) + "\x1b[?25h";
        else
            out += "\x1b[?25l";
        tty.write(out);
        shown = now;
        drawn_generation = generation;
        redraw = false;
    }

    // The terminal is ours again (after fg, or another program used it): everything anew.
    void come_back(pc::Machine& m) {
        tty.enter();
        writer.forget();
        kitty_shown = false;
        read_size();
        redraw = true;
        present(m);
    }

    void handle_signals(pc::Machine& m) {
        if (const int status = TtySignals::stop_status()) throw pc::ProgramExit{status};
        if (TtySignals::take_suspend()) {
            if (kitty_shown) tty.write(kitty_delete_all());
            tty.leave();
            signals.stop_process();
            TtySignals::take_continued();
            come_back(m);
        }
        if (TtySignals::take_continued()) come_back(m);
        if (TtySignals::take_resized()) {
            read_size();
            redraw = true;
            present(m);
        }
    }

    // Decoded keys to the machine. While the screen does not fit, the player cannot see what
    // a key would do, so keys are dropped; Ctrl+L redraws.
    void deliver(pc::Machine& m, bool& typed) {
        for (const pc::Key& k : decoder.take()) {
            if (k.ascii == redraw_ascii) {
                writer.forget();
                redraw = true;
                present(m);
                continue;
            }
            if (shown == Shown::notice) continue;
            m.type_key(k);
            typed = true;
        }
        for (const std::string& text : decoder.take_pastes()) {
            if (shown == Shown::notice) continue;
            m.paste(keys::keys_for_paste(text));
            typed = true;
        }
    }

    void wait(pc::Machine& m, int timeout_ms) {
        const bool until_input = timeout_ms < 0;
        const uint64_t deadline = now_ms() + static_cast<uint64_t>(std::max(timeout_ms, 0));
        bool typed = false;
        char buf[4096];
        for (;;) {
            handle_signals(m);
            decoder.expire(now_ms());
            deliver(m, typed);
            if (typed) return;
            const uint64_t now = now_ms();
            // Past the deadline (at once, for kbhit) the terminal is still read once.
            const bool last_look = !until_input && now >= deadline;
            int sleep_ms = until_input ? -1 : last_look ? 0 : static_cast<int>(deadline - now);
            if (const auto d = decoder.deadline_ms()) {
                const int until_d = static_cast<int>(*d > now ? *d - now : 0);
                sleep_ms = sleep_ms < 0 ? until_d : std::min(sleep_ms, until_d);
            }
            pollfd fds[3] = {{tty.in_fd(), POLLIN, 0},
                             {signals.wake_fd(), POLLIN, 0},
                             {wake_pipe.read_fd(), POLLIN, 0}};
            if (poll(fds, 3, sleep_ms) > 0) {
                if (fds[1].revents) signals.drain();
                if (fds[2].revents) {
                    wake_pipe.drain();
                    typed = true; // input from elsewhere: the program looks again
                }
                if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const long n = tty.read(buf, sizeof buf);
                    if (n == 0) throw pc::ProgramExit{hangup_status};
                    if (n > 0)
                        decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms());
                }
            }
            if (last_look) {
                deliver(m, typed);
                return;
            }
        }
    }

    void show_status(const std::string& status) {
        // The title is the terminal's to show: only printable text goes into its sequence.
        std::string text = status.empty() ? "Brakvik" : "Brakvik - " + status;
        std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
        tty.write("\x1b]2;" + text + "\x07");
    }

    bool utf8;
    TerminfoFacts info;
    Tty tty{STDIN_FILENO, STDOUT_FILENO};
    TtySignals signals;
    WakePipe wake_pipe;
    KeyDecoder decoder;
    ScreenWriter writer{ColourDepth::palette256, true};
    TerminalGfx gfx;
    std::function<view::TextBoard()> text_board;
    CellSize probed_cell;
    TermSize size;
    Shown shown = Shown::nothing;
    uint64_t drawn_generation = 0;
    bool redraw = true;
    bool kitty_shown = false;
    std::chrono::steady_clock::time_point start;
};

TerminalFrontend::TerminalFrontend(const TerminalOptions& options) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("standard input and output are not a terminal");
    impl_ = std::make_unique<Impl>(options);
}

TerminalFrontend::~TerminalFrontend() = default;

void TerminalFrontend::present(pc::Machine& m) {
    impl_->present(m);
}

void TerminalFrontend::wait(pc::Machine& m, int timeout_ms) {
    impl_->wait(m, timeout_ms);
}

uint64_t TerminalFrontend::now_ms() {
    return impl_->now_ms();
}

void TerminalFrontend::stdout_text(const char*, std::size_t) {}

void TerminalFrontend::wake() {
    impl_->wake_pipe.wake();
}

void TerminalFrontend::show_status(const std::string& utf8) {
    impl_->show_status(utf8);
}

} // namespace frontends
