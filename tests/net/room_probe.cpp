// room_probe: a test client of the room server. Connects to 127.0.0.1 (or --host), takes
// steps from its command line, prints each message it receives on a line of its own and, at
// the end, how the connection ended.
//   room_probe [--host=H] [--tls] PORT STEP...
// Steps: hello=create|join|watch  create=Ann,Bob  join=CODE[:Name,...]  watch=CODE
//   rejoin=CODE:SEAT=HEX,...  limits=UPPER,LOWER  start  computer  tocomputer=SEAT
//   key=SEAT,KEY  keys=SEAT,KEY,COUNT  hash=THROW,HASH  gameover=THROW,HASH  ping=N
//   raw=HEX  junk=N (a frame of N bytes of 'x')  wait=TYPE[,COUNT]  waitfile=PATH
//   sleep=MS  waitend  close
//   flood=KIND,COUNT: COUNT messages at once, KIND one of limits, hash (throws 1..COUNT),
//   ping, pong, gameover
// Every wait is bounded (10 s; a waitfile as long as a shell test's waits, TEST_WAIT_SECONDS,
// else 60 s); a wait that runs out prints "timeout: STEP" (or "ended before: STEP" when the
// connection ended first) and exits 3.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "net/beast_transport.h"
#include "net/close_code.h"

namespace {

using namespace std::chrono_literals;

// How long the test that runs the probe may take for a step of its own.
std::chrono::milliseconds test_wait() {
    const char* s = std::getenv("TEST_WAIT_SECONDS");
    const int seconds = s && *s ? std::atoi(s) : 60;
    return std::chrono::seconds(seconds > 0 ? seconds : 60);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        out.push_back(part);
    return out;
}

std::string lobby_text(const net::Lobby& l) {
    std::string s = "seats=";
    for (std::size_t i = 0; i < l.seats.size(); ++i) {
        const auto& seat = l.seats[i];
        s += std::string(i ? ";" : "") + (seat.name.empty() ? std::string("-") : seat.name) + "(" +
             (seat.kind == net::SeatKind::person ? "person" : "computer") +
             (seat.held ? ",held" : "") + (seat.host ? ",host" : "") + ")";
    }
    return s + " limits=" + std::to_string(l.upper) + "," + std::to_string(l.lower) +
           " typed=" + std::to_string(l.limits_typed) + " started=" + std::to_string(l.started);
}

std::string type_of(const net::Message& m) {
    static const char* names[] = {"Hello",  "CreateRoom",  "JoinRoom", "HostCommand", "KeyPress",
                                  "StateHash", "GameOver", "Welcome", "LobbyState", "LogKey",
                                  "LogComputer", "Rebuild", "Close", "Ping", "Pong"};
    return names[m.index()];
}

std::string text_of(const net::Message& m) {
    std::string s = type_of(m);
    if (const auto* w = std::get_if<net::Welcome>(&m)) {
        s += " code=" + std::string(w->code.text()) + " seed=" + std::to_string(w->seed) +
             " entries=" + std::to_string(w->log_entries) + " yours=";
        for (std::size_t i = 0; i < w->yours.size(); ++i)
            s += std::string(i ? "," : "") + std::to_string(w->yours[i].seat) + "=" +
                 w->yours[i].token.hex();
        s += " ";
        s += lobby_text(w->lobby);
    } else if (const auto* l = std::get_if<net::LobbyState>(&m)) {
        s += " ";
        s += lobby_text(l->lobby);
    } else if (const auto* k = std::get_if<net::LogKey>(&m)) {
        s += " seq=" + std::to_string(k->sequence) + " seat=" + std::to_string(k->seat) +
             " key=" + k->key;
    } else if (const auto* c = std::get_if<net::LogComputer>(&m)) {
        s += " seq=" + std::to_string(c->sequence) + " seat=" + std::to_string(c->seat);
    } else if (const auto* r = std::get_if<net::Rebuild>(&m)) {
        s += " throw=" + std::to_string(r->throw_number) + " entries=" +
             std::to_string(r->log_entries);
    } else if (const auto* c = std::get_if<net::Close>(&m)) {
        s += std::string(" code=") + net::close_code_name(c->code) + " reason=" + c->reason;
    } else if (const auto* p = std::get_if<net::Ping>(&m)) {
        s += " nonce=" + std::to_string(p->nonce);
    } else if (const auto* p = std::get_if<net::Pong>(&m)) {
        s += " nonce=" + std::to_string(p->nonce);
    }
    return s;
}

std::vector<uint8_t> from_hex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

net::RoomCode code_of(const std::string& text) {
    const auto c = net::RoomCode::parse(text);
    if (!c) {
        std::fprintf(stderr, "room_probe: not a room code: %s\n", text.c_str());
        std::exit(2);
    }
    return *c;
}

struct Probe {
    std::unique_ptr<net::RoomConnection> conn;
    std::mutex mutex;
    std::condition_variable arrived;
    std::map<std::string, int> seen;
    bool ended = false;

    // Prints what has arrived; true when the connection has ended.
    bool drain() {
        while (auto m = conn->receive()) {
            std::printf("%s\n", text_of(*m).c_str());
            std::fflush(stdout);
            ++seen[type_of(*m)];
        }
        if (conn->closed() && !ended) {
            while (auto m = conn->receive()) {
                std::printf("%s\n", text_of(*m).c_str());
                ++seen[type_of(*m)];
            }
            ended = true;
            std::printf("ended: %s\n", conn->close_reason().c_str());
            std::fflush(stdout);
        }
        return ended;
    }

