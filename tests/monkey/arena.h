// Whole games between kinds of players, in this process: the computer player, one who only
// ends his throw (F1), a greedy one who buys every square and house he can pay for, and the
// monkey. The invariants are checked after every throw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monkey {

enum class Kind { computer, f1, greedy, monkey };

// "cpu", "f1", "greedy", "monkey"; false for any other word.
bool kind_from_name(const std::string& name, Kind& out);
const char* kind_name(Kind k);

struct ArenaGame {
    int status = 0;      // 0: a winner or a quit; 3: stopped at the throw limit; -1: a fault
    uint64_t throws = 0; // passes of the turn cycle after the opening
    int winner = -1;     // the seat that won (or had the best result when the game was quit)
    bool quit = false;
    std::vector<std::string> faults;
};

// One game with the players seated in this order (2 to 6), the game's generator and the
// monkey's hands seeded with `seed`.
ArenaGame play_arena_game(const std::vector<Kind>& seats, uint64_t seed,
                          const std::string& data_dir, uint64_t max_throws);

} // namespace monkey
