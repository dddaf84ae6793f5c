// Whole games between kinds of players, in this process: the computer player of older games,
// the computer's levels, one who only ends his throw (F1), a greedy one who buys every square
// and house he can pay for, and the monkey. The invariants are checked after every throw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monkey {

// computer: F2 at the entry with the levels off (the computer of older games). easy, normal,
// hard: F3, F2, F4 with the levels on. classic: the older computer in a game with the levels,
// its F2 typed while the entry has them off for that one line, so that the levels can be
// measured against it.
enum class Kind { computer, f1, greedy, monkey, easy, normal, hard, classic };

// "cpu", "f1", "greedy", "monkey", "easy", "normal", "hard", "classic"; false for any other.
bool kind_from_name(const std::string& name, Kind& out);
const char* kind_name(Kind k);
// The words kind_from_name takes, comma-separated, for messages.
const char* kind_names();
// Why these seats make no game, or "" when they do: "cpu" beside a level (F2 would have to
// mean both), fewer than two or more than six.
std::string seats_refused(const std::vector<Kind>& seats);

struct ArenaGame {
    int status = 0;      // 0: a winner or a quit; 3: stopped at the throw limit; -1: a fault
    uint64_t throws = 0; // passes of the turn cycle after the opening
    int winner = -1;     // the seat that won (or had the best result when the game was quit)
    int start = -1;      // the seat that threw first
    bool quit = false;
    std::vector<std::string> faults;
    // Seconds the computers took to choose their keys, by seat.
    std::vector<double> think_s;
};

// One game with the players seated in this order (seats_refused says ""), the game's
// generator and the monkey's hands seeded with `seed`. Seats that make no game are a fault.
ArenaGame play_arena_game(const std::vector<Kind>& seats, uint64_t seed,
                          const std::string& data_dir, uint64_t max_throws);

} // namespace monkey
