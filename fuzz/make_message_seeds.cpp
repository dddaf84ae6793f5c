// Writes seed frames for fuzz_message: one of each message, with names, tokens, keys and a
// full lobby, so that the fuzzer starts from frames that pass the header.
#include <cstdio>
#include <string>
#include <vector>

#include "net/message.h"

namespace {

net::SeatToken token(uint8_t fill) {
    net::SeatToken::Bytes b{};
    b.fill(fill);
    return net::SeatToken(b);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const net::RoomCode code = *net::RoomCode::parse_exact("ACDEFH");
    net::Lobby lobby;
    lobby.seats = {{net::SeatKind::person, true, true, "Kari"},
                   {net::SeatKind::computer, false, false, ""},
                   {net::SeatKind::person, false, false, "Bj\x9Brn"}};
    lobby.upper = 1000000;
    lobby.lower = -500000;
    lobby.limits_typed = true;
    const net::Message messages[] = {
        net::Hello{net::Wants::join, "brakvik"},
        net::CreateRoom{{"Kari", "Ola"}},
        net::JoinRoom{code, {"Per"}, {{1, token(7)}}},
        net::HostCommand{net::HostAction::limits, 0, 1000000, -500000},
        net::HostCommand{net::HostAction::seat_to_computer, 2, 0, 0},
        net::KeyPress{1, "<Enter>"},
        net::KeyPress{0, "<x9B>"},
        net::StateHash{3, 0x0123456789ABCDEFu},
        net::GameOver{40, 0x0123456789ABCDEFu},
        net::Welcome{code, 1234, 56, {{0, token(1)}}, lobby},
        net::LobbyState{lobby},
        net::LogKey{9, 2, "<F2>"},
        net::LogComputer{10, 1},
        net::Rebuild{4, 99},
        net::Close{net::CloseCode::malformed, "frame over 4096 bytes"},
        net::Ping{1},
        net::Pong{1},
    };
    int n = 0;
    for (const net::Message& m : messages) {
        const std::vector<uint8_t> f = net::encode(m);
        if (f.empty()) {
            std::fprintf(stderr, "seed %d does not encode\n", n);
            return 1;
        }
        const std::string path = std::string(argv[1]) + "/message-" + std::to_string(n++);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(f.data(), 1, f.size(), out) != f.size() || std::fclose(out) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
