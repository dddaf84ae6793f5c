// hostile_server: a room server that breaks the rules, for the tests of the client's
// distrust. Listens on 127.0.0.1 (a free port unless --port), says so on stderr as
// brakvik-server words it, writes every frame a client sends to the --log file (its bytes in hex,
// and what a JoinRoom claims), and answers a CreateRoom or JoinRoom as --mode says:
//   wrong-code  a Welcome for another room than the one asked for
//   silent      a Welcome that announces a long log, and then none of it
//   gap         a Welcome and a log whose second entry is numbered past the first's next
//   oversized   a Welcome, then a frame larger than any the wire allows
//   refuse      a Close: no such room (to see what a client hands a server it never knew)
//   mute        no answer at all
// A JoinRoom's claims come back in the Welcome as the client's seats, names get new seats.
// Ends by itself after --lifetime seconds (300).
//   hostile_server --mode=MODE --log=FILE [--port=N] [--lifetime=S]
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "net/message.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

std::string mode;
std::FILE* log_file = nullptr;
std::mutex log_mutex;

void log_line(const std::string& line) {
    std::lock_guard lock(log_mutex);
    std::fprintf(log_file, "%s\n", line.c_str());
    std::fflush(log_file);
}

std::string hex_of(const uint8_t* p, std::size_t n) {
    constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

net::SeatToken made_token(std::size_t seat) {
    net::SeatToken::Bytes b{};
    b.fill(static_cast<uint8_t>(0xa0 + seat));
    return net::SeatToken(b);
}

// The Welcome the mode gives for what the client asked.
net::Welcome welcome_for(const net::RoomCode& asked, const std::vector<std::string>& names,
                         const std::vector<net::SeatClaim>& claims) {
    net::Welcome w;
    w.code = asked;
    if (mode == "wrong-code") {
        const auto other = net::RoomCode::parse(asked.text() == "ACDEFH" ? "ACDEFJ" : "ACDEFH");
        w.code = *other;
    }
    w.seed = 4242;
    w.lobby.upper = net::min_upper;
    w.lobby.lower = net::max_lower;
    w.lobby.limits_typed = true;
    if (!claims.empty()) {
        w.yours = claims;
        uint8_t top = 0;
        for (const net::SeatClaim& c : claims)
            top = std::max<uint8_t>(top, c.seat);
        for (uint8_t s = 0; s <= top; ++s)
            w.lobby.seats.push_back({net::SeatKind::person, true, false, "Seat" + std::to_string(s)});
    } else {
        for (std::size_t i = 0; i < names.size() && i < net::max_seats; ++i) {
            w.yours.push_back({static_cast<uint8_t>(i), made_token(i)});
            w.lobby.seats.push_back({net::SeatKind::person, true, false, names[i]});
        }
    }
    if (mode == "silent") w.log_entries = 1'000'000;
    if (mode == "gap") w.log_entries = 3;
    return w;
}

void send(websocket::stream<tcp::socket>& ws, const net::Message& m) {
    const std::vector<uint8_t> bytes = net::encode(m);
    ws.write(asio::buffer(bytes));
}

void answer(websocket::stream<tcp::socket>& ws, const net::RoomCode& code,
            const std::vector<std::string>& names, const std::vector<net::SeatClaim>& claims) {
    if (mode == "mute") return;
    if (mode == "refuse") {
        send(ws, net::Close{net::CloseCode::no_room, "no such room"});
        ws.close(websocket::close_code::normal);
        return;
    }
    send(ws, welcome_for(code, names, claims));
    if (mode == "gap") {
        send(ws, net::LogKey{0, 0, "<F1>"});
        send(ws, net::LogKey{2, 0, "<F1>"});
    } else if (mode == "oversized") {
        const std::vector<uint8_t> big(net::max_frame + 1000, 'x');
        ws.write(asio::buffer(big));
    }
}

void serve(tcp::socket socket) {
    try {
        websocket::stream<tcp::socket> ws(std::move(socket));
        ws.read_message_max(64 * 1024);
        ws.accept();
        ws.binary(true);
        for (;;) {
            beast::flat_buffer buffer;
            ws.read(buffer);
            const auto data = buffer.cdata();
            const auto* p = static_cast<const uint8_t*>(data.data());
            log_line("frame " + hex_of(p, data.size()));
            const net::Decoded d = net::decode({p, data.size()});
            if (!d.message) continue;
            if (const auto* j = std::get_if<net::JoinRoom>(&*d.message)) {
                std::string line = "join " + std::string(j->code.text()) + " names=";
                for (const std::string& n : j->names)
                    line += n + ",";
                line += " claims=";
                for (const net::SeatClaim& c : j->rejoin)
                    line += std::to_string(c.seat) + ":" + c.token.hex() + ",";
                log_line(line);
                answer(ws, j->code, j->names, j->rejoin);
            } else if (const auto* c = std::get_if<net::CreateRoom>(&*d.message)) {
                log_line("create");
                answer(ws, *net::RoomCode::parse("ACDEFH"), c->names, {});
            }
        }
    } catch (const std::exception& e) {
        log_line(std::string("ended: ") + e.what());
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string log_path;
    int port = 0, lifetime = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.starts_with("--mode=")) mode = a.substr(7);
        else if (a.starts_with("--log=")) log_path = a.substr(6);
        else if (a.starts_with("--port=")) port = std::atoi(a.c_str() + 7);
        else if (a.starts_with("--lifetime=")) lifetime = std::atoi(a.c_str() + 11);
        else {
            std::fprintf(stderr, "hostile_server: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (mode.empty() || log_path.empty()) {
        std::fprintf(stderr, "usage: hostile_server --mode=MODE --log=FILE [--port=N] [--lifetime=S]\n");
        return 2;
    }
    log_file = std::fopen(log_path.c_str(), "a");
    if (!log_file) {
        std::fprintf(stderr, "hostile_server: cannot write %s\n", log_path.c_str());
        return 1;
    }
    std::thread([lifetime] {
        std::this_thread::sleep_for(std::chrono::seconds(lifetime));
        std::_Exit(0);
    }).detach();
    asio::io_context ioc;
    tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)});
    std::fprintf(stderr, "hostile_server: listening on 127.0.0.1:%u\n",
                 static_cast<unsigned>(acceptor.local_endpoint().port()));
    for (;;) {
        tcp::socket socket(ioc);
        acceptor.accept(socket);
        std::thread(serve, std::move(socket)).detach();
    }
}
