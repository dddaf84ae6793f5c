// One game in a room: the names, the connection, the lobby, then the game played from the
// room's log on this copy (built again from the start when the server finds it out of step),
// the room's seat tokens kept for coming back, and the copy kept as an unfinished game.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/keyscript.h"
#include "app/options.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace app {

struct RoomRun {
    const Options& options;
    pc::Frontend& frontend;
    bool headless = false;
    std::string data_dir;
    std::vector<pc::Key> script; // a scripted client's keys for its seats
    Recording& recording;
    // Called with the game's machine when it has ended, before it goes (the dumps).
    std::function<void(pc::Machine&)> at_end;
};

// The process's exit status: the game's, 1 when the room could not be had, 0 when the
// player left the lobby.
int run_room(const RoomRun& r);

} // namespace app
