// Whole games of computer players alone, in this process, on a machine that draws or on one
// that draws nothing (pc::Machine::set_drawless): the throws they take, the game's state at
// the end, and a fingerprint of the screen at every key the computers were asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monkey {

struct ComputersGameSetup {
    int players = 2;          // 2 to 6 computer players
    uint64_t seed = 1;        // the game's generator
    uint64_t max_throws = 5000; // a game not ended by then stops (status 3)
    bool drawless = false;
    bool fingerprints = false; // fill ComputersGame::screens
    bool keep_state = false;   // fill ComputersGame::saved_game and game_json
};

struct ComputersGame {
    int status = 0;      // 0: a winner; 3: stopped at the throw limit; other: the exit status
    uint64_t throws = 0; // passes of the turn cycle after the opening
    uint64_t keys = 0;   // keys the computers typed
    // At every key a computer typed: the screen's mode, the cursor and the text cells the
    // game showed (characters and attributes), hashed.
    std::vector<uint64_t> screens;
    std::vector<uint8_t> saved_game; // all twelve blocks of the saved-game layout, at the end
    std::string game_json;           // the game's part of the state dump, at the end
};

ComputersGame play_computers_game(const ComputersGameSetup& setup, const std::string& data_dir);

} // namespace monkey
