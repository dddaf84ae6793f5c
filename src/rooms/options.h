// A room on the command line: made here (--host) or on a server, joined or watched.
#pragma once

#include <string>
#include <vector>

namespace rooms {

// Playing together: a room made here (--host) or on a server, joined or watched.
struct Room {
    enum class Mode { none, host, join, watch };
    Mode mode = Mode::none;
    std::string server;             // HOST:PORT; empty for --host: a server in this process
    std::string code;               // --join, --watch: the room's code as typed
    std::vector<std::string> names; // --name: the seats this client asks for
    int port = 0;                   // --port for --host's own server (0: a free one)
    int computers = 0;              // --computers: a host's computer seats (for scripts)
    int start_with = 0;             // --start-with: a host starts at that many filled seats
};

} // namespace rooms
