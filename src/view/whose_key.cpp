// The screen mode tells most waits apart; where one mode serves two waits, the menu keys the
// game has read (Valg, UnderValg) tell which: the board view and the menu's graph are the
// only waits of their modes reached through those keys, and a throw ends on another key.
#include "view/whose_key.h"

#include "brakvik.h"
#include "marked.h"
#include "view/screen_text.h"

namespace view {

namespace {

Waiting anyone() {
    return {Waiting::Who::anyone, -1};
}
Waiting nobody() {
    return {Waiting::Who::nobody, -1};
}
Waiting player(int p) {
    return {Waiting::Who::player, p};
}

// Menu keys as lesmeny numbers them.
constexpr int key_board = 5, key_more = 10, key_graph = 3, key_quit = 10;

} // namespace

bool exchange_question(const pc::Machine& m) {
    return play_screen(m) && shows(m, 40, 18, "Is this correct (Y/N)");
}

bool quit_question(const pc::Machine& m) {
    return play_screen(m) && shows(m, 2, 46, "Quit the game (Y/N)?");
}

int exchange_counterpart() {
    return SpillerNr == Forslag.Spiller2 ? Forslag.Spiller1 : Forslag.Spiller2;
}

Waiting whose_key(const pc::Machine& m) {
    const pc::Screen screen = m.vga.screen();
    if (screen == pc::Screen::text80x25) return anyone();
    if (!Spillere || AntSpillere < 2) return anyone();
    switch (screen) {
    case pc::Screen::mode13h:
        return Valg == key_more && UnderValg == key_graph ? player(SpillerNr) : anyone();
    case pc::Screen::unchained320x240:
        return Valg == key_board ? player(SpillerNr) : nobody();
    case pc::Screen::text80x50:
    case pc::Screen::text80x25:
        break;
    }
    if (exchange_question(m)) {
        // A computer leaves its own form by a deal of nothing, which it answers itself.
        if (Forslag.tom() && SpillerNr >= 0 && SpillerNr < 6 && er_maskin(SpillerSlag[SpillerNr]))
            return player(SpillerNr);
        return player(exchange_counterpart());
    }
    if (quit_question(m)) return player(SpillerNr);
    if (Valg == key_more && UnderValg == key_quit) return anyone();
    return player(SpillerNr);
}

} // namespace view
