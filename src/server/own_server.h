// The room server a host runs on a thread of his own process (brakvik --host).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace server {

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

} // namespace server
