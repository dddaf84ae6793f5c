// The state folder from the XDG base directory rules, and making it.
#include "server/state_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace server {

// Picks the default state folder from the environment and makes a folder ready for use, giving
// failures back as text. A relative XDG_STATE_HOME is passed over, and without HOME the path
// starts at the current folder.
std::string default_state_dir() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/brakvik-server";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : ".") + "/.local/state/brakvik-server";
}

std::string make_state_folder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    struct stat st {};
    // This decides, not ec: a folder that is there passes whatever create_directories() reported,
    // and ec only words the failure.
    if (stat(path.c_str(), &st) != 0)
        return "cannot make the state folder " + path + ": " +
               (ec ? ec.message() : std::string(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode)) return "the state folder " + path + " is not a folder";
    if (access(path.c_str(), W_OK | X_OK) != 0)
        return "cannot use the state folder " + path + ": " + std::strerror(errno);
    return {};
}

} // namespace server
