// The frames waiting to go out on one Beast WebSocket: queued with a bound on the bytes held,
// written one at a time (a WebSocket takes one write at a time), and the WebSocket's own close
// once the last has gone. The server's sessions, the native client and the load driver share it.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace net {

inline constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

// `Owner` is the connection the queue writes for, and hears of it:
//   void refill()                              before each write: room to queue more
//   void write_failed(boost::beast::error_code)
//   void close_done(boost::beast::error_code)  the close was answered, or failed
// (the queue is a friend where they are private). An owner made by std::make_shared is kept
// alive by the write or close under way; any other must outlive its queue's io_context.
template <class WebSocket, class Owner> class WriteQueue {
  public:
    WriteQueue(WebSocket& ws, Owner& owner, std::size_t max_bytes = unbounded)
        : ws_(ws), owner_(owner), max_bytes_(max_bytes) {}
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Queued, unless it would take the queue past its bound: false then, and nothing queued.
    // An empty frame (a message the encoder refused) is never sent.
    bool push(std::vector<uint8_t> frame) {
        if (frame.empty() || stopped_) return true;
        if (bytes_ > max_bytes_ || frame.size() > max_bytes_ - bytes_) return false;
        bytes_ += frame.size();
        frames_.push_back(std::move(frame));
        return true;
    }

    // The last frame (a Close), queued whatever the bound, and the close after it.
    void push_last(std::vector<uint8_t> frame) {
        if (stopped_) return;
        bytes_ += frame.size();
        frames_.push_back(std::move(frame));
        close_after();
    }

    // Once everything queued has been written, the WebSocket's close.
    void close_after() { close_asked_ = true; }

    // The WebSocket is open: writes may begin.
    void start() {
        started_ = true;
        pump();
    }

    // Starts the next write (or the close) unless one is under way.
    void pump() {
        if (!started_ || writing_ || closing_ || stopped_) return;
        owner_.refill();
        if (stopped_) return;
        if (frames_.empty()) {
            if (close_asked_) {
                closing_ = true;
                since_ = std::chrono::steady_clock::now();
                ws_.async_close(boost::beast::websocket::close_code::normal,
                                [this, hold = hold()](boost::beast::error_code ec) {
                                    (void)hold;
                                    since_.reset();
                                    owner_.close_done(ec);
                                });
            }
            return;
        }
        writing_ = true;
        since_ = std::chrono::steady_clock::now();
        ws_.async_write(boost::asio::buffer(frames_.front()),
                        [this, hold = hold()](boost::beast::error_code ec, std::size_t) {
                            (void)hold;
                            written(ec);
                        });
    }

    // Nothing more is queued or written: the socket is gone.
    void stop() { stopped_ = true; }

    std::size_t bytes() const { return bytes_; }

    // When the write or the close under way began; none while the queue waits for more.
    // A peer that stops reading holds a write here: its owner's deadline goes by this.
    std::optional<std::chrono::steady_clock::time_point> busy_since() const { return since_; }

  private:
    void written(boost::beast::error_code ec) {
        writing_ = false;
        since_.reset();
        if (stopped_) return;
        if (ec) return owner_.write_failed(ec);
        bytes_ -= frames_.front().size();
        frames_.pop_front();
        pump();
    }

    auto hold() {
        if constexpr (requires { owner_.shared_from_this(); })
            return owner_.shared_from_this();
        else
            return nullptr;
    }

    WebSocket& ws_;
    Owner& owner_;
    std::size_t max_bytes_;
    std::deque<std::vector<uint8_t>> frames_;
    std::size_t bytes_ = 0;
    std::optional<std::chrono::steady_clock::time_point> since_;
    bool started_ = false, writing_ = false, close_asked_ = false, closing_ = false,
         stopped_ = false;
};

} // namespace net
