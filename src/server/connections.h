// What the connections of one server share (the hub, the options, the web folder, the counts
// held against the limits), the slot each connection holds in those counts, the turn a file
// response holds, and the Beast names the sessions use.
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
#include <optional>
#include <string>
#include <vector>

#include "server/hub.h"
#include "server/limits.h"
#include "server/origin.h"
#include "server/web_files.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// A request's header, and a WebSocket's upgrade and close, take at most this long.
inline constexpr auto http_timeout = std::chrono::seconds(10);

// How long one write may wait for its peer (--write-timeout), as the clock counts.
inline std::chrono::steady_clock::duration write_timeout(const ServerOptions& o) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(o.write_timeout_s));
}

// Closes a connection at once with a reset, its unsent bytes thrown away: the kernel would
// otherwise go on offering them to a peer that does not read, for minutes.
inline void close_hard(tcp::socket& socket) {
    beast::error_code ignored;
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
}

// The deadline of a connection's writes, on one timer that wakes at most once a timeout and
// rests while nothing is written. `Owner` (made by std::make_shared, holding this) says:
//   std::optional<steady_clock::time_point> busy_since()  the write under way began then
//   void write_expired()                                  it waited past the timeout
// A write that follows another is seen when the timer comes, which sets itself again for it.
class WriteDeadline {
  public:
    WriteDeadline(const asio::any_io_executor& ex, std::chrono::steady_clock::duration limit)
        : timer_(ex), limit_(limit) {}

    // After anything that may have begun a write.
    template <class Owner> void watch(Owner& owner) {
        if (armed_) return;
        const auto since = owner.busy_since();
        if (!since) return;
        armed_ = true;
        timer_.expires_at(*since + limit_);
        // `this` lives as long as its owner, which the handler holds while it runs.
        timer_.async_wait([this, weak = owner.weak_from_this()](beast::error_code ec) {
            const auto self = weak.lock();
            if (!self) return;
            armed_ = false;
            if (ec) return;
            const auto busy = self->busy_since();
            if (busy && std::chrono::steady_clock::now() - *busy >= limit_)
                return self->write_expired();
            watch(*self);
        });
    }

  private:
    asio::steady_timer timer_;
    std::chrono::steady_clock::duration limit_;
    bool armed_ = false;
};

// What the connections of one server share; the server's thread only.
struct Shared {
    Hub* hub = nullptr;
    const ServerOptions* options = nullptr;
    std::optional<WebFolder> web;
    std::vector<Origin> allowed_origins;
    std::function<void(const std::string&)> log;
    unsigned connections = 0;
    std::map<std::string, unsigned> per_address;
    unsigned web_responses = 0; // files being sent
    // Refused origins are logged at this pace: enough to show an operator what to allow.
    TokenBucket origin_lines{1.0 / 60, 5, 0};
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

// One of the file responses the server sends at once, held while it is sent.
class WebTurn {
  public:
    explicit WebTurn(Shared& s) : shared_(s) { ++shared_.web_responses; }
    ~WebTurn() { --shared_.web_responses; }
    WebTurn(const WebTurn&) = delete;
    WebTurn& operator=(const WebTurn&) = delete;

  private:
    Shared& shared_;
};

} // namespace server
