// The page's connection to a room server: the browser's WebSocket (emscripten's API) seen by
// the game as a net::Transport, with the room's URL worked out as the native client does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/transport.h"

namespace net {

// ws://HOST:PORT/room (wss:// with `tls`), "?code=CODE" for a join or a watch; an IPv6
// address goes in brackets.
std::string room_url(const std::string& host, uint16_t port, bool tls, const std::string& code);

// Starts connecting and returns at once; a failure shows as closed() with close_reason().
// `wake` is called from the browser's event loop, between the game's waits, at every
// arrival and at the end.
std::unique_ptr<net::Transport> open_web_socket(const std::string& url, net::Wake wake);

} // namespace net
