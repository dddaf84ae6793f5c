// A room's WebSocket on the server, for plain TCP and for TLS alike: a client's frames to the
// hub, and its queue of messages (and of the room's log, as it becomes durable) back, each
// write within the write timeout or the connection is cut.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "net/write_queue.h"
#include "server/connections.h"

namespace server {

// Log entries are taken into a connection's queue while it holds less than this.
inline constexpr std::size_t log_low_water = 64u << 10;

template <class Stream>
class WsSession : public Peer, public std::enable_shared_from_this<WsSession<Stream>> {
    using Queue = net::WriteQueue<websocket::stream<Stream>, WsSession>;
    friend Queue;
    friend class WriteDeadline;

  public:
    WsSession(Shared& shared, Stream&& stream, std::shared_ptr<Slot> slot, std::string refusal)
        : shared_(shared), ws_(std::move(stream)),
          queue_(ws_, *this, shared.options->max_queue_bytes),
          deadline_(ws_.get_executor(), write_timeout(*shared.options)),
          slot_(std::move(slot)), refusal_(std::move(refusal)) {
        address = slot_->address();
    }

    void start(http::request<http::string_body> req) {
        ws_.set_option(
            websocket::stream_base::timeout{http_timeout, websocket::stream_base::none(), false});
        ws_.read_message_max(net::max_frame);
        ws_.binary(true);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "brakvik-server"); }));
        ws_.async_accept(
            req, beast::bind_front_handler(&WsSession::on_accept, this->shared_from_this()));
    }

    void send(const net::Message& m) override {
        if (stage == Stage::ending) return;
        enqueue(net::encode(m));
        pump();
    }

    void end(net::CloseCode code, const std::string& reason, bool quietly) override {
        if (stage == Stage::ending) return;
        if (quietly)
            queue_.close_after();
        else
            queue_.push_last(net::encode(net::Close{code, reason}));
        stage = Stage::ending;
        pump();
    }

    void pump() override {
        queue_.pump();
        watch();
    }

    void drop() override { abort(true); }

  private:
    void on_accept(beast::error_code ec) {
        if (ec) return; // never reached the hub: nothing to undo
        queue_.start(); // the hub may answer at once
        watch();
        shared_.hub->opened(this->shared_from_this(), refusal_);
        do_read();
    }

    void do_read() {
        ws_.async_read(buffer_,
                       beast::bind_front_handler(&WsSession::on_read, this->shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                shared_.hub->refused(address, "malformed frame from " + address + " (connection " +
                                                  std::to_string(id) + "): " +
                                                  net::describe(net::Refusal::too_big));
            return finish();
        }
        if (!ws_.got_binary()) {
            shared_.hub->malformed(*this, "a text message");
        } else {
            const auto data = buffer_.cdata();
            shared_.hub->frame(*this, {static_cast<const uint8_t*>(data.data()), data.size()});
        }
        buffer_.consume(buffer_.size());
        do_read();
    }

    void enqueue(std::vector<uint8_t> bytes) {
        if (queue_.push(std::move(bytes))) return;
        // A reader this slow is dropped; it can come back and catch up from the log.
        shared_.log("limit: slow reader dropped: " + address + " (connection " +
                    std::to_string(id) + ")");
        abort();
    }

    // Before each write: the room's log as far as it is durable, a little at a time.
    void refill() {
        net::Message m;
        while (!aborted_ && queue_.bytes() < log_low_water && shared_.hub->next_log(*this, m))
            enqueue(net::encode(m));
    }

    void write_failed(beast::error_code) { abort(); }
    void close_done(beast::error_code) { abort(); }

    void watch() {
        if (!aborted_) deadline_.watch(*this);
    }
    auto busy_since() const { return queue_.busy_since(); }
    void write_expired() {
        if (aborted_) return;
        // A peer that reads nothing holds a write for ever, and with it its slot.
        shared_.log("limit: write timeout: " + address + " (connection " + std::to_string(id) +
                    ") read nothing for " +
                    std::to_string(static_cast<long>(shared_.options->write_timeout_s)) + " s");
        abort(true);
    }

    // Drops the connection (`hard`: with a reset, what is unsent thrown away). The hub hears
    // of it from the read that fails, never from here: this may run inside the hub's own walk
    // over a room's connections.
    void abort(bool hard = false) {
        stage = Stage::ending;
        if (aborted_) return;
        aborted_ = true;
        queue_.stop();
        auto& socket = beast::get_lowest_layer(ws_).socket();
        if (hard) return close_hard(socket);
        beast::error_code ignored;
        socket.close(ignored);
    }

    void finish() {
        stage = Stage::ending;
        queue_.close_after();
        if (finished_) return;
        finished_ = true;
        shared_.hub->closed(*this);
    }

    Shared& shared_;
    websocket::stream<Stream> ws_;
    Queue queue_;
    WriteDeadline deadline_;
    beast::flat_buffer buffer_;
    std::shared_ptr<Slot> slot_;
    std::string refusal_;
    bool aborted_ = false, finished_ = false;
};

} // namespace server
