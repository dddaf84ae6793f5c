// bare_relay: the least a room server can be, for room_load to measure brakvik-server against.
// It speaks just enough of the rooms' messages for the load driver (a Welcome for a made or
// joined room, a started lobby, each key sent back to the room's connections as a LogKey) and
// keeps nothing but each room's keys in a file of its own. Nothing is checked or limited.
//   --sync-threads=N  each key written and fdatasync'd on one of N threads before it is sent
//                     on (a room's keys one at a time, in order); 0: written on the network
//                     thread and sent on at once, never synced
// Prints "bare_relay: listening on 127.0.0.1:PORT" on stderr, as the server does.
#include <fcntl.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "net/message.h"
#include "net/write_queue.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Relay keeps a reference to these settings, so main's copy has to outlive it. With port 0 the
// system picks a free port.
struct Options {
    uint16_t port = 0;
    std::string folder = ".";
    unsigned sync_threads = 8;
};

class Session;

// Used on the network thread alone. A pool task carries copies of the descriptor and the key, so
// no field here needs a lock.
struct Room {
    net::RoomCode code;
    int fd = -1;
    uint8_t seats = 0;
    uint32_t next_sequence = 0;
    // Plain pointers that keep no Session alive: one has to be taken out, as leave() does, before
    // its Session goes, or relay() would send through a dangling pointer.
    std::set<Session*> members;
    std::deque<net::LogKey> waiting; // keys not yet written, in order
    // True from the moment a key is handed to the pool until it has been sent on; it holds the
    // room to one write at a time.
    bool writing = false;
};

class Relay {
  public:
    // The pool is given one thread even when sync_threads is 0; key() then posts nothing to it.
    Relay(asio::io_context& ioc, const Options& o)
        : ioc_(ioc), options_(o), pool_(o.sync_threads ? o.sync_threads : 1) {}
    // Waits for the pool first, because its tasks still write to these descriptors. Closing
    // earlier could fail a write, or send it to another file that had been given the same number.
    ~Relay() {
        pool_.join();
        for (auto& [code, r] : rooms_)
            if (r.fd >= 0) ::close(r.fd);
    }

    Room* make_room() {
        // The rooms' codes in turn: the count written in the codes' alphabet.
        std::string text(net::RoomCode::length, ' ');
        // The lowest digit comes first: count 0 gives the alphabet's first letter throughout, and
        // count 1 changes only the first character. The count starts at 0 in every run, so the
        // same codes and file names come back.
        unsigned k = made_++;
        for (char& c : text) {
            c = net::room_code_alphabet[k % net::room_code_alphabet.size()];
            k /= static_cast<unsigned>(net::room_code_alphabet.size());
        }
        const auto code = net::RoomCode::parse_exact(text);
        if (!code) return nullptr;
        Room& r = rooms_[text];
        r.code = *code;
        const std::string path = options_.folder + "/" + text + ".keys";
        // O_TRUNC empties the file an earlier run left under the same code.
        r.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        return r.fd < 0 ? nullptr : &r;
    }
    Room* find(const net::RoomCode& code) {
        const auto it = rooms_.find(std::string(code.text()));
        return it == rooms_.end() ? nullptr : &it->second;
    }

    // Numbers the key here, on the network thread, so sequence order is arrival order whatever the
    // pool does later. Without sync threads the queue is empty on entry, so the key pushed is the
    // one popped, written and sent on before this returns.
    void key(Room& r, uint8_t seat, const std::string& token) {
        r.waiting.push_back(net::LogKey{r.next_sequence++, seat, token});
        if (options_.sync_threads == 0) {
            const net::LogKey k = r.waiting.front();
            r.waiting.pop_front();
            write_key(r.fd, k);
            return relay(r, k);
        }
        next_write(r);
    }

  private:
    static void write_key(int fd, const net::LogKey& k) {
        const std::vector<uint8_t> bytes = net::encode(k);
        if (::write(fd, bytes.data(), bytes.size()) < 0) std::perror("bare_relay: write");
    }

    // Starts the room's next write unless one is under way. Both key() and the end of a write call
    // it, so a burst of three keys goes out as three writes in turn, while other rooms use the
    // remaining threads.
    void next_write(Room& r) {
        if (r.writing || r.waiting.empty()) return;
        r.writing = true;
        const net::LogKey k = r.waiting.front();
        r.waiting.pop_front();
        // The pool thread must not read the Room: it only passes the reference along and works on
        // its own copies of fd and k.
        asio::post(pool_, [this, &r, k, fd = r.fd] {
            write_key(fd, k);
            if (::fdatasync(fd) != 0) std::perror("bare_relay: fdatasync");
            // Back to the network thread, where members and the waiting keys may be touched. The
            // key is sent on only now, after its sync, so a round trip includes the disk.
            asio::post(ioc_, [this, &r, k] {
                r.writing = false;
                relay(r, k);
                next_write(r);
            });
        });
    }

    void relay(Room& r, const net::LogKey& k);

    asio::io_context& ioc_;
    const Options& options_;
    asio::thread_pool pool_;
    std::map<std::string, Room> rooms_; // nodes stay put: tasks hold a Room&
    unsigned made_ = 0;
};

