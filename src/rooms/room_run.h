// One game in a room: the names, the connection, the lobby, then the game played from the
// room's log on this copy (built again from the start when the server finds it out of step),
// the room's seat tokens kept for coming back, and the copy kept as an unfinished game.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keys/keyscript.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "players/paced_source.h"
#include "rooms/options.h"

namespace rooms {

struct RoomRun {
    const Room& room;
    std::optional<std::string> state_dir; // --state-dir; absent: the XDG rule
    // The computers' pause before each key and their reading pace (the note on the status
    // line aside: a room's is its own).
    players::Pace pace;
    pc::Frontend& frontend;
    bool headless = false;
    std::string data_dir;
    std::vector<pc::Key> script; // a scripted client's keys for its seats
    keys::Recording& recording;
    // Called with the game's machine when it has ended, before it goes (the dumps).
    std::function<void(pc::Machine&)> at_end;
};

// The process's exit status: the game's, 1 when the room could not be had, 0 when the
// player left the lobby.
int run_room(const RoomRun& r);

} // namespace rooms
