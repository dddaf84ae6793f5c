// room_load: many rooms of three clients typing in turn against a running brakvik-server on
// loopback; prints one table row of key round trips and the server's CPU and memory.
//
// One io_context on one thread drives every connection (raw Beast WebSockets), so that 3,000
// connections cost 3,000 sockets and no threads. Phases, each bounded in time:
//   setup  rooms made a few at a time: Hello + CreateRoom, limits, two joins, start
//   play   in each room one key at a time, round robin over its three seats, a random pause
//          between turns; a key's round trip ends when its sender gets its own LogKey back
//   idle   every room open, nobody typing: the server's CPU over a few seconds
//   close  every connection closed in order (aborted after a grace period)
// The server's figures come from /proc/PID (utime + stime, VmRSS) when --server-pid is given.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/message.h"
#include "net/write_queue.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr const char* program_name = "room_load";
constexpr const char* key_typed = "<F1>";
constexpr auto connect_timeout = std::chrono::seconds(10);
constexpr auto close_grace = std::chrono::seconds(5);
constexpr std::size_t max_samples = 10'000'000; // round trips kept for the percentiles
constexpr int reasons_shown = 5;                // failures told on stderr, the rest counted

struct Options {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    unsigned rooms = 10;
    double duration_s = 30;
    unsigned pause_min_ms = 100, pause_max_ms = 300;
    double idle_s = 5;
    long server_pid = 0; // 0: no server figures
    unsigned setup_parallel = 50;
    double setup_limit_s = 120;
    double key_timeout_s = 5;
    uint32_t seed = 1;
    bool header = false;
    bool help = false;
};

const char* usage =
    "usage: room_load --port=N [--host=127.0.0.1] [--rooms=10] [--duration-s=30]\n"
    "                 [--pause-min-ms=100] [--pause-max-ms=300] [--idle-s=5]\n"
    "                 [--server-pid=PID] [--setup-parallel=50] [--setup-limit-s=120]\n"
    "                 [--key-timeout-s=5] [--seed=1]\n"
    "       room_load --header | --help   (the table's header line; this)\n"
    "bench/room-load.sh starts a server and runs this for 10, 100 and 1,000 rooms.\n";

template <class T>
bool parse_number(std::string_view text, T& out, T lo, T hi) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !(v >= lo && v <= hi))
        return false;
    out = v;
    return true;
}

