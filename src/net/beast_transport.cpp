// The client's WebSocket: resolve, connect, TLS, upgrade, then frames both ways through the
// wire's encoder and decoder, with the queues between the game's thread and this one.
#include "net/beast_transport.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

#include "net/close_code.h"
#include "net/write_queue.h"

namespace net {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Counted once for connecting and the TLS handshake together, and afresh for the WebSocket
// upgrade; looking up the host is not under it.
constexpr auto connect_timeout = std::chrono::seconds(10);

// What both threads see.
struct Inbox {
    std::mutex mutex;
    std::deque<Message> messages;
    bool closed = false;
    std::string reason;
    bool broke_rules = false;
    // Set before the network thread starts and not changed after, so it is read without the lock.
    // It runs on the network thread.
    Wake wake;

    void push(Message m) {
        {
            std::lock_guard lock(mutex);
            messages.push_back(std::move(m));
        }
        // Called with the mutex released, so that a wake that goes straight to receive() does not
        // lock it a second time.
        if (wake) wake();
    }
    void end(const std::string& why, bool rules) {
        {
            std::lock_guard lock(mutex);
            // The first ending wins. Closing the socket makes pending operations fail as well, and
            // their "connection lost" must not replace the real reason.
            if (closed) return;
            closed = true;
            reason = why;
            broke_rules = rules;
        }
        if (wake) wake();
    }
};

// Lives on the network thread: the transport posts each call to it, and its handlers run there
// too, so its flags and queue need no lock. Each pending handler holds a shared_ptr that keeps the
// client alive, which is why it must be made with make_shared and started only after construction.
template <class Stream> class Client : public std::enable_shared_from_this<Client<Stream>> {
    static constexpr bool tls = std::is_same_v<Stream, TlsStream>;
    using Queue = WriteQueue<websocket::stream<Stream>, Client>;
    friend Queue;

  public:
    // The trailing arguments build the stream: the io_context alone for a plain one, the
    // io_context and the TLS context for a secure one.
    template <class... Args>
    Client(asio::io_context& ioc, std::shared_ptr<Inbox> inbox, std::string host, uint16_t port,
           std::string target, Args&&... args)
        : inbox_(std::move(inbox)), host_(std::move(host)), port_(port), target_(std::move(target)),
          resolver_(ioc), ws_(std::forward<Args>(args)...), queue_(ws_, *this) {}

    void start() {
        resolver_.async_resolve(
            host_, std::to_string(port_),
            beast::bind_front_handler(&Client::on_resolve, this->shared_from_this()));
    }

    void send(std::vector<uint8_t> bytes) {
        if (done_ || closing_) return;
        queue_.push(std::move(bytes)); // the game's own messages: no bound
        queue_.pump();
    }

    void close() {
        if (done_ || closing_) return;
        // Before the upgrade there is no WebSocket to carry a goodbye, so the socket is simply
        // dropped.
        if (!open_) return fail("closed");
        queue_.push_last(encode(Close{CloseCode::bye, {}}));
        // From here send() drops what it is given, so nothing is queued behind the goodbye.
        closing_ = true;
        queue_.pump();
    }

  private:
    std::string where() const { return host_ + ":" + std::to_string(port_); }

    // `rules`: the server broke the wire's rules.
    void fail(const std::string& why, bool rules = false) {
        // Set before the socket closes: the read that this aborts then finds done_ in on_read and
        // returns without reporting anything.
        done_ = true;
        queue_.stop();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        inbox_->end(why, rules);
    }

    void on_resolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (ec) return fail("cannot find " + host_ + ": " + ec.message());
        // A deadline, not a limit per step: if connecting takes 4 seconds, the TLS handshake has 6
        // left.
        beast::get_lowest_layer(ws_).expires_after(connect_timeout);
        beast::get_lowest_layer(ws_).async_connect(
            results, beast::bind_front_handler(&Client::on_connect, this->shared_from_this()));
    }