// One connection. The handlers of its accept and reads hold a shared_ptr to it, so it lives as
// long as one of them is pending; it therefore has to be made with make_shared before start() is
// called.
class Session : public std::enable_shared_from_this<Session> {
    using Queue = net::WriteQueue<websocket::stream<beast::tcp_stream>, Session>;
    friend Queue;

  public:
    Session(Relay& relay, tcp::socket s) : relay_(relay), ws_(std::move(s)), queue_(ws_, *this) {}

    void start() {
        ws_.binary(true);
        ws_.read_message_max(net::max_frame);
        // If the handshake fails, the handler drops the last reference; the session has joined no
        // room yet, so nothing else needs undoing.
        ws_.async_accept([self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->queue_.start();
            self->read();
        });
    }

    void send(const net::Message& m) {
        queue_.push(net::encode(m));
        queue_.pump();
    }

  private:
    void read() {
        // One read is pending at a time, and the next starts after take() returns, so a client's
        // messages are handled in the order they came. A read error is the one way to leave().
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->leave();
            const auto data = self->buffer_.cdata();
            const net::Decoded d =
                net::decode({static_cast<const uint8_t*>(data.data()), data.size()});
            self->buffer_.consume(self->buffer_.size());
            if (d.message) self->take(*d.message);
            self->read();
        });
    }

    void take(const net::Message& m) {
        if (const auto* p = std::get_if<net::Ping>(&m)) return send(net::Pong{p->nonce});
        if (std::holds_alternative<net::CreateRoom>(m)) {
            room_ = relay_.make_room();
            if (room_) welcome();
        } else if (const auto* j = std::get_if<net::JoinRoom>(&m)) {
            room_ = relay_.find(j->code);
            if (room_) welcome();
        } else if (const auto* c = std::get_if<net::HostCommand>(&m)) {
            if (room_ && c->what == net::HostAction::start) {
                net::LobbyState l;
                l.lobby.started = true;
                for (Session* s : room_->members)
                    s->send(l);
            }
        } else if (const auto* k = std::get_if<net::KeyPress>(&m)) {
            // Only a key for the seat this connection was given goes on.
            if (room_ && k->seat == seat_) relay_.key(*room_, k->seat, k->key);
        }
    }

    // Seats are numbered in order of arrival: the maker of the room gets 0, the first to join 1.
    // leave() does not lower the count, so a number is not handed out again when someone goes.
    void welcome() {
        seat_ = room_->seats++;
        room_->members.insert(this);
        net::Welcome w;
        w.code = room_->code;
        w.yours.push_back(net::SeatClaim{seat_, {}});
        send(w);
    }

    void leave() {
        if (room_) room_->members.erase(this);
        room_ = nullptr;
    }

    // The three calls the write queue makes on its owner, which is why it is a friend.
    void refill() {}
    void write_failed(beast::error_code) { queue_.stop(); }
    void close_done(beast::error_code) {}

    Relay& relay_;
    websocket::stream<beast::tcp_stream> ws_;
    Queue queue_;
    beast::flat_buffer buffer_;
    Room* room_ = nullptr;
    uint8_t seat_ = 0;
};

// The sender is among the members and gets its own key back; the load driver times a round trip by
// that copy. Defined down here because it needs Session complete.
void Relay::relay(Room& r, const net::LogKey& k) {
    for (Session* s : r.members)
        s->send(k);
}

// Each completed accept starts the next, also after an error, so one bad connection does not end
// the listening. The acceptor and the relay are held by reference and must outlive the
// io_context's run.
void accept(tcp::acceptor& a, Relay& relay) {
    a.async_accept([&a, &relay](beast::error_code ec, tcp::socket s) {
        if (!ec) std::make_shared<Session>(relay, std::move(s))->start();
        accept(a, relay);
    });
}

// True only if the whole text is a decimal number that fits: "12" passes, while "", "-1" and "12x"
// do not. Use out only after true, since "12x" still stores 12.
bool number(std::string_view text, unsigned& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        unsigned n = 0;
        if (a.starts_with("--port=") && number(a.substr(7), n) && n <= 65535)
            o.port = static_cast<uint16_t>(n);
        else if (a.starts_with("--folder="))
            o.folder = std::string(a.substr(9));
        else if (a.starts_with("--sync-threads=") && number(a.substr(15), n) && n <= 256)
            o.sync_threads = n;
        else {
            std::fprintf(stderr,
                         "usage: bare_relay [--port=N] [--folder=DIR] [--sync-threads=N]\n");
            return 2;
        }
    }
    asio::io_context ioc(1);
    // Declared after ioc so that it is destroyed first: its destructor waits for pool tasks, and
    // these still post to ioc.
    Relay relay(ioc, o);
    tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), o.port});
    std::fprintf(stderr, "bare_relay: listening on 127.0.0.1:%u\n",
                 static_cast<unsigned>(acceptor.local_endpoint().port()));
    accept(acceptor, relay);
    asio::signal_set stop(ioc, SIGINT, SIGTERM);
    // Stops the loop at once, without closing the connections; the handlers still pending, and the
    // sessions they hold, are destroyed with ioc.
    stop.async_wait([&ioc](beast::error_code, int) { ioc.stop(); });
    ioc.run();
    return 0;
}
