// The state folder by the folders' rules of files/folders.h, made for the user alone.
#include "server/state_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/folders.h"

namespace server {

std::string default_state_dir() {
    return files::base_dir_folder(files::BaseDir::state, "brakvik-server");
}

std::string make_state_folder(const std::string& path) {
    if (path.empty())
        return "no state folder (" + files::no_base_dir(files::BaseDir::state) +
               "): name one with --state-dir";
    if (const std::string why = files::make_state_dir(path); !why.empty())
        return "cannot make the state folder " + path + ": " + why;
    if (access(path.c_str(), W_OK | X_OK) != 0)
        return "cannot use the state folder " + path + ": " + std::strerror(errno);
    return {};
}

} // namespace server
