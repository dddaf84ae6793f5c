// Encoding, checking and applying the unfinished game's file, and its atomic replacement.
#include "app/continue_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace app {

namespace {

constexpr char signature[8] = {'B', 'R', 'A', 'K', 'V', 'I', 'K', 'P'};

template <typename T> void put(std::vector<uint8_t>& out, T v) {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

template <typename T> T get(std::span<const uint8_t> in, std::size_t at) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        u = static_cast<U>(u | static_cast<U>(static_cast<U>(in[at + i]) << (8 * i)));
    return static_cast<T>(u);
}

// CRC-32 as zlib and PNG compute it (reflected, polynomial EDB88320h). Written out here
// because the browser's build has no zlib to link.
constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}();

} // namespace

uint32_t crc32_of(std::span<const uint8_t> bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes)
        c = crc_table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

uint32_t crc(std::span<const uint8_t> bytes) {
    return crc32_of(bytes);
}

bool in_range(long v, long low, long high) {
    return v >= low && v <= high;
}

// Whether the twelve blocks hold a game the turn cycle can go on with: enough players still
// in, the one whose turn it is among them (a game kept at the top of a pass has not yet
// thrown anyone out).
bool can_go_on(const SavedGameSummary& s) {
    if (!in_range(s.players, 2, 6) || !in_range(s.turn, 0, s.players - 1)) return false;
    if (!in_range(s.new_turn, 0, 1)) return false;
    int in = 0;
    for (int p = 0; p < s.players; ++p) {
        if (!in_range(s.out[p], 0, 1)) return false;
        in += s.out[p] == 0;
    }
    return in >= 2 && s.out[s.turn] == 0;
}

int players_in(const SavedGameSummary& s) {
    int in = 0;
    for (int p = 0; p < s.players; ++p)
        in += s.out[p] == 0;
    return in;
}

} // namespace

PortBlock port_block_now(const pc::Machine& m, Resume where, int64_t now) {
    PortBlock b;
    b.where = where;
    b.rng = m.rng.state();
    b.players_in = SpillereMed;
    b.start_player = StartSpiller;
    b.die1 = T1;
    b.die2 = T2;
    b.square = GateNr;
    b.handled = Allerede;
    b.key = Valg;
    b.sub_key = UnderValg;
    b.keys_read = m.keys_read();
    b.saved_at = now;
    for (int p = 0; p < 6; ++p)
        b.kind[p] = SpillerSlag[p] == Spillerslag::maskin ? 1 : 0;
    return b;
}

std::vector<uint8_t> continue_file_bytes(const PortBlock& b) {
    std::vector<uint8_t> out = saved_game_bytes(12);
    out.reserve(continue_file_size);
    out.insert(out.end(), std::begin(signature), std::end(signature));
    put<uint16_t>(out, continue_file_version);
    put<uint8_t>(out, static_cast<uint8_t>(b.where));
    out.insert(out.end(), std::begin(b.kind), std::end(b.kind));
    put<uint32_t>(out, b.rng);
    for (int16_t v : {b.players_in, b.start_player, b.die1, b.die2, b.square, b.handled, b.key,
                      b.sub_key})
        put<int16_t>(out, v);
    put<uint64_t>(out, b.keys_read);
    put<int64_t>(out, b.saved_at);
    put<uint32_t>(out, b.throws);
    out.insert(out.end(), b.computers.begin(), b.computers.end());
    put<uint32_t>(out, crc(out));
    return out;
}

std::string read_continue_file(std::span<const uint8_t> bytes, bool port_required,
                               ContinueFile& out) {
    const bool plain = !port_required && bytes.size() == saved_game_size;
    if (!plain) {
        if (bytes.size() < continue_file_size) return "too short";
        if (bytes.size() > continue_file_size) return "too long";
        const auto port = bytes.subspan(saved_game_size);
        if (!std::equal(std::begin(signature), std::end(signature), port.begin()))
            return "not a kept game";
        if (get<uint32_t>(port, port_block_size - 4) != crc(bytes.first(continue_file_size - 4)))
            return "wrong checksum";
        if (const auto v = get<uint16_t>(port, 8); v != continue_file_version)
            return "version " + std::to_string(v);
    }
    const auto blocks = bytes.first(saved_game_size);
    if (!check_saved_game(blocks, out.summary) || !can_go_on(out.summary))
        return "values out of range";
    out.blocks.assign(blocks.begin(), blocks.end());
    out.port.reset();
    if (plain) return {};

    const auto port = bytes.subspan(saved_game_size);
    PortBlock b;
    const uint8_t where = port[10];
    std::copy_n(port.begin() + 11, 6, b.kind);
    b.rng = get<uint32_t>(port, 17);
    std::size_t at = 21;
    for (int16_t* v : {&b.players_in, &b.start_player, &b.die1, &b.die2, &b.square, &b.handled,
                       &b.key, &b.sub_key}) {
        *v = get<int16_t>(port, at);
        at += 2;
    }
    b.keys_read = get<uint64_t>(port, 37);
    b.saved_at = get<int64_t>(port, 45);
    b.throws = get<uint32_t>(port, 53);
    std::copy_n(port.begin() + 57, b.computers.size(), b.computers.begin());
    const SavedGameSummary& s = out.summary;
    const bool ok =
        where <= 1 && std::all_of(std::begin(b.kind), std::end(b.kind), [](uint8_t k) {
            return k <= 1;
        }) && b.players_in == players_in(s) && in_range(b.start_player, 0, s.players - 1) &&
        in_range(b.die1, 0, 6) && in_range(b.die2, 0, 6) && in_range(b.square, 0, 40) && in_range(b.handled, 0, 1) &&
        (where == 0 || b.square == s.square[s.turn]);
    if (!ok) return "values out of range";
    b.where = static_cast<Resume>(where);
    out.port = b;
    return {};
}

Start apply_continue_file(const ContinueFile& f, pc::Machine& m) {
    load_saved_game(f.blocks);
    if (!f.port) {
        // A saved game alone: the generator goes on as seeded at start.
        SpillereMed = static_cast<int16_t>(players_in(f.summary));
        GateNr = Spillere[SpillerNr].NPos;
        return Start::runde;
    }
    const PortBlock& b = *f.port;
    m.rng.seed(b.rng);
    SpillereMed = b.players_in;
    StartSpiller = b.start_player;
    T1 = b.die1;
    T2 = b.die2;
    GateNr = b.square;
    Allerede = b.handled;
    Valg = b.key;
    UnderValg = b.sub_key;
    m.set_keys_read(b.keys_read);
    for (int p = 0; p < 6; ++p)
        SpillerSlag[p] = b.kind[p] == 1 ? Spillerslag::maskin : Spillerslag::person;
    return b.where == Resume::menu ? Start::meny : Start::runde;
}

std::string replace_file(const std::string& dir, const std::string& name,
                         std::span<const uint8_t> bytes) {
    const std::string temp = dir + "/" + name + ".tmp";
    const std::string path = dir + "/" + name;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return temp + ": " + std::strerror(errno);
    std::size_t done = 0;
    std::string error;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = temp + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error.empty() && ::fsync(fd) != 0) error = temp + ": " + std::strerror(errno);
    if (::close(fd) != 0 && error.empty()) error = temp + ": " + std::strerror(errno);
    if (error.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
        error = path + ": " + std::strerror(errno);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself is on disk only once the folder is.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
        if (bytes.size() > (1u << 20)) break; // no kept game is this large; enough to refuse it
    }
    ::close(fd);
    return bytes;
}

} // namespace app
