// What must hold between two throws of any game, whatever was typed: shares conserved,
// owners and buildings in range, tokens on the board, jail on its square, the history bounded,
// the count of players still in the game in step with the thrown-out flags.
#pragma once

#include <string>
#include <vector>

namespace monkey {

// Checks the game's globals; returns one line per broken rule (empty: all hold).
// between_throws: false once the game has ended, when the player whose throw-out ended it
// is still the current player.
std::vector<std::string> check_invariants(bool between_throws = true);

} // namespace monkey
