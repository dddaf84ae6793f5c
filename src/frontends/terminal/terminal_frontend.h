// The terminal front end: text screens as real text in the DAC's colours, graphics screens
// as kitty or sixel images, as half blocks or (the board) as text, keys from the terminal's
// escape sequences, and the terminal always put back as it was.
#pragma once

#include <functional>
#include <memory>

#include "frontends/terminal/text_board.h"
#include "pc/frontend.h"

namespace frontends {

// text: the board screen as text from `text_board`, other graphics screens as half blocks.
enum class TerminalGfx { automatic, kitty, sixel, blocks, text };

struct TerminalOptions {
    // How graphics screens are drawn; automatic: ask the terminal at start, and text when
    // it shows no pictures.
    TerminalGfx gfx = TerminalGfx::automatic;
    // The board as it stands, for the text board; without it the board is half blocks.
    std::function<view::TextBoard()> text_board;
};

class TerminalFrontend final : public pc::Frontend {
  public:
    // Takes over the terminal on standard input and output; throws std::runtime_error when
    // they are not a terminal.
    explicit TerminalFrontend(const TerminalOptions& options);
    ~TerminalFrontend() override;
    TerminalFrontend(const TerminalFrontend&) = delete;
    TerminalFrontend& operator=(const TerminalFrontend&) = delete;

    void present(pc::Machine& m) override;
    // Ctrl+C, SIGTERM and SIGHUP (or the terminal going away) end the program with 130,
    // 143 and 129; Ctrl+Z suspends it until fg.
    void wait(pc::Machine& m, int timeout_ms) override;
    uint64_t now_ms() override;
    // Dropped: the screen already shows it. The program prints what the screen still showed
    // of it (a farewell, the names of missing files) once the terminal is itself again.
    void stdout_text(const char* utf8, std::size_t len) override;
    void wake() override;
    // In the terminal's title (the window's, or tmux's pane title).
    void show_status(const std::string& utf8) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace frontends
