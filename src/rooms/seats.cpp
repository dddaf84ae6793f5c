// The room's files: small, read with a bound, every line checked; a file that fails a check
// counts as none (the client then asks for new seats by name, or takes the server's seed).
#include "rooms/seats.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/stat.h>

#include "files/checksums.h"
#include "files/folders.h"
#include "files/safe_file.h"

namespace rooms {

namespace {

// Six seats at 35 bytes a line (digit, space, 32 characters of token, newline) make 210 bytes,
// well inside this.
constexpr std::size_t max_seats_file = 1024;
constexpr std::size_t max_seed_file = 16;
// With "room-", the port, the code and the dashes, a folder's name stays well within the
// 255 bytes a file system allows.
constexpr std::size_t max_host_part = 200;

std::string replace(const std::string& path, const std::string& text) {
    return files::replace_file(path,
                               std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace

std::string host_part(const std::string& host) {
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : host) {
        // Unsigned, so that a byte above 127 gives an index from 8 to 15 into hex and not a
        // negative one. As an example, "[::1]" becomes "%5b__1%5d".
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-') out += ch;
        else if (c == ':') out += '_';
        else out += {'%', hex[c >> 4], hex[c & 15]};
    }
    // The hash is taken before the cut, so long names that differ only in their tails still get
    // different endings. 183 bytes kept, a '%' and 16 hex digits come to exactly 200.
    if (out.size() > max_host_part) {
        const uint64_t h =
            files::fnv1a_64(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
        out.resize(max_host_part - 17);
        out += '%';
        for (int shift = 60; shift >= 0; shift -= 4)
            out += hex[(h >> shift) & 15];
    }
    return out;
}

std::string room_folder(const std::string& state_dir, const std::string& host, uint16_t port,
                        const net::RoomCode& code) {
    return state_dir + "/room-" + host_part(host) + "-" + std::to_string(port) + "-" +
           std::string(code.text());
}

std::string code_only_folder(const std::string& state_dir, const net::RoomCode& code) {
    return state_dir + "/room-" + std::string(code.text());
}

KeptRoom read_kept_room(const std::string& folder) {
    KeptRoom kept;
    // The seed is read apart from the seats: a bad one leaves only kept.seed empty, and
    // RoomSession then has no seed to hold the first Welcome against.
    const files::ReadResult seed =
        files::read_file(folder + "/seed", max_seed_file, files::Accept::regular);
    if (seed.status == files::ReadStatus::ok) {
        const std::string text(seed.bytes.begin(), seed.bytes.end());
        // One to ten digits, then a newline as the only other character. So stoull cannot throw,
        // and a value such as 4294967296 is still caught by the range check below.
        if (text.size() >= 2 && text.size() <= 11 && text.back() == '\n' &&
            text.find_first_not_of("0123456789") == text.size() - 1) {
            const unsigned long long v = std::stoull(text);
            if (v <= UINT32_MAX) kept.seed = static_cast<uint32_t>(v);
        }
    }
    const files::ReadResult r =
        files::read_file(folder + "/seats", max_seats_file, files::Accept::regular);
    if (r.status != files::ReadStatus::ok) return kept;
    std::istringstream in(std::string(r.bytes.begin(), r.bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        // The length is tested first, so line[0] and line[1] exist even when the line is empty.
        const auto token = line.size() == 2 + 32 && line[0] >= '0' && line[0] <= '5' && line[1] == ' '
                               ? net::SeatToken::parse(std::string_view(line).substr(2))
                               : std::nullopt;
        // One bad line, or one more than max_seats, drops the seats already read too; the seed
        // stays.
        if (!token || kept.seats.size() == net::max_seats) {
            kept.seats.clear();
            return kept;
        }
        kept.seats.push_back({static_cast<uint8_t>(line[0] - '0'), *token});
    }
    return kept;
}

std::string keep_room(const std::string& folder, const std::vector<net::SeatClaim>& seats,
                      uint32_t seed) {
    if (std::string why = files::make_state_dir(folder); !why.empty()) return why;
    std::string text;
    for (const net::SeatClaim& c : seats) {
        // One digit holds the seat; read_kept_room takes only '0' to '5'.
        text += static_cast<char>('0' + c.seat);
        text += ' ';
        text += c.token.hex();
        text += '\n';
    }
    // The seats go last: if the seed cannot be written, the seats file is left as it was.
    if (std::string why = replace(folder + "/seed", std::to_string(seed) + "\n"); !why.empty())
        return why;
    return replace(folder + "/seats", text);
}

std::string move_code_only_folder(const std::string& from, const std::string& to) {
    struct stat st {};
    // lstat also counts a dangling link as there. run_room calls this before keep_room, which
    // makes the folder `to` and would leave nothing to move.
    if (::lstat(to.c_str(), &st) == 0) return to + " is there already";
    if (std::rename(from.c_str(), to.c_str()) != 0) return from + ": " + std::strerror(errno);
    return {};
}

} // namespace rooms
