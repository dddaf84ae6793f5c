// One TCP connection of the server, for plain TCP and for TLS alike: the HTTP phase (the
// web folder's files, or the upgrade to a room's WebSocket at /room), then the WebSocket
// session that carries a client's frames to the hub and its queue of messages back.
#pragma once

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "files/safe_file.h"
#include "server/hub.h"
#include "server/web_files.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Carries one connection from its first request to its end. HttpSession does the TLS handshake if
// there is one, then answers requests in turn until one is an upgrade at /room, when it moves its
// stream into a new WsSession. WsSession passes incoming frames to the hub and writes one queued
// message at a time, asking the hub for log entries as the queue drains. Pending operations hold a
// shared_ptr to their session and so keep it alive. Both sessions share one Slot, so the
// connection stays counted through the handover.
inline constexpr auto http_timeout = std::chrono::seconds(10);
// Limits a request's body as well as its header; a request over 8192 bytes in either is dropped
// without an answer.
inline constexpr std::size_t max_request_header = 8192;
inline constexpr std::size_t max_web_file = 64u << 20;
// Log entries are taken into a connection's queue while it holds less than this.
inline constexpr std::size_t log_low_water = 64u << 10;

// What the connections of one server share; the server's thread only.
struct Shared {
    // Sessions follow hub and options without a null check, so both must be set before a
    // connection starts and must outlive it.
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
        // The entry goes with the address's last connection, so the map does not grow with every
        // address ever seen: two Slots make the count 2, the first to go leaves 1, the second
        // erases it.
        if (it != shared_.per_address.end() && --it->second == 0) shared_.per_address.erase(it);
    }
    // A copy would count down twice for one count up.
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    const std::string& address() const { return address_; }

  private:
    Shared& shared_;
    std::string address_;
};

// Reading and writing run side by side, each with at most one operation pending, as the WebSocket
// stream requires. The session ends in order through end(), which lets the queue empty first, or
// at once through abort(). Either way the pending read fails, and on_read() is the one place that
// reports the end to the hub.
template <class Stream>
class WsSession : public Peer, public std::enable_shared_from_this<WsSession<Stream>> {
  public:
    WsSession(Shared& shared, Stream&& stream, std::shared_ptr<Slot> slot, std::string refusal)
        : shared_(shared), ws_(std::move(stream)), slot_(std::move(slot)),
          refusal_(std::move(refusal)) {
        address = slot_->address();
    }