    void on_connect(beast::error_code ec, const tcp::endpoint&) {
        if (ec) return fail("cannot reach " + where() + ": " + ec.message());
        // Has to be decided at compile time, as a plain stream has no native_handle or handshake
        // to compile against.
        if constexpr (tls) {
            // Names the host in the handshake, so that a server with several sites can pick the
            // right certificate; it must be set before the handshake begins.
            SSL_set_tlsext_host_name(ws_.next_layer().native_handle(), host_.c_str());
            // verify_peer checks the certificate's chain only; this also ties the certificate to
            // the host asked for.
            ws_.next_layer().set_verify_callback(asio::ssl::host_name_verification(host_));
            ws_.next_layer().async_handshake(
                asio::ssl::stream_base::client,
                beast::bind_front_handler(&Client::on_tls, this->shared_from_this()));
        } else {
            upgrade();
        }
    }

    void on_tls(beast::error_code ec) {
        if (ec) return fail("no secure connection to " + where() + ": " + ec.message());
        upgrade();
    }

    void upgrade() {
        // The WebSocket stream keeps its own timeouts, and the deadline left from connecting would
        // otherwise cut off a healthy connection. Only the handshake is limited below: with no
        // idle limit and no pings, a quiet room stays connected.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout{connect_timeout,
                                                       websocket::stream_base::none(), false});
        ws_.read_message_max(max_frame);
        // Text, the default, has to be valid UTF-8, which encoded messages need not be.
        ws_.binary(true);
        ws_.async_handshake(
            host_, target_,
            beast::bind_front_handler(&Client::on_upgrade, this->shared_from_this()));
    }

    void on_upgrade(beast::error_code ec) {
        if (ec) return fail("no room server at " + where() + ": " + ec.message());
        open_ = true;
        // send() does not wait for open_, so messages may already have been pushed by now.
        queue_.start();
        do_read();
    }

    void do_read() {
        // One read at a time: the next starts only after the last message has been decoded and
        // handed over.
        ws_.async_read(buffer_,
                       beast::bind_front_handler(&Client::on_read, this->shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t) {
        if (done_) return;
        if (ec == websocket::error::closed) {
            const std::string said(ws_.reason().reason.c_str());
            return fail(ended_by_close_.empty()
                            ? "closed by the server" + (said.empty() ? "" : ": " + said)
                            : ended_by_close_);
        }
        // A message over max_frame ends here, before decode sees it, and is reported in the
        // decoder's own words for that refusal.
        if (ec == websocket::error::message_too_big)
            return fail(std::string("the server sent a bad frame: ") + describe(Refusal::too_big),
                        true);
        if (ec == websocket::condition::protocol_violation)
            return fail("the server broke the WebSocket protocol: " + ec.message(), true);
        if (ec)
            return fail(ended_by_close_.empty() ? "connection lost: " + ec.message()
                                                : ended_by_close_);
        const auto data = buffer_.cdata();
        const Decoded d = decode({static_cast<const uint8_t*>(data.data()), data.size()});
        // async_read appends, so bytes left here would stand in front of the next message.
        buffer_.consume(buffer_.size());
        if (!d.message)
            return fail(std::string("the server sent a bad frame: ") + describe(d.refusal), true);
        // A Close message does not end the connection by itself. Its text is kept, and when the
        // stream then closes or breaks, that is the reason given instead of "connection lost".
        if (const auto* c = std::get_if<Close>(&*d.message))
            ended_by_close_ = std::string("closed by the server: ") + close_code_name(c->code) +
                              (c->reason.empty() ? "" : ": " + c->reason);
        inbox_->push(*d.message);
        do_read();
    }

    void refill() {}
    void write_failed(beast::error_code ec) { fail("connection lost: " + ec.message()); }
    // Whether the goodbye went well makes no difference: the caller asked for the end, so the
    // reason is "closed" either way.
    void close_done(beast::error_code) { fail("closed"); }

    std::shared_ptr<Inbox> inbox_;
    std::string host_;
    uint16_t port_;
    std::string target_; // the request's path and query
    tcp::resolver resolver_;
    websocket::stream<Stream> ws_;
    // Built with a reference to ws_, so it must stay declared after it.
    Queue queue_;
    beast::flat_buffer buffer_;
    std::string ended_by_close_;
    bool open_ = false, closing_ = false, done_ = false;
};

// The game's side of the connection. Calls that act are posted to the network thread and return at
// once; calls that ask read the inbox under its lock.
class WsTransport : public RoomConnection {
  public:
    WsTransport(const std::string& host, uint16_t port, bool tls, Wake wake,
                const std::string& target)
        : inbox_(std::make_shared<Inbox>()), work_(asio::make_work_guard(ioc_)) {
        inbox_->wake = std::move(wake);
        if (tls) {
            tls_.emplace(asio::ssl::context::tls_client);
            tls_->set_options(asio::ssl::context::default_workarounds |
                              asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                              asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
            tls_->set_default_verify_paths();
            tls_->set_verify_mode(asio::ssl::verify_peer);
            auto c =
                std::make_shared<Client<TlsStream>>(ioc_, inbox_, host, port, target, ioc_, *tls_);
            // The two kinds of client are different types, so the rest of the class reaches either
            // one through these two functions.
            send_ = [c](std::vector<uint8_t> b) { c->send(std::move(b)); };
            close_ = [c] { c->close(); };
            asio::post(ioc_, [c] { c->start(); });
        } else {
            auto c =
                std::make_shared<Client<beast::tcp_stream>>(ioc_, inbox_, host, port, target, ioc_);
            send_ = [c](std::vector<uint8_t> b) { c->send(std::move(b)); };
            close_ = [c] { c->close(); };
            asio::post(ioc_, [c] { c->start(); });
        }
        // Started last, when everything its handlers use is in place.
        thread_ = std::thread([this] { ioc_.run(); });
    }

    ~WsTransport() override {
        ioc_.stop(); // whatever is under way is dropped, never waited for
        // After this no handler or wake runs any more, so the functions can be cleared without a
        // lock.
        thread_.join();
        // The clients go with the functions that hold them, before the context.
        send_ = nullptr;
        close_ = nullptr;
    }

    void send(const Message& m) override {
        // Encoded on the caller's thread, so the message need not outlive the call.
        std::vector<uint8_t> bytes = encode(m);
        asio::post(ioc_, [f = send_, bytes = std::move(bytes)]() mutable { f(std::move(bytes)); });
    }

    void send_raw(std::vector<uint8_t> frame) override {
        asio::post(ioc_, [f = send_, frame = std::move(frame)]() mutable { f(std::move(frame)); });
    }

    // Does not look at closed: messages that came before the end can still be fetched after it, so
    // empty the queue before acting on closed().
    std::optional<Message> receive() override {
        std::lock_guard lock(inbox_->mutex);
        if (inbox_->messages.empty()) return std::nullopt;
        Message m = std::move(inbox_->messages.front());
        inbox_->messages.pop_front();
        return m;
    }

    bool closed() const override {
        std::lock_guard lock(inbox_->mutex);
        return inbox_->closed;
    }

    std::string close_reason() const override {
        std::lock_guard lock(inbox_->mutex);
        return inbox_->reason;
    }

    bool broke_rules() const override {
        std::lock_guard lock(inbox_->mutex);
        return inbox_->broke_rules;
    }

    void close() override {
        // Only asks for the end; closed() turns true later, once the network thread has carried it
        // out.
        asio::post(ioc_, [f = close_] { f(); });
    }

  private:
    std::optional<asio::ssl::context> tls_; // outlives the context and what it still holds
    asio::io_context ioc_{1};
    std::shared_ptr<Inbox> inbox_;
    // Keeps run() from returning while no handler is pending.
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::function<void(std::vector<uint8_t>)> send_;
    std::function<void()> close_;
    std::thread thread_;
};

} // namespace

// Returns before anything is connected: a host that cannot be found or reached shows up later,
// through closed() and close_reason().
std::unique_ptr<RoomConnection> open_room_connection(const std::string& host, uint16_t port,
                                                     bool tls, Wake wake,
                                                     const std::string& target) {
    return std::make_unique<WsTransport>(host, port, tls, std::move(wake), target);
}

std::unique_ptr<Transport> connect_room_server(const std::string& host, uint16_t port, bool tls,
                                               Wake wake, const std::string& target) {
    return open_room_connection(host, port, tls, std::move(wake), target);
}

} // namespace net
