// The page's WebSocket to a room server: binary frames through the wire's encoder and pure
// decoder, sends held until the socket opens, and the page told the room's code (for its
// invite) and each key's round trip. The page has one thread: the socket's callbacks come
// from the browser's event loop while the game sleeps in a wait.
#include "net/web_transport.h"

#include <emscripten.h>
#include <emscripten/websocket.h>

#include <cstddef>
#include <deque>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "net/message.h"

namespace {

// The page's side, in rooms.js (JavaScript: clang-format would split its operators).
// clang-format off
EM_JS(void, page_room_code, (const char* code), {
    if (typeof window !== 'undefined' && window.brakvikRooms) window.brakvikRooms.roomCode(UTF8ToString(code), true);
});
EM_JS(void, page_key_round_trip, (double ms), {
    if (typeof window !== 'undefined' && window.brakvikRooms) window.brakvikRooms.roundTrip(ms);
});
// clang-format on

// Messages waiting for the game to take them, at most: a server that sends more between two
// of the game's looks is not one this page plays with.
constexpr std::size_t inbox_limit = 100'000;
// Keys sent whose round trip is being timed, at most.
constexpr std::size_t timed_limit = 64;

class WebSocketTransport : public net::Transport {
  public:
    WebSocketTransport(const std::string& url, net::Wake wake) : wake_(std::move(wake)) {
        if (!emscripten_websocket_is_supported()) {
            end("this browser has no WebSockets");
            return;
        }
        EmscriptenWebSocketCreateAttributes a;
        emscripten_websocket_init_create_attributes(&a);
        a.url = url.c_str();
        a.protocols = nullptr;
        a.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T s = emscripten_websocket_new(&a);
        if (s <= 0) {
            end("cannot open a connection to " + url);
            return;
        }
        socket_ = s;
        emscripten_websocket_set_onopen_callback(socket_, this, &WebSocketTransport::on_open);
        emscripten_websocket_set_onmessage_callback(socket_, this, &WebSocketTransport::on_message);
        emscripten_websocket_set_onerror_callback(socket_, this, &WebSocketTransport::on_error);
        emscripten_websocket_set_onclose_callback(socket_, this, &WebSocketTransport::on_close);
    }

    ~WebSocketTransport() override {
        // The socket's callbacks are taken off with it: none comes to this object once gone.
        // Closing one that is closed already does nothing; one still connecting stops.
        if (socket_ > 0) {
            emscripten_websocket_close(socket_, 1000, "");
            emscripten_websocket_delete(socket_);
        }
    }

    void send(const net::Message& m) override {
        if (closed_ || closing_) return;
        std::vector<uint8_t> bytes = net::encode(m);
        if (bytes.empty()) return;
        if (const auto* k = std::get_if<net::KeyPress>(&m); k && timed_.size() < timed_limit)
            timed_.push_back(emscripten_get_now());
        if (!open_) {
            pending_.push_back(std::move(bytes));
            return;
        }
        write(bytes);
    }

    std::optional<net::Message> receive() override {
        if (inbox_.empty()) return std::nullopt;
        net::Message m = std::move(inbox_.front());
        inbox_.pop_front();
        return m;
    }

    bool closed() const override { return closed_; }
    std::string close_reason() const override { return reason_; }
    bool broke_rules() const override { return broke_rules_; }

    void close() override {
        if (closed_ || closing_) return;
        if (!open_) {
            fail("closed");
            return;
        }
        // The Close goes first, then the socket's own end; what is buffered is still sent.
        write(net::encode(net::Close{net::CloseCode::bye, {}}));
        closing_ = true;
        emscripten_websocket_close(socket_, 1000, "");
        end("closed");
    }

  private:
    void write(std::vector<uint8_t> bytes) {
        if (emscripten_websocket_send_binary(socket_, bytes.data(),
                                             static_cast<uint32_t>(bytes.size())) !=
            EMSCRIPTEN_RESULT_SUCCESS)
            fail("connection lost: the browser would not send");
    }

    // The connection is over, for the reason given; the game is woken to see it.
    void end(const std::string& why) {
        if (closed_) return;
        closed_ = true;
        reason_ = why;
        pending_.clear();
        if (wake_) wake_();
    }