// Empty when every argument was understood, else what was wrong.
std::string parse_options(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--header" || arg == "--help") {
            (arg == "--header" ? o.header : o.help) = true;
            continue;
        }
        const auto eq = arg.find('=');
        if (arg.substr(0, 2) != "--" || eq == std::string_view::npos)
            return "not an option: " + std::string(arg);
        const std::string_view name = arg.substr(2, eq - 2), value = arg.substr(eq + 1);
        bool ok = false;
        if (name == "host") {
            o.host = std::string(value);
            ok = !value.empty();
        } else if (name == "port") {
            ok = parse_number<uint16_t>(value, o.port, 1, 65535);
        } else if (name == "rooms") {
            ok = parse_number(value, o.rooms, 1u, 10'000u);
        } else if (name == "duration-s") {
            ok = parse_number(value, o.duration_s, 0.1, 3600.0);
        } else if (name == "pause-min-ms") {
            ok = parse_number(value, o.pause_min_ms, 0u, 60'000u);
        } else if (name == "pause-max-ms") {
            ok = parse_number(value, o.pause_max_ms, 0u, 60'000u);
        } else if (name == "idle-s") {
            ok = parse_number(value, o.idle_s, 0.0, 600.0);
        } else if (name == "server-pid") {
            ok = parse_number(value, o.server_pid, 1L, 1L << 30);
        } else if (name == "setup-parallel") {
            ok = parse_number(value, o.setup_parallel, 1u, 10'000u);
        } else if (name == "setup-limit-s") {
            ok = parse_number(value, o.setup_limit_s, 1.0, 3600.0);
        } else if (name == "key-timeout-s") {
            ok = parse_number(value, o.key_timeout_s, 0.1, 600.0);
        } else if (name == "seed") {
            ok = parse_number(value, o.seed, 0u, UINT32_MAX);
        } else {
            return "unknown option --" + std::string(name);
        }
        if (!ok) return "bad value for --" + std::string(name) + ": " + std::string(value);
    }
    if (o.header || o.help) return {};
    if (o.port == 0) return "--port is needed";
    if (o.pause_min_ms > o.pause_max_ms) return "--pause-min-ms is above --pause-max-ms";
    return {};
}

// The server as /proc shows it; nothing when it cannot be read.
std::optional<uint64_t> cpu_ticks(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(in, line)) return std::nullopt;
    // Fields 14 and 15 (utime, stime) count from the field after the parenthesised name,
    // which may itself hold spaces.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string skip;
    for (int i = 3; i <= 13; ++i)
        fields >> skip;
    uint64_t utime = 0, stime = 0;
    if (!(fields >> utime >> stime)) return std::nullopt;
    return utime + stime;
}

std::optional<uint64_t> rss_kb(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (pid > 0 && std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream v(line.substr(6));
            uint64_t kb = 0;
            if (v >> kb) return kb;
        }
    return std::nullopt;
}

double self_cpu_s() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Nearest rank of a sorted list; 0 for an empty one.
double percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

class Driver;
class Room;

// One WebSocket to the server's /room: frames out through a queue, frames in to its room.
class Client {
    using Queue = net::WriteQueue<websocket::stream<beast::tcp_stream>, Client>;
    friend Queue;

  public:
    Client(asio::io_context& ioc, Room& room, int index)
        : ws_(ioc), queue_(ws_, *this), room_(room), index_(index) {}

    void open(const tcp::endpoint& at, const std::string& host);
    void send(const net::Message& m);
    void close();  // after what is queued; the server answers the close
    void abort();  // at once

  private:
    void on_connect(beast::error_code ec, const std::string& host);
    void do_read();
    void on_read(beast::error_code ec);
    void end(const std::string& why);
    void refill() {}
    void write_failed(beast::error_code) { abort(); }
    // The read that is still pending ends with "closed"; it tells the room.
    void close_done(beast::error_code) {
        if (!ended_) abort();
    }

    websocket::stream<beast::tcp_stream> ws_;
    Queue queue_;
    Room& room_;
    int index_;
    beast::flat_buffer buffer_;
    bool open_ = false, closing_ = false, aborted_ = false, ended_ = false;
};

class Room {
  public:
    enum class Stage { waiting, creating, joining, starting, ready, playing, done, failed };

    Room(asio::io_context& ioc, Driver& driver, unsigned number);

    void begin_setup();
    void start_play(Clock::time_point until);
    void fail(const std::string& why);
    void close_all();
    void abort_all();
    Stage stage() const { return stage_; }
    bool setting_up() const { return stage_ < Stage::ready; }

    // From its clients.
    void opened(int index);
    void message(int index, const net::Message& m);
    void ended(int index, const std::string& why);

  private:
    void schedule_turn();
    void take_turn();
    void key_back(int index, const net::LogKey& k);
    template <class F>
    void after(std::chrono::milliseconds delay, F f);

    Driver& driver_;
    unsigned number_;
    std::vector<std::unique_ptr<Client>> clients_;
    asio::steady_timer timer_;
    uint64_t timer_round_ = 0; // a wait of an earlier round does nothing when it fires
    Stage stage_ = Stage::waiting;
    net::RoomCode code_;
    uint8_t seats_[3] = {0, 0, 0};
    int welcomed_ = 0;
    int turn_ = 0;
    bool outstanding_ = false;
    Clock::time_point sent_at_, play_until_;
};

class Driver {
  public:
    Driver(asio::io_context& ioc, const Options& o);

    void start();
    void report();
    int exit_status() const;

    const Options& options() const { return o_; }
    const tcp::endpoint& endpoint() const { return at_; }
    const std::string& host_header() const { return host_header_; }
    std::chrono::milliseconds pause() {
        std::uniform_int_distribution<unsigned> d(o_.pause_min_ms, o_.pause_max_ms);
        return std::chrono::milliseconds(d(rng_));
    }

    // From the rooms.
    void room_ready();
    void room_failed(unsigned number, bool while_playing, const std::string& why);
    void room_done();
    void key_back(double ms);
    void key_lost() { ++lost_; }
    void client_ended();
    void client_opened() { ++open_clients_; }

  private:
    void setup_next();
    void setup_finished();
    void play_finished();
    void idle_finished();
    void close_everything();

    Options o_;
    tcp::endpoint at_;
    std::string host_header_;
    std::mt19937 rng_;
    std::vector<std::unique_ptr<Room>> rooms_;
    asio::steady_timer phase_timer_, watchdog_;

    enum class Phase { setup, play, idle, closing } phase_ = Phase::setup;
    std::size_t next_setup_ = 0, settled_ = 0, ready_ = 0, failed_ = 0, playing_ = 0;
    std::size_t open_clients_ = 0;
    int reasons_told_ = 0;
    uint64_t lost_ = 0, keys_ = 0;
    std::vector<double> rtt_ms_;

    Clock::time_point setup_start_, play_start_, play_end_, idle_start_;
    std::optional<uint64_t> rss_idle_kb_, rss_rooms_kb_, cpu_play0_, cpu_play1_, cpu_idle0_,
        cpu_idle1_;
    double self_cpu0_ = 0, self_cpu1_ = 0;
    double setup_s_ = 0, play_s_ = 0, idle_measured_s_ = 0;
};

// ---- Client

void Client::open(const tcp::endpoint& at, const std::string& host) {
    beast::get_lowest_layer(ws_).expires_after(connect_timeout);
    beast::get_lowest_layer(ws_).async_connect(
        at, [this, host](beast::error_code ec) { on_connect(ec, host); });
}

void Client::on_connect(beast::error_code ec, const std::string& host) {
    if (aborted_) return end("aborted");
    if (ec) return end("cannot connect: " + ec.message());
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    beast::get_lowest_layer(ws_).expires_never();
    // The stream's own timeouts from here: the handshake, and a close that is never answered.
    ws_.set_option(websocket::stream_base::timeout{connect_timeout, websocket::stream_base::none(),
                                                   false});
    ws_.read_message_max(net::max_frame);
    ws_.binary(true);
    ws_.async_handshake(host, "/room", [this](beast::error_code hec) {
        if (aborted_) return end("aborted");
        if (hec) return end("no WebSocket: " + hec.message());
        open_ = true;
        queue_.start();
        room_.opened(index_);
        do_read();
    });
}

void Client::send(const net::Message& m) {
    if (closing_ || aborted_ || ended_) return;
    queue_.push(net::encode(m));
    queue_.pump();
}

void Client::close() {
    if (closing_ || ended_) return;
    closing_ = true;
    if (!open_) return abort(); // still connecting: nothing to say goodbye to
    queue_.close_after();
    queue_.pump();
}

void Client::abort() {
    if (aborted_) return;
    aborted_ = true;
    queue_.stop();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

void Client::do_read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) { on_read(ec); });
}

