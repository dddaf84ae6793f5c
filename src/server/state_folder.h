// Where the room server keeps its rooms: --state-dir, else $XDG_STATE_HOME/brakvik-server,
// else ~/.local/state/brakvik-server.
#pragma once

#include <string>

namespace server {

std::string default_state_dir();
// Makes the folder (and its parents): empty when it is there, else why not.
std::string make_state_folder(const std::string& path);

} // namespace server
