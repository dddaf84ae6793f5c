// The page's connection to a room server: the browser's WebSocket (emscripten's API) seen by
// the game as a net::Transport; net/room_address.h gives the room's URL.
#pragma once

#include <memory>
#include <string>

#include "net/transport.h"

namespace net {

// Starts connecting and returns at once; a failure shows as closed() with close_reason().
// `wake` is called from the browser's event loop, between the game's waits, at every
// arrival and at the end.
std::unique_ptr<net::Transport> open_web_socket(const std::string& url, net::Wake wake);

} // namespace net