void Client::on_read(beast::error_code ec) {
    if (ec) {
        abort();
        return end(ec == websocket::error::closed ? "closed by the server" : ec.message());
    }
    const auto data = buffer_.cdata();
    const net::Decoded d =
        net::decode({static_cast<const uint8_t*>(data.data()), data.size()});
    buffer_.consume(buffer_.size());
    if (!ws_.got_binary() || !d.message || !net::from_server(*d.message)) {
        abort();
        return end(std::string("a bad frame from the server: ") +
                   (d.message ? "not a server's message" : net::describe(d.refusal)));
    }
    room_.message(index_, *d.message);
    if (!aborted_) do_read();
}

void Client::end(const std::string& why) {
    if (ended_) return;
    ended_ = true;
    room_.ended(index_, why);
}

// ---- Room

Room::Room(asio::io_context& ioc, Driver& driver, unsigned number)
    : driver_(driver), number_(number), timer_(ioc) {
    for (int i = 0; i < 3; ++i)
        clients_.push_back(std::make_unique<Client>(ioc, *this, i));
}

template <class F>
void Room::after(std::chrono::milliseconds delay, F f) {
    const uint64_t round = ++timer_round_;
    timer_.expires_after(delay);
    timer_.async_wait([this, round, f](beast::error_code ec) {
        if (!ec && round == timer_round_) f();
    });
}

void Room::begin_setup() {
    stage_ = Stage::creating;
    driver_.client_opened();
    clients_[0]->open(driver_.endpoint(), driver_.host_header());
}

