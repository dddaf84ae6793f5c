// The history page: drawn straight into the text memory in the play screen's colours,
// scrolled by keys read with the game's getch, and the screen put back as it was.
#include "keep/history_page.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "keys/codes.h"
#include "pc/dos.h"
#include "tilvalg.h"

namespace keep {

namespace {

constexpr int cols = pc::Vga::text_cols, rows = 50;
constexpr int first_row = 3;                        // 0-based row of the first entry
constexpr int page_rows = rows - 1 - first_row - 1; // a blank row above the key bar

// The play screen's colours: its ground, the panel headings, the amounts, the menu bar.
constexpr uint8_t ground = 0x2E, heading = 0x2B, entry = 0x2F, aside = 0x2A, bar = 0x1F;

void put(pc::Vga& vga, int col, int row, const std::string& text, uint8_t attr) {
    const int n = std::min(static_cast<int>(text.size()), cols - col);
    if (n > 0) vga.put_text(col, row, text.data(), n, attr);
}

void fill_row(pc::Vga& vga, int row, uint8_t attr) {
    for (int c = 0; c < cols; ++c)
        vga.put_cell(c, row, {' ', attr});
}

// The screen as the game left it: every cell, the cursor and the console's attribute.
struct SavedScreen {
    explicit SavedScreen(pc::Machine& m) : m_(m) {
        cells_.reserve(static_cast<std::size_t>(cols * rows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                cells_.push_back(m.vga.cell(c, r));
        col_ = m.vga.cursor_col();
        row_ = m.vga.cursor_row();
        attr_ = m.console.attr();
    }
    SavedScreen(const SavedScreen&) = delete;
    SavedScreen& operator=(const SavedScreen&) = delete;
    void put_back() const {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m_.vga.put_cell(c, r, cells_[static_cast<std::size_t>(r * cols + c)]);
        m_.vga.set_cursor(col_, row_);
        m_.console.textattr(attr_);
    }

  private:
    pc::Machine& m_;
    std::vector<pc::Cell> cells_;
    int col_ = 0, row_ = 0;
    uint8_t attr_ = 0;
};

void draw(pc::Vga& vga, const History& history, std::size_t top) {
    const auto& e = history.entries();
    const std::size_t n = e.size();
    for (int r = 0; r < rows; ++r)
        fill_row(vga, r, ground);
    put(vga, 36, 1, "HISTORY", heading);
    put(vga, 1, 1, "Newest first", aside);
    if (n == 0) {
        put(vga, 1, first_row, "Nothing has happened yet.", entry);
    } else {
        const std::size_t last = std::min(n, top + page_rows);
        const std::string span =
            std::to_string(top + 1) + "-" + std::to_string(last) + " of " + std::to_string(n);
        put(vga, cols - 1 - static_cast<int>(span.size()), 1, span, aside);
        for (std::size_t i = top; i < last; ++i) {
            const Hendelse& h = e[n - 1 - i];
            // The throws in the ground's colour set each player's doings apart.
            put(vga, 1, first_row + static_cast<int>(i - top), history_line(h, cols - 2),
                h.Slag == Hendelsesslag::kast ? ground : entry);
        }
    }
    fill_row(vga, rows - 1, bar);
    put(vga, 1, rows - 1, "Up/Down PgUp/PgDn Home/End Scroll", bar);
    put(vga, 66, rows - 1, "Esc Return", bar);
    vga.set_cursor(cols - 1, rows - 1); // out of the way, in the bar
}

} // namespace

void show_history_page(const History& history, pc::Machine& m) {
    if (!m.vga.is_text() || m.vga.text_rows() != rows) return;
    // Put back only on leaving the page: a program that ends on it leaves the page shown.
    const SavedScreen saved(m);
    const std::size_t n = history.entries().size();
    const std::size_t bottom = n > page_rows ? n - page_rows : 0;
    std::size_t top = 0;
    for (;;) {
        draw(m.vga, history, top);
        const int c = m.getch();
        if (c == keys::ascii::escape || c == 'h' || c == 'H') {
            saved.put_back();
            return;
        }
        if (c == keys::ascii::space) {
            top = std::min(bottom, top + page_rows);
            continue;
        }
        if (c != 0) continue;
        switch (m.getch()) {
        case keys::scan::up:
            top = top > 0 ? top - 1 : 0;
            break;
        case keys::scan::down:
            top = std::min(bottom, top + 1);
            break;
        case keys::scan::pgup:
            top = top > page_rows ? top - page_rows : 0;
            break;
        case keys::scan::pgdn:
            top = std::min(bottom, top + page_rows);
            break;
        case keys::scan::home:
            top = 0;
            break;
        case keys::scan::end:
            top = bottom;
            break;
        default:
            break;
        }
    }
}

namespace {

// Our own entries in the game's hook list and slot, told apart by an id.
struct Listener {
    uint64_t id;
    History* history;
    void operator()(const Hendelse& h) const { history->add(h); }
};

uint64_t next_id() {
    static std::atomic<uint64_t> n{0};
    return ++n;
}

} // namespace

struct HistoryHooks::PageKey {
    uint64_t id;
    const History* history;
    HistoryHooks* hooks;
    void operator()(int key) const {
        if (!hooks->fresh_key() || !Tilvalg.Komfort) return;
        if (key == 'h' || key == 'H') show_history_page(*history, dos::machine());
        hooks->keys_seen_ = dos::machine().keys_read();
    }
};

HistoryHooks::HistoryHooks(History& history)
    : id_(next_id()), menu_hook_(game::Hook::add<void>(
                          meny_kroker, [this] { keys_seen_ = dos::machine().keys_read(); })) {
    hendelse_kroker.push_back(Listener{id_, &history});
    fri_tast_krok = PageKey{id_, &history, this};
}

bool HistoryHooks::fresh_key() {
    const uint64_t now = dos::machine().keys_read();
    const bool fresh = now != keys_seen_;
    keys_seen_ = now;
    return fresh;
}

HistoryHooks::~HistoryHooks() {
    std::erase_if(hendelse_kroker, [this](const std::function<void(const Hendelse&)>& f) {
        const Listener* l = f.target<Listener>();
        return l && l->id == id_;
    });
    if (const PageKey* k = fri_tast_krok.target<PageKey>(); k && k->id == id_)
        fri_tast_krok = nullptr;
}

} // namespace keep
