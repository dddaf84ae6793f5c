// The browser front end (emscripten): the PC's frame drawn on the page's canvas, keys, typed
// text, pastes and clicks from the page, and waits that sleep in the browser's event loop
// (Asyncify), so that a player thinking costs the page no CPU.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "pc/keyboard.h"
#include "pc/render.h"

namespace frontends {

class BrowserFrontend : public pc::Frontend {
  public:
    BrowserFrontend();

    void present(pc::Machine& m) override;
    // Never sleeps when timeout_ms is 0 (kbhit): only takes what the page has queued.
    void wait(pc::Machine& m, int timeout_ms) override;
    uint64_t now_ms() override;
    // The screen shows it; the console gets nothing.
    void stdout_text(const char*, std::size_t) override {}
    // The page has one thread: a room's socket or timer calls this between the game's waits,
    // and the wait under way (or the next) returns so that the game looks again.
    void wake() override;
    // The room's line: the page's title and a line beside the picture.
    void show_status(const std::string& utf8) override;

  private:
    void take_page_events(pc::Machine& m);
    void type(pc::Machine& m, const pc::Key& k, bool repeat);
    // Tell the page only what changed: where the cursor is, which keys the screen asks for.
    void show_cursor(const pc::Vga& vga);
    void ask_keys(const pc::Vga& vga);

    pc::Renderer renderer_;
    pc::Frame frame_;
    std::vector<uint32_t> shown_; // the frame the page has
    int shown_w_px_ = 0;
    std::vector<uint8_t> rgba_; // the changed part, as the canvas takes it
    double start_ms_ = 0;
    bool typed_ = false;
    std::array<int, 4> cursor_shown_{-2, -2, 0, 0}; // col, row, cell w, cell h
    std::string keys_asked_ = "-";                  // never a list: the first one is sent
    bool woken_ = false;
};

} // namespace frontends
