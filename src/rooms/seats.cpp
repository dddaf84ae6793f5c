// The seats file: small, read with a bound, every line checked; a file that fails a check
// counts as none (the client then asks for new seats by name).
#include "rooms/seats.h"

#include <sstream>

#include "files/folders.h"
#include "files/safe_file.h"

namespace rooms {

namespace {

constexpr std::size_t max_seats_file = 1024;

std::string folder(const std::string& state_dir, const net::RoomCode& code) {
    return state_dir + "/room-" + std::string(code.text());
}

} // namespace

std::vector<net::SeatClaim> read_seats(const std::string& state_dir, const net::RoomCode& code) {
    const files::ReadResult r =
        files::read_file(folder(state_dir, code) + "/seats", max_seats_file, files::Accept::regular);
    if (r.status != files::ReadStatus::ok) return {};
    std::istringstream in(std::string(r.bytes.begin(), r.bytes.end()));
    std::vector<net::SeatClaim> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() != 2 + 32 || line[0] < '0' || line[0] > '5' || line[1] != ' ') return {};
        const auto token = net::SeatToken::parse(std::string_view(line).substr(2));
        if (!token || out.size() == net::max_seats) return {};
        out.push_back({static_cast<uint8_t>(line[0] - '0'), *token});
    }
    return out;
}

std::string write_seats(const std::string& state_dir, const net::RoomCode& code,
                        const std::vector<net::SeatClaim>& seats) {
    const std::string dir = folder(state_dir, code);
    if (std::string why = files::make_state_dir(dir); !why.empty()) return why;
    std::string text;
    for (const net::SeatClaim& c : seats) {
        text += static_cast<char>('0' + c.seat);
        text += ' ';
        text += c.token.hex();
        text += '\n';
    }
    return files::replace_file(dir + "/seats",
                               std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace rooms
