// Setting up the game's machine for a run, and leaving the DOS calls unbound after it.
#include "players/game_machine.h"

#include <utility>

#include "pc/dos.h"
#include "players/computers.h"

namespace players {

GameMachine::GameMachine(pc::Frontend& fe, GameSetup setup)
    : keys_(setup.hands, setup.pace), machine_(fe), switches_before_(Tilvalg) {
    machine_.set_key_source(&keys_);
    // A room's hand-overs, and a recording's of a room's copy, make the seat a computer's.
    machine_.set_event_listener(Computers::take_event);
    dos::bind(&machine_);
    dos::set_current_dir(std::move(setup.data_dir));
    machine_.set_fixed_seed(setup.seed);
    Tilvalg = setup.switches;
    if (setup.recording && setup.recording->recording()) {
        setup.recording->write(keys::key_script_header(setup.seed, setup.switches.Komfort,
                                                       setup.switches.Nivaaer));
        machine_.set_key_listener(keys::key_writer(*setup.recording));
    }
    machine_.set_script(std::move(setup.script));
}

GameMachine::~GameMachine() {
    dos::bind(nullptr);
    Tilvalg = switches_before_;
}

} // namespace players
