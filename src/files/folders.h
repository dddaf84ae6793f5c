// Where the program keeps what it writes, by the XDG base directory rules: the game's state
// folder (the unfinished game; --state-dir, else $XDG_STATE_HOME/brakvik, else
// ~/.local/state/brakvik), its settings folder ($XDG_CONFIG_HOME/brakvik, else
// ~/.config/brakvik), the room server's state folder, and making a folder the user's alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace files {

enum class BaseDir { state, config };

// `name` in the base directory of `base`: in $XDG_STATE_HOME or $XDG_CONFIG_HOME (`xdg_value`)
// when it holds an absolute path (a relative or empty one is ignored, as the rules say), else
// in ~/.local/state or ~/.config when `home` is an absolute path; empty when neither gives a
// folder. Null values are unset variables.
std::string base_dir_folder(BaseDir base, std::string_view name, const char* xdg_value,
                            const char* home);
// The same from this process's environment.
std::string base_dir_folder(BaseDir base, std::string_view name);
// Why base_dir_folder gave no folder, in a few plain words.
std::string no_base_dir(BaseDir base);

// The game's state folder: --state-dir when given, else brakvik in the state base directory.
std::string state_dir(const std::optional<std::string>& option, const char* xdg_state_home,
                      const char* home);
std::string state_dir(const std::optional<std::string>& option);

// The game's settings folder: brakvik in the settings base directory.
std::string config_dir(const char* xdg_config_home, const char* home);
// The window's settings file for this process's environment; empty when there is no folder.
std::string window_settings_file();

// Makes the folder and any missing parents, the new ones readable by the user alone (0700;
// folders already there keep theirs); empty when it is there, else why not.
std::string make_state_dir(const std::string& dir);

} // namespace files
