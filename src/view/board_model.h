// The terminal's text board filled from the game's state: the one place that reads the game
// for a front end, so that the front ends themselves see only the virtual PC.
#pragma once

#include "view/board.h"

namespace view {

// The board as the game's globals have it now: square names and groups, owners, buildings,
// the players in their colours and where they stand, the dice. Safe at any moment of a run,
// the start-up included (no players yet: none shown).
TextBoard game_text_board();

} // namespace view
