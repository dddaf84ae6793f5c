// Reaching a room's server: HOST:PORT as it is written, and the connection a client makes.
#pragma once

#include <cstdint>
#include <string>

#include "rooms/session.h"

namespace rooms {

// HOST:PORT split, or wss://HOST:PORT for a server that speaks TLS; false when it is
// neither.
bool split_server(const std::string& server, std::string& host, uint16_t& port, bool& tls);

// Connections to HOST:PORT (WebSocket; with `tls` the server's certificate must verify).
Connect room_connector(const std::string& host, uint16_t port, bool tls);

} // namespace rooms
