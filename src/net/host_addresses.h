// The addresses other machines may reach this one at, for the lines that tell them how to
// join a room served here.
#pragma once

#include <string>
#include <vector>

namespace net {

// This machine's IPv4 addresses that are up and not the loopback, else "127.0.0.1"; none in
// the page, which serves nothing.
std::vector<std::string> reachable_addresses();

} // namespace net
