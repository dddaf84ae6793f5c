// What the connections of one server share (the hub, the options, the web folder, the counts
// held against the limits), the slot each connection holds in those counts, and the Beast
// names the sessions use.
#pragma once

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "server/hub.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// A request's header, and a WebSocket's upgrade and close, take at most this long.
inline constexpr auto http_timeout = std::chrono::seconds(10);

// What the connections of one server share; the server's thread only.
struct Shared {
    Hub* hub = nullptr;
    const ServerOptions* options = nullptr;
    std::string web_root; // resolved; empty without a web folder
    std::function<void(const std::string&)> log;
    unsigned connections = 0;
    std::map<std::string, unsigned> per_address;
};

// A connection counted against the limits for as long as it is open.
class Slot {
  public:
    Slot(Shared& s, std::string address) : shared_(s), address_(std::move(address)) {
        ++shared_.connections;
        ++shared_.per_address[address_];
    }
    ~Slot() {
        --shared_.connections;
        const auto it = shared_.per_address.find(address_);
        if (it != shared_.per_address.end() && --it->second == 0) shared_.per_address.erase(it);
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    const std::string& address() const { return address_; }

  private:
    Shared& shared_;
    std::string address_;
};

} // namespace server