void Room::opened(int index) {
    if (stage_ == Stage::failed || stage_ == Stage::done) return;
    if (index == 0) {
        clients_[0]->send(net::Hello{net::Wants::create, program_name});
        clients_[0]->send(net::CreateRoom{{"P1"}});
    } else {
        clients_[index]->send(net::Hello{net::Wants::join, program_name});
        clients_[index]->send(net::JoinRoom{code_, {index == 1 ? "P2" : "P3"}, {}});
    }
}

void Room::message(int index, const net::Message& m) {
    if (stage_ == Stage::failed) return;
    if (const auto* ping = std::get_if<net::Ping>(&m))
        return clients_[index]->send(net::Pong{ping->nonce});
    if (const auto* c = std::get_if<net::Close>(&m))
        return fail("closed by the server: " + c->reason);
    if (const auto* w = std::get_if<net::Welcome>(&m)) {
        if (w->yours.size() != 1)
            return fail("a Welcome with " + std::to_string(w->yours.size()) + " seats");
        seats_[index] = w->yours.front().seat;
        if (index == 0 && stage_ == Stage::creating) {
            code_ = w->code;
            clients_[0]->send(net::HostCommand{net::HostAction::limits, 0, 1'000'000, -500'000});
            stage_ = Stage::joining;
            for (int i = 1; i < 3; ++i) {
                driver_.client_opened();
                clients_[i]->open(driver_.endpoint(), driver_.host_header());
            }
        } else if (index != 0 && stage_ == Stage::joining && ++welcomed_ == 2) {
            clients_[0]->send(net::HostCommand{net::HostAction::start, 0, 0, 0});
            stage_ = Stage::starting;
        }
        return;
    }
    if (const auto* l = std::get_if<net::LobbyState>(&m)) {
        if (stage_ == Stage::starting && l->lobby.started) {
            stage_ = Stage::ready;
            driver_.room_ready();
        }
        return;
    }
    if (const auto* k = std::get_if<net::LogKey>(&m)) key_back(index, *k);
}

void Room::start_play(Clock::time_point until) {
    if (stage_ != Stage::ready) return;
    stage_ = Stage::playing;
    play_until_ = until;
    schedule_turn();
}

void Room::schedule_turn() {
    after(driver_.pause(), [this] { take_turn(); });
}

void Room::take_turn() {
    if (stage_ != Stage::playing) return;
    if (Clock::now() >= play_until_) {
        stage_ = Stage::done;
        return driver_.room_done();
    }
    outstanding_ = true;
    sent_at_ = Clock::now();
    clients_[turn_]->send(net::KeyPress{seats_[turn_], key_typed});
    const auto limit = std::chrono::milliseconds(
        static_cast<int64_t>(driver_.options().key_timeout_s * 1000));
    after(limit, [this] {
        driver_.key_lost();
        fail("no LogKey back within " + std::to_string(driver_.options().key_timeout_s) + " s");
    });
}

void Room::key_back(int index, const net::LogKey& k) {
    if (stage_ != Stage::playing || !outstanding_ || index != turn_ || k.seat != seats_[index])
        return; // another seat's key, as every copy of the room hears it
    outstanding_ = false;
    driver_.key_back(ms_between(sent_at_, Clock::now()));
    turn_ = (turn_ + 1) % 3;
    schedule_turn();
}

void Room::fail(const std::string& why) {
    if (stage_ == Stage::failed || stage_ == Stage::done) return;
    const bool playing = stage_ == Stage::playing;
    stage_ = Stage::failed;
    ++timer_round_;
    timer_.cancel();
    abort_all();
    driver_.room_failed(number_, playing, why);
}

void Room::ended(int index, const std::string& why) {
    driver_.client_ended();
    if (stage_ != Stage::failed && stage_ != Stage::done)
        fail("connection " + std::to_string(index) + ": " + why);
}

void Room::close_all() {
    ++timer_round_;
    timer_.cancel();
    if (stage_ != Stage::failed) stage_ = Stage::done;
    for (auto& c : clients_)
        c->close();
}

void Room::abort_all() {
    for (auto& c : clients_)
        c->abort();
}

// ---- Driver

Driver::Driver(asio::io_context& ioc, const Options& o)
    : o_(o), rng_(o.seed), phase_timer_(ioc), watchdog_(ioc) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(o_.host, ec);
    if (ec) throw std::runtime_error("not an address: " + o_.host);
    at_ = tcp::endpoint(address, o_.port);
    host_header_ = o_.host + ":" + std::to_string(o_.port);
    for (unsigned i = 0; i < o_.rooms; ++i)
        rooms_.push_back(std::make_unique<Room>(ioc, *this, i));
}

void Driver::start() {
    rss_idle_kb_ = rss_kb(o_.server_pid);
    setup_start_ = Clock::now();
    // Whatever happens, the run ends: every phase's bound plus a margin.
    const double bound_s = o_.setup_limit_s + o_.duration_s + o_.key_timeout_s +
                           o_.pause_max_ms / 1000.0 + o_.idle_s + 30;
    watchdog_.expires_after(std::chrono::milliseconds(static_cast<int64_t>(bound_s * 1000)));
    watchdog_.async_wait([this](beast::error_code ec) {
        if (ec) return;
        std::fprintf(stderr, "%s: gave up waiting; every connection aborted\n", program_name);
        for (auto& r : rooms_)
            r->abort_all();
        phase_timer_.cancel();
    });
    phase_timer_.expires_after(
        std::chrono::milliseconds(static_cast<int64_t>(o_.setup_limit_s * 1000)));
    phase_timer_.async_wait([this](beast::error_code ec) {
        if (ec || phase_ != Phase::setup) return;
        next_setup_ = rooms_.size(); // nothing more begins
        for (auto& r : rooms_)
            if (r->setting_up()) r->fail("not set up in time");
        setup_finished();
    });
    for (unsigned i = 0; i < o_.setup_parallel; ++i)
        setup_next();
}

void Driver::setup_next() {
    if (phase_ != Phase::setup || next_setup_ >= rooms_.size()) return;
    rooms_[next_setup_++]->begin_setup();
}

void Driver::room_ready() {
    ++ready_;
    ++settled_;
    if (settled_ == rooms_.size()) return setup_finished();
    setup_next();
}

void Driver::room_failed(unsigned number, bool while_playing, const std::string& why) {
    ++failed_;
    if (reasons_told_++ < reasons_shown)
        std::fprintf(stderr, "%s: room %u failed: %s\n", program_name, number + 1, why.c_str());
    if (phase_ == Phase::setup) {
        ++settled_;
        if (settled_ == rooms_.size()) return setup_finished();
        setup_next();
    } else if (phase_ == Phase::play && while_playing) {
        room_done();
    }
}

void Driver::setup_finished() {
    if (phase_ != Phase::setup) return;
    setup_s_ = ms_between(setup_start_, Clock::now()) / 1000;
    phase_timer_.cancel();
    rss_rooms_kb_ = rss_kb(o_.server_pid);
    if (ready_ == 0) {
        std::fprintf(stderr, "%s: no room could be set up\n", program_name);
        return close_everything();
    }
    phase_ = Phase::play;
    cpu_play0_ = cpu_ticks(o_.server_pid);
    self_cpu0_ = self_cpu_s();
    play_start_ = Clock::now();
    const auto until = play_start_ + std::chrono::milliseconds(
                                         static_cast<int64_t>(o_.duration_s * 1000));
    for (auto& r : rooms_)
        if (r->stage() == Room::Stage::ready) {
            ++playing_;
            r->start_play(until);
        }
}

void Driver::key_back(double ms) {
    ++keys_;
    if (rtt_ms_.size() < max_samples) rtt_ms_.push_back(ms);
}

void Driver::room_done() {
    if (phase_ != Phase::play || playing_ == 0) return;
    if (--playing_ == 0) play_finished();
}

void Driver::play_finished() {
    play_end_ = Clock::now();
    play_s_ = ms_between(play_start_, play_end_) / 1000;
    cpu_play1_ = cpu_ticks(o_.server_pid);
    self_cpu1_ = self_cpu_s();
    phase_ = Phase::idle;
    idle_start_ = Clock::now();
    cpu_idle0_ = cpu_ticks(o_.server_pid);
    phase_timer_.expires_after(std::chrono::milliseconds(static_cast<int64_t>(o_.idle_s * 1000)));
    phase_timer_.async_wait([this](beast::error_code ec) {
        if (!ec) idle_finished();
    });
}

void Driver::idle_finished() {
    cpu_idle1_ = cpu_ticks(o_.server_pid);
    idle_measured_s_ = ms_between(idle_start_, Clock::now()) / 1000;
    close_everything();
}

void Driver::close_everything() {
    phase_ = Phase::closing;
    for (auto& r : rooms_)
        r->close_all();
    if (open_clients_ == 0) {
        watchdog_.cancel();
        return;
    }
    phase_timer_.expires_after(close_grace);
    phase_timer_.async_wait([this](beast::error_code ec) {
        if (ec) return;
        for (auto& r : rooms_)
            r->abort_all();
    });
}

void Driver::client_ended() {
    if (open_clients_ > 0) --open_clients_;
    if (open_clients_ == 0 && phase_ == Phase::closing) {
        phase_timer_.cancel();
        watchdog_.cancel();
    }
}

int Driver::exit_status() const { return failed_ == 0 && lost_ == 0 && keys_ > 0 ? 0 : 1; }

void print_header() {
    std::printf("%6s %8s %8s %8s %8s %8s %5s %13s %9s %8s %8s %10s\n", "rooms", "keys",
                "keys/s", "p50 ms", "p99 ms", "max ms", "lost", "CPU ms/1k key", "KB/room",
                "idle CPU", "setup s", "driver CPU");
}

void Driver::report() {
    std::sort(rtt_ms_.begin(), rtt_ms_.end());
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    auto cell = [](std::optional<double> v, const char* format) {
        char text[32];
        if (v)
            std::snprintf(text, sizeof text, format, *v);
        else
            std::snprintf(text, sizeof text, "-");
        return std::string(text);
    };
    std::optional<double> cpu_per_1k, kb_per_room, idle_pct;
    if (cpu_play0_ && cpu_play1_ && keys_ > 0)
        cpu_per_1k = static_cast<double>(*cpu_play1_ - *cpu_play0_) * 1000 / hz * 1000 /
                     static_cast<double>(keys_);
    if (rss_idle_kb_ && rss_rooms_kb_ && ready_ > 0)
        kb_per_room = (static_cast<double>(*rss_rooms_kb_) - static_cast<double>(*rss_idle_kb_)) /
                      static_cast<double>(ready_);
    if (cpu_idle0_ && cpu_idle1_ && idle_measured_s_ > 0)
        idle_pct = static_cast<double>(*cpu_idle1_ - *cpu_idle0_) / hz / idle_measured_s_ * 100;
    const double driver_pct = play_s_ > 0 ? (self_cpu1_ - self_cpu0_) / play_s_ * 100 : 0;
    std::printf("%6zu %8llu %8.0f %8.2f %8.2f %8.2f %5llu %13s %9s %8s %8.1f %9.0f%%\n",
                rooms_.size(), static_cast<unsigned long long>(keys_),
                play_s_ > 0 ? static_cast<double>(keys_) / play_s_ : 0.0,
                percentile(rtt_ms_, 0.50), percentile(rtt_ms_, 0.99),
                rtt_ms_.empty() ? 0.0 : rtt_ms_.back(), static_cast<unsigned long long>(lost_),
                cell(cpu_per_1k, "%.1f").c_str(), cell(kb_per_room, "%.0f").c_str(),
                cell(idle_pct, "%.1f%%").c_str(), setup_s_, driver_pct);
    if (failed_ > 0)
        std::fprintf(stderr, "%s: %zu of %zu rooms failed\n", program_name, failed_,
                     rooms_.size());
}

// 3 sockets a room: raise the soft limit on descriptors as far as the hard one allows.
void raise_descriptor_limit() {
    rlimit l{};
    if (getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < l.rlim_max) {
        l.rlim_cur = l.rlim_max;
        setrlimit(RLIMIT_NOFILE, &l);
    }
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (const std::string err = parse_options(argc, argv, o); !err.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", program_name, err.c_str(), usage);
        return 2;
    }
    if (o.help) {
        std::printf("%s", usage);
        return 0;
    }
    if (o.header) {
        print_header();
        return 0;
    }
    raise_descriptor_limit();
    try {
        asio::io_context ioc{1};
        Driver driver(ioc, o);
        driver.start();
        ioc.run();
        driver.report();
        return driver.exit_status();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program_name, e.what());
        return 1;
    }
}
