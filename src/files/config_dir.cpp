// The settings folder from the XDG base directory rules.
#include "files/config_dir.h"

#include <cstdlib>

namespace files {

namespace {

bool absolute(const char* path) {
    return path && path[0] == '/';
}

// Without trailing slashes; the root as "", so that a name can follow a slash.
std::string folder(const char* path) {
    std::string s = path;
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

std::string xdg_base_dir(const char* xdg_value, const char* home, const char* under_home) {
    if (absolute(xdg_value)) return folder(xdg_value) + "/brakvik";
    if (absolute(home)) return folder(home) + "/" + under_home + "/brakvik";
    return {};
}

std::string config_dir(const char* xdg_config_home, const char* home) {
    return xdg_base_dir(xdg_config_home, home, ".config");
}

std::string window_settings_file() {
    const std::string dir = config_dir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    return dir.empty() ? dir : dir + "/window.conf";
}

} // namespace files