    // Ended by this side because the server broke the wire's rules.
    void fail_rules(const std::string& why) {
        if (closed_) return;
        broke_rules_ = true;
        fail(why);
    }

    // Ended by this side: the socket is closed too.
    void fail(const std::string& why) {
        if (closed_) return;
        if (socket_ > 0) emscripten_websocket_close(socket_, 1000, "");
        end(why);
    }

    void take(std::span<const uint8_t> frame) {
        if (frame.size() > net::max_frame)
            return fail_rules("the server sent a bad frame: " +
                        std::string(net::describe(net::Refusal::too_big)));
        const net::Decoded d = net::decode(frame);
        if (!d.message)
            return fail_rules(std::string("the server sent a bad frame: ") + net::describe(d.refusal));
        if (!net::from_server(*d.message)) return fail_rules("the server sent a client's message");
        if (inbox_.size() >= inbox_limit)
            return fail_rules("the server sent more than the page can hold");
        if (const auto* w = std::get_if<net::Welcome>(&*d.message)) {
            ours_.clear();
            for (const net::SeatClaim& c : w->yours)
                ours_.push_back(c.seat);
            timed_.clear();
            page_room_code(std::string(w->code.text()).c_str());
        } else if (const auto* k = std::get_if<net::LogKey>(&*d.message)) {
            if (!timed_.empty() && is_ours(k->seat)) {
                page_key_round_trip(emscripten_get_now() - timed_.front());
                timed_.pop_front();
            }
        } else if (const auto* c = std::get_if<net::Close>(&*d.message)) {
            closed_by_ = "closed by the server" + (c->reason.empty() ? "" : ": " + c->reason);
        }
        inbox_.push_back(*d.message);
        if (wake_) wake_();
    }

    bool is_ours(uint8_t seat) const {
        for (const uint8_t s : ours_)
            if (s == seat) return true;
        return false;
    }

    static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto* t = static_cast<WebSocketTransport*>(self);
        if (t->closed_) return EM_TRUE;
        t->open_ = true;
        std::deque<std::vector<uint8_t>> pending = std::move(t->pending_);
        t->pending_.clear();
        for (std::vector<uint8_t>& bytes : pending) {
            if (t->closed_) break;
            t->write(std::move(bytes));
        }
        return EM_TRUE;
    }

    static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
        auto* t = static_cast<WebSocketTransport*>(self);
        if (t->closed_) return EM_TRUE;
        if (e->isText) {
            t->fail_rules("the server sent text, not a room's frame");
            return EM_TRUE;
        }
        t->take(std::span<const uint8_t>(e->data, e->numBytes));
        return EM_TRUE;
    }

    static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* self) {
        // The browser says no more than that: the close that follows ends the connection.
        static_cast<WebSocketTransport*>(self)->errored_ = true;
        return EM_TRUE;
    }

    static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
        auto* t = static_cast<WebSocketTransport*>(self);
        if (!t->closed_by_.empty()) {
            t->end(t->closed_by_);
        } else if (!t->open_) {
            t->end("no room server answers there");
        } else {
            const std::string_view said(e->reason);
            std::string why =
                e->wasClean && !t->errored_ ? "closed by the server" : "connection lost";
            // The reason is the server's words: only printable ASCII, and not much of it.
            std::string shown;
            for (const char c : said.substr(0, net::max_reason))
                if (c >= 0x20 && c < 0x7F) shown += c;
            if (!shown.empty()) why += ": " + shown;
            t->end(why);
        }
        return EM_TRUE;
    }

    net::Wake wake_;
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    std::deque<std::vector<uint8_t>> pending_; // sent before the socket opened
    std::deque<net::Message> inbox_;
    std::deque<double> timed_;  // when each key not yet back was sent
    std::vector<uint8_t> ours_; // the seats the server said are this client's
    std::string reason_;
    std::string closed_by_; // the server's Close, said when the socket ends
    bool open_ = false, closing_ = false, closed_ = false, errored_ = false, broke_rules_ = false;
};

} // namespace

namespace net {

std::unique_ptr<net::Transport> open_web_socket(const std::string& url, net::Wake wake) {
    return std::make_unique<WebSocketTransport>(url, std::move(wake));
}

} // namespace net
