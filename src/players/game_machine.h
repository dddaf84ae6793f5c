// The machine a run's game plays on, set up alike by the program and by a room's copy: the
// hands inside it and their pace, the DOS calls bound to it, the picture files' folder, the
// seed, the port's switches, the script and the recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keys/keyscript.h"
#include "pc/frontend.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "players/hands.h"
#include "players/paced_source.h"
#include "tilvalg.h"

namespace players {

struct GameSetup {
    Hands& hands; // who types inside the program (the computers, a room's keys)
    Pace pace;    // and how their keys are paced for people to follow
    std::string data_dir = "."; // where the picture files are
    uint32_t seed = 0;          // what randomize seeds the generator with
    Porttilvalg switches;       // the port's switches the game reads
    std::vector<pc::Key> script; // typed at the game's reads before the keyboard's keys
    // Where the keys read are written, after a first line with the seed and the switches;
    // none: not recorded.
    keys::Recording* recording = nullptr;
};

// The game's machine, set up and bound to the DOS calls for as long as it lives; when it
// goes the DOS calls are unbound and the port's switches are as they were before.
class GameMachine {
  public:
    GameMachine(pc::Frontend& fe, GameSetup setup);
    ~GameMachine();
    GameMachine(const GameMachine&) = delete;
    GameMachine& operator=(const GameMachine&) = delete;

    pc::Machine& machine() { return machine_; }

  private:
    PacedSource keys_;
    pc::Machine machine_;
    Porttilvalg switches_before_;
};

} // namespace players
