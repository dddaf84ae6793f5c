// The terminal's text board filled from the game's state: the one place that reads the game
// for a front end, so that the front ends themselves see only the virtual PC.
#pragma once

#include "frontends/terminal/text_board.h"

namespace app {

// The board as the game's globals have it now: square names and groups, owners, buildings,
// the players in their colours and where they stand, the dice. Safe at any moment of a run,
// the start-up included (no players yet: none shown).
frontends::term::TextBoard game_text_board();

} // namespace app
