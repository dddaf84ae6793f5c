// The state folder from the XDG base directory rules, and making it.
#include "files/state_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "files/config_dir.h"

namespace files {

std::string state_dir(const std::optional<std::string>& option, const char* xdg_state_home,
                      const char* home) {
    if (option) return *option;
    return xdg_base_dir(xdg_state_home, home, ".local/state");
}

std::string state_dir(const std::optional<std::string>& option) {
    return state_dir(option, std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

std::string make_state_dir(const std::string& dir) {
    namespace fs = std::filesystem;
    if (dir.empty()) return "no state folder";
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return {};
    fs::path made;
    for (const fs::path& part : fs::path(dir)) {
        made /= part;
        if (fs::is_directory(made, ec)) continue;
        // Something else by that name: making a folder there can only fail, and "File
        // exists" would not say why.
        if (fs::exists(fs::symlink_status(made, ec))) return made.string() + ": not a folder";
        if (!fs::create_directory(made, ec) && ec) return made.string() + ": " + ec.message();
        fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return fs::is_directory(dir, ec) ? std::string{} : dir + ": not a folder";
}

} // namespace files
