// The client's end of a room: a WebSocket to a room server's /room, on a thread of its own,
// seen by the game as a net::Transport that never blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/transport.h"

namespace server {

// Starts connecting and returns at once; a failure shows as closed() with close_reason()
// such as "cannot reach HOST:PORT: Connection refused". With `tls` the server's certificate
// must verify against the system's (or $SSL_CERT_FILE's) authorities and name HOST.
// `wake` is called on the connection's thread at every arrival and at the end. `target` is
// the request's path and query (room_target).
std::unique_ptr<net::Transport> connect_room_server(const std::string& host, uint16_t port,
                                                    bool tls, net::Wake wake,
                                                    const std::string& target = "/room");

// The request for a room: "/room", or "/room?code=CODE" to join or watch one, so that a load
// balancer in front of several servers can send it to the server that holds the room.
std::string room_target(std::string_view code);

// The same connection with one more door, for probes and tests: a frame sent as it is,
// whatever its bytes.
class RoomConnection : public net::Transport {
  public:
    virtual void send_raw(std::vector<uint8_t> frame) = 0;
};
std::unique_ptr<RoomConnection> open_room_connection(const std::string& host, uint16_t port,
                                                     bool tls, net::Wake wake,
                                                     const std::string& target = "/room");

// The words a Close code is logged and shown with.
const char* close_code_name(net::CloseCode code);

} // namespace server
