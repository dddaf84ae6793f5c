// The native client's end of a room: a Boost.Beast WebSocket to a room server's /room, on a
// thread of its own, seen by the game as a net::Transport that never blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/transport.h"

namespace net {

// Starts connecting and returns at once; a failure shows as closed() with close_reason()
// such as "cannot reach HOST:PORT: Connection refused". With `tls` the server's certificate
// must verify against the system's (or $SSL_CERT_FILE's) authorities and name HOST.
// `wake` is called on the connection's thread at every arrival and at the end. `target` is
// the request's path and query (net/room_address.h).
std::unique_ptr<Transport> connect_room_server(const std::string& host, uint16_t port, bool tls,
                                               Wake wake, const std::string& target = "/room");

// The same connection with one more door, for probes and tests: a frame sent as it is,
// whatever its bytes.
class RoomConnection : public Transport {
  public:
    virtual void send_raw(std::vector<uint8_t> frame) = 0;
};
std::unique_ptr<RoomConnection> open_room_connection(const std::string& host, uint16_t port,
                                                     bool tls, Wake wake,
                                                     const std::string& target = "/room");

} // namespace net
