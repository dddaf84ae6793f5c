// The base directories' rules, and folders made one part of the path at a time.
#include "files/folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace files {

namespace {

// An unset variable comes as null and is tested first; an empty one fails on its terminating zero.
bool absolute(const char* path) {
    return path && path[0] == '/';
}

// Without trailing slashes; the root as "", so that a name can follow a slash.
std::string folder(const char* path) {
    std::string s = path;
    // "/home/a//" becomes "/home/a", and "/" becomes "", which spares the callers a double slash.
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

const char* variable(BaseDir base) {
    return base == BaseDir::state ? "XDG_STATE_HOME" : "XDG_CONFIG_HOME";
}

} // namespace

std::string base_dir_folder(BaseDir base, std::string_view name, const char* xdg_value,
                            const char* home) {
    // Both slashes belong to these strings because folder() leaves none: a home of "/" gives
    // "/.config/" and then the name.
    const char* under_home = base == BaseDir::state ? "/.local/state/" : "/.config/";
    if (absolute(xdg_value)) return folder(xdg_value) + "/" + std::string(name);
    if (absolute(home)) return folder(home) + under_home + std::string(name);
    return {};
}

std::string base_dir_folder(BaseDir base, std::string_view name) {
    return base_dir_folder(base, name, std::getenv(variable(base)), std::getenv("HOME"));
}

std::string no_base_dir(BaseDir base) {
    return std::string("neither ") + variable(base) + " nor HOME is an absolute path";
}

std::string state_dir(const std::optional<std::string>& option, const char* xdg_state_home,
                      const char* home) {
    // A given option wins even when relative or empty; make_state_dir refuses the empty one.
    if (option) return *option;
    return base_dir_folder(BaseDir::state, "brakvik", xdg_state_home, home);
}

std::string state_dir(const std::optional<std::string>& option) {
    return state_dir(option, std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

std::string config_dir(const char* xdg_config_home, const char* home) {
    return base_dir_folder(BaseDir::config, "brakvik", xdg_config_home, home);
}

std::string window_settings_file() {
    const std::string dir = config_dir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    // Without this test an empty folder would turn into "/window.conf", a file in the root.
    return dir.empty() ? dir : dir + "/window.conf";
}

std::string make_state_dir(const std::string& dir) {
    namespace fs = std::filesystem;
    if (dir.empty()) return "no state folder";
    // With an error_code these calls don't throw; is_directory then simply answers false.
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return {};
    fs::path made;
    // For "/a/b" the parts are "/", "a" and "b", so made grows from "/" to "/a" to "/a/b", parents
    // first.
    for (const fs::path& part : fs::path(dir)) {
        made /= part;
        if (fs::is_directory(made, ec)) continue;
        // Something else by that name: making a folder there can only fail, and "File
        // exists" would not say why.
        if (fs::exists(fs::symlink_status(made, ec))) return made.string() + ": not a folder";
        // False without an error means that the folder has appeared since the check above, which
        // is no failure.
        if (!fs::create_directory(made, ec) && ec) return made.string() + ": " + ec.message();
        // create_directory leaves the mode to the umask, so it is narrowed here, before the next
        // part is made inside.
        fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return fs::is_directory(dir, ec) ? std::string{} : dir + ": not a folder";
}

} // namespace files
