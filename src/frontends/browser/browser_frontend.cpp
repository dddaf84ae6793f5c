// The browser front end: the page (page.js) queues events and draws frames; this side takes
// the events when the game waits and hands over each changed frame.
#include "frontends/browser/browser_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frontends/browser/page_events.h"
#include "frontends/frame_diff.h"
#include "frontends/picture_rect.h"
#include "frontends/screen_clicks.h"
#include "frontends/screen_keys.h"
#include "keys/pc_keys.h"
#include "pc/machine.h"

// The page's side, in page.js: Module.brakvikPage. (JavaScript: clang-format would split
// its operators.)
// clang-format off
EM_JS(char*, page_next_event, (), {
    const e = Module.brakvikPage ? Module.brakvikPage.nextEvent() : null;
    if (e === null || e === undefined) return 0;
    const n = lengthBytesUTF8(e) + 1;
    const p = _malloc(n);
    stringToUTF8(e, p, n);
    return p;
});

// The frame is w x h; `rgba` holds its part at (x, y), dw x dh pixels.
EM_JS(void, page_show_frame, (const uint8_t* rgba, int w, int h, int x, int y, int dw, int dh), {
    if (Module.brakvikPage)
        Module.brakvikPage.showFrame(HEAPU8.subarray(rgba, rgba + dw * dh * 4), w, h, x, y, dw, dh);
});

EM_JS(void, page_set_waiting, (int waiting), {
    if (Module.brakvikPage) Module.brakvikPage.setWaiting(waiting !== 0);
});

// The keys the screen asks for, comma-separated DOM key names (empty: no clue).
EM_JS(void, page_ask_keys, (const char* keys), {
    if (Module.brakvikPage && Module.brakvikPage.askKeys) Module.brakvikPage.askKeys(UTF8ToString(keys));
});

// The cursor's cell (col -1: none, on a graphics screen) and the screen's cell size in the
// frame's pixels, for a page that shows a part of the screen magnified.
EM_JS(void, page_show_cursor, (int col, int row, int cell_w, int cell_h), {
    if (Module.brakvikPage && Module.brakvikPage.showCursor) Module.brakvikPage.showCursor(col, row, cell_w, cell_h);
});

// A room's socket or timer ends the page's sleep, as a key does.
EM_JS(void, page_wake, (), {
    if (Module.brakvikPage && Module.brakvikPage.wakeUp) Module.brakvikPage.wakeUp();
});

// The room's line: the tab's title and the page's room bar.
EM_JS(void, page_room_status, (const char* text), {
    if (typeof window !== 'undefined' && window.brakvikRooms) window.brakvikRooms.status(UTF8ToString(text));
});

// Sleeps in the browser's event loop (Asyncify unwinds the game's stack meanwhile) until
// the page has an event for the game or `ms` have passed (negative: no time limit).
EM_ASYNC_JS(void, page_sleep, (int ms), {
    if (Module.brakvikPage) await Module.brakvikPage.sleep(ms);
    else await new Promise(function(resolve) { setTimeout(resolve, Math.max(ms, 0)); });
});
// clang-format on

// Where the page draws the 4:3 picture on a drawing of out_w x out_h pixels: x, y, w, h.
extern "C" EMSCRIPTEN_KEEPALIVE const int* brakvik_picture_rect(int out_w_px, int out_h_px,
                                                                int frame_h_px) {
    static int rect[4];
    const frontends::PictureRect r = frontends::picture_rect(out_w_px, out_h_px, frame_h_px, false);
    rect[0] = r.x_px;
    rect[1] = r.y_px;
    rect[2] = r.w_px;
    rect[3] = r.h_px;
    return rect;
}

