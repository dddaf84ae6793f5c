// Reaching a room's server: the connection a client makes, the server a host runs in his own
// process (brakvik --host), and the addresses others can reach this machine at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rooms/session.h"

namespace rooms {

// HOST:PORT split, or wss://HOST:PORT for a server that speaks TLS; false when it is
// neither.
bool split_server(const std::string& server, std::string& host, uint16_t& port, bool& tls);

// Connections to HOST:PORT (WebSocket; with `tls` the server's certificate must verify).
Connect room_connector(const std::string& host, uint16_t port, bool tls);

// A room server on a thread of this process, serving until it goes.
class OwnServer {
  public:
    virtual ~OwnServer() = default;
    virtual uint16_t port() const = 0;
};

// Listens on every address at `port` (0: a free one), rooms kept in `state_dir`; nothing, with
// `error` set, when it cannot.
std::unique_ptr<OwnServer> start_own_server(int port, const std::string& state_dir,
                                            std::string& error);

// This machine's IPv4 addresses other machines may reach it at (not the loopback), else
// "127.0.0.1".
std::vector<std::string> reachable_addresses();

} // namespace rooms
