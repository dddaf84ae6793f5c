// Where the room server keeps its rooms: --state-dir, else $XDG_STATE_HOME/brakvik-server,
// else ~/.local/state/brakvik-server; with neither an absolute XDG_STATE_HOME nor an absolute
// HOME, nowhere unless named.
#pragma once

#include <string>

namespace server {

// Empty when the environment gives no folder.
std::string default_state_dir();
// Makes the folder and its missing parents (new ones the user's alone): empty when it is
// there and can be written, else why not.
std::string make_state_folder(const std::string& path);

} // namespace server
