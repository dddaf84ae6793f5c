// The history page on the 80x50 play screen, opened with H at a person's menu (input comforts
// on), and the hooks that fill the history from the game and open the page.
#pragma once

#include <cstdint>

#include "game/hooks.h"
#include "keep/history.h"
#include "pc/machine.h"

namespace keep {

// Shows the history, newest first, until Esc or H; keys are read with the game's getch. The
// screen, cursor and attribute are put back exactly as they were. Nothing on any screen but
// the 80x50 text screen.
void show_history_page(const History& history, pc::Machine& m);

// While it lives: every event of the game goes into `history`, and H at the menu opens the
// page when the machine gives the input comforts. Takes exactly its own hooks out when it goes.
class HistoryHooks {
  public:
    explicit HistoryHooks(History& history);
    HistoryHooks(const HistoryHooks&) = delete;
    HistoryHooks& operator=(const HistoryHooks&) = delete;
    ~HistoryHooks();

  private:
    struct PageKey;
    // Whether the byte the menu passes over is a key of its own: not the second byte of an
    // extended key whose first a message's wait took (Up's is 'H'), which reads no new key.
    bool fresh_key();

    uint64_t id_;
    uint64_t keys_seen_ = 0; // keys read when the menu last waited or passed a byte over
    game::Hook menu_hook_;
};

} // namespace keep