namespace frontends {

BrowserFrontend::BrowserFrontend() : start_ms_(emscripten_get_now()) {}

uint64_t BrowserFrontend::now_ms() {
    return static_cast<uint64_t>(std::max(0.0, emscripten_get_now() - start_ms_));
}

// Only the part that changed goes to the page (a blinking cursor is one cell): drawing a
// whole frame costs a browser drawing in software a good part of a core at blink rate.
void BrowserFrontend::present(pc::Machine& m) {
    if (!renderer_.render(m.vga, now_ms(), frame_)) return;
    const int w = frame_.width_px;
    const int h = frame_.height_px;
    DirtyRect part{0, 0, w, h};
    if (shown_.size() == frame_.argb.size() && shown_w_px_ == w)
        part = changed_rect(shown_, frame_.argb, w, h);
    shown_ = frame_.argb;
    shown_w_px_ = w;
    if (part.empty()) return;
    show_cursor(m.vga);
    rgba_.resize(static_cast<std::size_t>(part.w_px) * part.h_px * 4);
    uint8_t* out = rgba_.data();
    for (int y = part.y_px; y < part.y_px + part.h_px; ++y) {
        const uint32_t* row = frame_.argb.data() + static_cast<std::size_t>(y) * w;
        for (int x = part.x_px; x < part.x_px + part.w_px; ++x) {
            *out++ = static_cast<uint8_t>(row[x] >> 16);
            *out++ = static_cast<uint8_t>(row[x] >> 8);
            *out++ = static_cast<uint8_t>(row[x]);
            *out++ = 255;
        }
    }
    page_show_frame(rgba_.data(), w, h, part.x_px, part.y_px, part.w_px, part.h_px);
}

// Like the window: a held character or Backspace repeats only into an empty buffer, a held
// menu key not at all.
void BrowserFrontend::type(pc::Machine& m, const pc::Key& k, bool repeat) {
    if (repeat && (!m.keyboard.empty() || !keys::repeats_when_held(k))) return;
    m.type_key(k);
    typed_ = true;
}

void BrowserFrontend::take_page_events(pc::Machine& m) {
    while (char* raw = page_next_event()) {
        const std::unique_ptr<char, decltype(&std::free)> text(raw, &std::free);
        const PageEvent e = parse_page_event(text.get());
        switch (e.kind) {
        case PageEvent::Kind::key:
        case PageEvent::Kind::text:
            for (const pc::Key& k : e.keys)
                type(m, k, e.repeat);
            break;
        case PageEvent::Kind::paste:
            m.paste(e.keys);
            typed_ = true;
            break;
        case PageEvent::Kind::click: {
            if (!m.vga.is_text()) break;
            const PictureRect pic = picture_rect(e.w_px, e.h_px, frame_.height_px, false);
            const auto cell = cell_at(pic, e.x_px, e.y_px, pc::Vga::text_cols, m.vga.text_rows());
            if (!cell) break;
            if (const auto key = key_for_click(m.vga, cell->col, cell->row)) type(m, *key, false);
            break;
        }
        case PageEvent::Kind::none:
            break;
        }
    }
}

void BrowserFrontend::show_cursor(const pc::Vga& vga) {
    const bool text = vga.is_text();
    const int cols = pc::Vga::text_cols;
    const bool on = text && vga.cursor_col() >= 0 && vga.cursor_col() < cols &&
                    vga.cursor_row() >= 0 && vga.cursor_row() < vga.text_rows();
    // Graphics screens letter in 8-pixel rows (the capital font is 7x8).
    const std::array<int, 4> now{on ? vga.cursor_col() : -1, on ? vga.cursor_row() : -1,
                                 text ? frame_.width_px / cols : 8,
                                 text ? frame_.height_px / vga.text_rows() : 8};
    if (now == cursor_shown_) return;
    cursor_shown_ = now;
    page_show_cursor(now[0], now[1], now[2], now[3]);
}

void BrowserFrontend::ask_keys(const pc::Vga& vga) {
    std::string list;
    for (const std::string& k : keys_asked(vga))
        list += (list.empty() ? "" : ",") + k;
    if (list == keys_asked_) return;
    keys_asked_ = list;
    page_ask_keys(list.c_str());
}

void BrowserFrontend::wake() {
    woken_ = true;
    page_wake();
}

void BrowserFrontend::show_status(const std::string& utf8) {
    page_room_status(utf8.c_str());
}

void BrowserFrontend::wait(pc::Machine& m, int timeout_ms) {
    const bool until_input = timeout_ms < 0;
    const uint64_t deadline = now_ms() + static_cast<uint64_t>(std::max(timeout_ms, 0));
    typed_ = false;
    for (;;) {
        take_page_events(m);
        present(m);
        const uint64_t now = now_ms();
        // Woken by a room's socket or timer: the program looks again, as after a key.
        if (std::exchange(woken_, false)) break;
        if (typed_ || (!until_input && now >= deadline)) break;
        // The page wakes the game as soon as it has an event; else the deadline or the
        // cursor's next blink does, and on a graphics screen waiting for a key nothing does.
        std::optional<uint64_t> wake;
        if (!until_input) wake = deadline;
        if (m.vga.is_text()) {
            const uint64_t half = pc::Renderer::cursor_half_period_ms;
            wake = std::min(wake.value_or(UINT64_MAX), (now / half + 1) * half);
        }
        // Tests wait for this: the picture is final until a key comes.
        const bool waiting = until_input && m.keyboard.empty() && !m.paste_pending();
        if (waiting) ask_keys(m.vga);
        page_set_waiting(waiting);
        page_sleep(wake ? static_cast<int>(std::max<uint64_t>(*wake - now, 1)) : -1);
    }
    page_set_waiting(0);
}

} // namespace frontends
