// The room server: one TCP port for WebSocket rooms (and, with a web folder, the page's
// files), one thread for every connection and a sync thread for the rooms' files. Used by
// brakvik-server and inside the game when it hosts.
#pragma once

#include <cstdint>
#include <memory>

#include "server/server_options.h"

namespace server {

class Server {
  public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Takes the state folder, loads its rooms, binds and listens; port 0 picks a free port.
    // Returns the port; throws std::runtime_error saying why not in plain words.
    uint16_t start();
    // Serves until stop(); then every room file is durable.
    void run();
    // From any thread: every connection is told the server is going, then run() returns.
    // The server may be destroyed once run() has returned (or was never called).
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
