// Where the port keeps its own settings: $XDG_CONFIG_HOME/brakvik, else ~/.config/brakvik.
#pragma once

#include <string>

namespace files {

// The XDG rule for one kind of folder: `xdg_value`/brakvik when the variable holds an
// absolute path, else `home`/`under_home`/brakvik; empty when neither gives a folder.
std::string xdg_base_dir(const char* xdg_value, const char* home, const char* under_home);

// The folder from the two variables' values (null when unset); a value that is not an
// absolute path counts as unset. Empty when neither gives a folder.
std::string config_dir(const char* xdg_config_home, const char* home);

// The window's settings file for this process's environment; empty when there is no folder.
std::string window_settings_file();

} // namespace files
