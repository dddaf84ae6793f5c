// Where the port keeps what it writes while a game goes on (the unfinished game): --state-dir,
// else $XDG_STATE_HOME/brakvik, else ~/.local/state/brakvik.
#pragma once

#include <optional>
#include <string>

namespace files {

// The folder from --state-dir (when given) and the two variables' values (null when unset);
// a variable that is not an absolute path counts as unset. Empty when nothing gives a folder.
std::string state_dir(const std::optional<std::string>& option, const char* xdg_state_home,
                      const char* home);

// The folder for this process's environment.
std::string state_dir(const std::optional<std::string>& option);

// Makes the folder and any missing parents (the new ones readable by the user alone); empty
// when it is there, else why not.
std::string make_state_dir(const std::string& dir);

} // namespace files
