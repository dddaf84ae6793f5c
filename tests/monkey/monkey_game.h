// One whole game played by the monkey in this process: a virtual PC whose source of keys
// types random keys when the game waits for a person (the computer players type their own),
// the invariants checked after every throw, and the keys the game read recorded in key
// notation so that `brakvik --video=headless --keys=FILE` plays the same game again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monkey_keys.h"

namespace pc {
class Machine;
}

namespace monkey {

struct GameLimits {
    uint64_t max_keys = 200000;   // keys before the game is stopped (status 3) at a person's
    uint64_t max_throws = 20000;  // throws before the game is stopped (status 3)
    uint64_t stuck_keys = 50000;  // typed keys without a throw: reported as a fault
    uint32_t ahead_per_mille = 2; // chance of a key typed ahead at each pause or poll
    uint32_t computer_per_mille = 250; // chance of F2 (a computer player) on a name line
    bool keep_state = false;      // fill GameResult::state_json
    // Kill and continue: at each wait of the game, the chance in a million that the game ends
    // there as SIGKILL would end it (nothing cleaned up, nothing written) and goes on from the
    // file kept in `state_dir`, as a new process would. 0: off.
    uint32_t kill_per_million = 0;
    std::string state_dir;
};

struct GameResult {
    int status = 0;      // the program's exit status: 0 winner or quit, 3 stopped
    uint64_t throws = 0; // passes of the turn cycle after the opening
    uint64_t keys = 0;   // keys typed
    bool winner = false;
    bool throw_limit = false; // stopped between throws: its script ends before the stop
    int thrown_out = 0;
    uint64_t kills = 0; // times killed and continued
    std::vector<std::string> faults; // empty: the game was clean
    std::string script;              // the keys the game read, with the seed line
    std::string state_json;          // the state dump at the end, when asked for
};

// Plays the game with this seed (the game's random generator and the monkey's hands both
// start from it), with the picture files in data_dir.
GameResult play_game(uint64_t seed, const std::string& data_dir, const GameLimits& limits);

// What the monkey sees on the machine's screen: the exchange form, its question, or other.
KeyMonkey::Screen screen_seen(const pc::Machine& m);

// The game's globals back to their start values, as a fresh process has them.
void reset_game_globals();

// Replays a key script in this process through the headless front end; the state dump at
// the end, and the exit status.
std::string replay_state(const std::string& script, const std::string& data_dir, int& status);

// The script of the game being played now, for a crash handler (may be cut short).
const char* current_script(std::size_t& len);
uint64_t current_seed();

} // namespace monkey