    // Waits (bounded) until `done` holds, printing arrivals.
    // A wait for a message gives up once the connection has ended.
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s,
                  bool until_end = true) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            drain();
            if (done()) return true;
            if (until_end && ended) return false;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::unique_lock lock(mutex);
            arrived.wait_for(lock, 20ms);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    bool tls = false;
    int i = 1;
    for (; i < argc && std::string(argv[i]).starts_with("--"); ++i) {
        const std::string a = argv[i];
        if (a == "--tls") tls = true;
        else if (a.starts_with("--host=")) host = a.substr(7);
        else {
            std::fprintf(stderr, "room_probe: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: room_probe [--host=H] [--tls] PORT STEP...\n");
        return 2;
    }
    const auto port = static_cast<uint16_t>(std::atoi(argv[i++]));
    Probe p;
    p.conn = net::open_room_connection(host, port, tls, [&p] { p.arrived.notify_all(); });

    for (; i < argc; ++i) {
        const std::string step = argv[i];
        const auto eq = step.find('=');
        const std::string what = step.substr(0, eq);
        const std::string arg = eq == std::string::npos ? "" : step.substr(eq + 1);
        const auto args = split(arg, ',');
        auto num = [&](std::size_t k) { return k < args.size() ? std::stoll(args[k]) : 0LL; };
        bool ok = true;
        if (what == "hello") {
            const net::Wants w = arg == "join" ? net::Wants::join
                                 : arg == "watch" ? net::Wants::watch
                                                  : net::Wants::create;
            p.conn->send(net::Hello{w, "room_probe"});
        } else if (what == "create") {
            p.conn->send(net::CreateRoom{args});
        } else if (what == "join" || what == "watch") {
            net::JoinRoom j;
            const auto colon = arg.find(':');
            j.code = code_of(arg.substr(0, colon));
            if (colon != std::string::npos) j.names = split(arg.substr(colon + 1), ',');
            p.conn->send(j);
        } else if (what == "rejoin") {
            net::JoinRoom j;
            const auto colon = arg.find(':');
            j.code = code_of(arg.substr(0, colon));
            for (const auto& claim : split(arg.substr(colon + 1), ',')) {
                const auto e = claim.find('=');
                const auto token = net::SeatToken::parse(claim.substr(e + 1));
                if (!token) return 2;
                j.rejoin.push_back({static_cast<uint8_t>(std::stoi(claim.substr(0, e))), *token});
            }
            p.conn->send(j);
        } else if (what == "limits") {
            p.conn->send(net::HostCommand{net::HostAction::limits, 0, static_cast<int32_t>(num(0)),
                                          static_cast<int32_t>(num(1))});
        } else if (what == "start") {
            p.conn->send(net::HostCommand{net::HostAction::start, 0, 0, 0});
        } else if (what == "computer") {
            p.conn->send(net::HostCommand{net::HostAction::add_computer, 0, 0, 0});
        } else if (what == "tocomputer") {
            p.conn->send(net::HostCommand{net::HostAction::seat_to_computer,
                                          static_cast<uint8_t>(num(0)), 0, 0});
        } else if (what == "key" || what == "keys") {
            const long long n = what == "keys" ? num(2) : 1;
            for (long long k = 0; k < n; ++k)
                p.conn->send(net::KeyPress{static_cast<uint8_t>(num(0)), args.at(1)});
        } else if (what == "hash" || what == "gameover") {
            const auto t = static_cast<uint32_t>(num(0));
            const auto h = static_cast<uint64_t>(num(1));
            if (what == "hash") p.conn->send(net::StateHash{t, h});
            else p.conn->send(net::GameOver{t, h});
        } else if (what == "ping") {
            p.conn->send(net::Ping{static_cast<uint32_t>(num(0))});
        } else if (what == "flood") {
            const std::string kind = args.at(0);
            const auto n = static_cast<uint32_t>(num(1));
            for (uint32_t k = 1; k <= n; ++k) {
                if (kind == "limits")
                    p.conn->send(net::HostCommand{net::HostAction::limits, 0, 2'000'000, -1'000'000});
                else if (kind == "hash")
                    p.conn->send(net::StateHash{k, k});
                else if (kind == "ping")
                    p.conn->send(net::Ping{k});
                else if (kind == "pong")
                    p.conn->send(net::Pong{k});
                else if (kind == "gameover")
                    p.conn->send(net::GameOver{k, k});
                else {
                    std::fprintf(stderr, "room_probe: no flood of %s\n", kind.c_str());
                    return 2;
                }
            }
        } else if (what == "raw") {
            p.conn->send_raw(from_hex(arg));
        } else if (what == "junk") {
            p.conn->send_raw(std::vector<uint8_t>(static_cast<std::size_t>(num(0)), 'x'));
        } else if (what == "wait") {
            const std::string type = args.at(0);
            const int count = args.size() > 1 ? static_cast<int>(num(1)) : 1;
            ok = p.wait_for([&] { return p.seen[type] >= count; });
        } else if (what == "waitfile") {
            ok = p.wait_for([&] { return std::filesystem::exists(arg); }, test_wait(), false);
        } else if (what == "sleep") {
            p.wait_for([] { return false; }, std::chrono::milliseconds(std::stoi(arg)), false);
        } else if (what == "waitend") {
            ok = p.wait_for([&] { return p.ended; });
        } else if (what == "close") {
            p.conn->close();
        } else {
            std::fprintf(stderr, "room_probe: unknown step %s\n", step.c_str());
            return 2;
        }
        if (!ok) {
            p.drain();
            std::printf("%s: %s\n", p.ended ? "ended before" : "timeout", step.c_str());
            return 3;
        }
        p.drain();
    }
    if (!p.ended) {
        p.conn->close();
        p.wait_for([&] { return p.ended; }, 3s);
    }
    return 0;
}