    void start(http::request<http::string_body> req) {
        // Ten seconds bound the opening and closing handshakes; an open session may stay idle
        // without limit, and no keep-alive pings are sent.
        ws_.set_option(websocket::stream_base::timeout{
            http_timeout, websocket::stream_base::none(), false});
        ws_.read_message_max(net::max_frame);
        ws_.binary(true);
        ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
            res.set(http::field::server, "brakvik-server");
        }));
        // HttpSession has already read the request, so it is passed in rather than read from the
        // stream. The timeout and the decorator above act on this handshake and must be set before
        // it.
        ws_.async_accept(req, beast::bind_front_handler(&WsSession::on_accept,
                                                        this->shared_from_this()));
    }

    // The message is queued before do_write() asks for log entries, so it goes out ahead of any
    // entry not yet taken.
    void send(const net::Message& m) override {
        if (stage == Stage::ending) return;
        enqueue(net::encode(m));
        do_write();
    }

    // What is already queued still goes out; stage makes do_write() start the WebSocket close once
    // the queue is empty. `quietly` leaves out the Close message, not the WebSocket close. A
    // second call does nothing.
    void end(net::CloseCode code, const std::string& reason, bool quietly) override {
        if (stage == Stage::ending) return;
        if (!quietly) {
            std::vector<uint8_t> bytes = net::encode(net::Close{code, reason});
            // Added without the max_queue_bytes check of enqueue(), so a full queue does not keep
            // the Close message out.
            queued_ += bytes.size();
            queue_.push_back(std::move(bytes));
        }
        stage = Stage::ending;
        do_write();
    }

    void pump() override { do_write(); }

  private:
    void on_accept(beast::error_code ec) {
        if (ec) return; // never reached the hub: nothing to undo
        // A refused connection is upgraded all the same, and the hub gets the reason; it is empty
        // when nothing was refused.
        shared_.hub->opened(this->shared_from_this(), refusal_);
        do_read();
    }

    void do_read() {
        ws_.async_read(buffer_,
                       beast::bind_front_handler(&WsSession::on_read, this->shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t) {
        if (ec) {
            // The stream stops an oversized message before the hub can see it, so it is logged
            // here.
            if (ec == websocket::error::message_too_big)
                shared_.log("malformed frame from " + address + " (connection " +
                            std::to_string(id) + "): " + net::describe(net::Refusal::too_big));
            return finish();
        }
        if (!ws_.got_binary()) {
            shared_.hub->malformed(*this, "a text message");
        } else {
            const auto data = buffer_.cdata();
            shared_.hub->frame(*this, {static_cast<const uint8_t*>(data.data()), data.size()});
        }
        // The hub was given a view into buffer_, so the bytes may go only after it has returned.
        // Left in place, they would come again in front of the next message.
        buffer_.consume(buffer_.size());
        do_read();
    }

    void enqueue(std::vector<uint8_t> bytes) {
        if (bytes.empty() || aborted_) return;
        // With the default limit of 1048576 bytes, a queue holding 1048000 takes a message of 576
        // bytes, while one of 577 drops the connection.
        if (queued_ + bytes.size() > shared_.options->max_queue_bytes) {
            // A reader this slow is dropped; it can come back and catch up from the log.
            shared_.log("limit: slow reader dropped: " + address + " (connection " +
                        std::to_string(id) + ")");
            return abort();
        }
        queued_ += bytes.size();
        queue_.push_back(std::move(bytes));
    }

    void do_write() {
        // A call made during a write does nothing, because on_write() calls again when that write
        // is done.
        if (writing_ || closing_ || aborted_) return;
        net::Message m;
        // Entries are pulled only as the client takes them, so a long log does not pile up here.
        // The size is tested before each entry: at 65535 bytes one more is taken, at 65536 none,
        // so the queue can pass the mark by one entry.
        while (queued_ < log_low_water && shared_.hub->next_log(*this, m))
            enqueue(net::encode(m));
        if (queue_.empty()) {
            if (stage == Stage::ending) {
                // Keeps a later pump() from starting a second close, or a write after it.
                closing_ = true;
                ws_.async_close(websocket::close_code::normal,
                                beast::bind_front_handler(&WsSession::on_close,
                                                          this->shared_from_this()));
            }
            return;
        }
        writing_ = true;
        // The buffer points into the front vector, which must stay in the queue until on_write().
        // Adding at the back of a deque does not move it.
        ws_.async_write(asio::buffer(queue_.front()),
                        beast::bind_front_handler(&WsSession::on_write, this->shared_from_this()));
    }

    void on_write(beast::error_code ec, std::size_t) {
        writing_ = false;
        if (ec || aborted_) return abort();
        // The message counted against the limit while it was being written: with 300 bytes in
        // flight and 200 waiting, queued_ falls from 500 to 200 here.
        queued_ -= queue_.front().size();
        queue_.pop_front();
        do_write();
    }

    void on_close(beast::error_code) { abort(); }

    // Drops the connection. The hub hears of it from the read that fails, never from here:
    // this may run inside the hub's own walk over a room's connections.
    void abort() {
        stage = Stage::ending;
        if (aborted_) return;
        aborted_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    void finish() {
        stage = Stage::ending;
        if (finished_) return;
        finished_ = true;
        shared_.hub->closed(*this);
    }

    Shared& shared_;
    websocket::stream<Stream> ws_;
    beast::flat_buffer buffer_;
    // Held for its destructor, which lowers the counts when the last session sharing it goes.
    std::shared_ptr<Slot> slot_;
    std::string refusal_;
    std::deque<std::vector<uint8_t>> queue_;
    std::size_t queued_ = 0;
    bool writing_ = false, closing_ = false, aborted_ = false, finished_ = false;
};

// Each handler either starts the next operation or returns; a return that starts none lets go of
// the session, and with it the stream and its share of the Slot.
template <class Stream> class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
    static constexpr bool tls = std::is_same_v<Stream, TlsStream>;

  public:
    HttpSession(Shared& shared, Stream&& stream, std::shared_ptr<Slot> slot, std::string refusal)
        : shared_(shared), stream_(std::move(stream)), slot_(std::move(slot)),
          refusal_(std::move(refusal)) {}

    void run() {
        beast::get_lowest_layer(stream_).expires_after(http_timeout);
        if constexpr (tls)
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    beast::bind_front_handler(&HttpSession::on_handshake,
                                                              this->shared_from_this()));
        else
            do_read();
    }

  private:
    void on_handshake(beast::error_code ec) {
        if (!ec) do_read();
    }

    void do_read() {
        // A parser takes a single message, so each request gets a new one. buffer_ is kept, as it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(max_request_header);
        parser_->body_limit(max_request_header);
        // Restarted for each request, so it bounds the wait for the next one on a kept connection
        // as well as the time it takes to arrive.
        beast::get_lowest_layer(stream_).expires_after(http_timeout);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::on_read, this->shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t) {
        if (ec == http::error::end_of_stream) return shutdown();
        if (ec) return; // a timeout, a header too large, a broken request: dropped
        http::request<http::string_body> req = parser_->release();
        std::string_view target(req.target().data(), req.target().size());
        if (const auto q = target.find('?'); q != std::string_view::npos)
            target = target.substr(0, q);
        if (websocket::is_upgrade(req) && target == "/room") {
            // The WebSocket stream keeps its own timeouts; this timer, left running, would cut the
            // session off after ten seconds.
            beast::get_lowest_layer(stream_).expires_never();
            // stream_ is moved from here, so this session must not use it again.
            std::make_shared<WsSession<Stream>>(shared_, std::move(stream_), slot_, refusal_)
                ->start(std::move(req));
            return;
        }
        respond(req);
    }

    void respond(const http::request<http::string_body>& req) {
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(req.version());
        res->keep_alive(req.keep_alive());
        res->set(http::field::server, "brakvik-server");
        const bool head = req.method() == http::verb::head;
        auto plain = [&](http::status status, const std::string& text) {
            res->result(status);
            res->set(http::field::content_type, "text/plain; charset=utf-8");
            res->body() = text + "\n";
        };
        // Tested before method and target, so a refused connection gets 503 whatever it asks for.
        if (!refusal_.empty()) {
            plain(http::status::service_unavailable, refusal_);
        } else if (req.method() != http::verb::get && !head) {
            plain(http::status::method_not_allowed, "only GET and HEAD");
            res->set(http::field::allow, "GET, HEAD");
        } else if (shared_.web_root.empty()) {
            plain(http::status::not_found, "not found");
        } else {
            const std::string_view target(req.target().data(), req.target().size());
            const WebFile f = find_web_file(shared_.web_root, target);
            files::ReadResult read;
            if (f.status == 200) read = files::read_file(f.path, max_web_file, files::Accept::regular);
            if (f.status == 400) {
                plain(http::status::bad_request, "bad request");
            } else if (f.status != 200 || read.status != files::ReadStatus::ok) {
                // A file that was found but could not be read gets the same answer as a missing
                // one.
                plain(http::status::not_found, "not found");
            } else {
                res->result(http::status::ok);
                res->set(http::field::content_type, f.content_type);
                res->body().assign(read.bytes.begin(), read.bytes.end());
            }
        }
        res->prepare_payload();
        // The length is taken from the full body before that is dropped: HEAD for a file of 5000
        // bytes answers with Content-Length 5000 and no body.
        if (head) {
            const auto size = res->body().size();
            res->body().clear();
            res->content_length(size);
        }
        // The 100th response on a connection asks for it to be closed, and the write handler then
        // shuts it down.
        if (++requests_ >= 100) res->keep_alive(false);
        beast::get_lowest_layer(stream_).expires_after(http_timeout);
        // The handler holds res because the write reads from it until it completes.
        http::async_write(stream_, *res,
                          [self = this->shared_from_this(), res](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              if (!res->keep_alive()) return self->shutdown();
                              self->do_read();
                          });
    }

    void shutdown() {
        if constexpr (tls) {
            // Gives the peer two seconds to answer the TLS close; the empty handler is there to
            // keep the session alive meanwhile.
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    Shared& shared_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<Slot> slot_;
    std::string refusal_;
    unsigned requests_ = 0;
};

} // namespace server
