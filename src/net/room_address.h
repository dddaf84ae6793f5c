// Where a room is asked for on its server: the request's path and query, and the whole URL
// the page's WebSocket opens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// "/room", or "/room?code=CODE" to join or watch one, so that a load balancer in front of
// several servers can send it to the server that holds the room.
std::string room_target(std::string_view code);

// ws://HOST:PORT/room (wss:// with `tls`) and the target's query; an IPv6 address goes in
// brackets.
std::string room_url(const std::string& host, uint16_t port, bool tls, std::string_view code);

} // namespace net
