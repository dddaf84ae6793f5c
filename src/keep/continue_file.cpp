// Encoding, checking and applying the unfinished game's file.
#include "keep/continue_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace keep {

namespace {

constexpr char signature[8] = {'B', 'R', 'A', 'K', 'V', 'I', 'K', 'P'};
// Where the history's count lies in the port's block.
constexpr std::size_t history_at = 57 + players::Computers::notes_size;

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

// Where the fields checked below lie in the twelve blocks (as lagring.cpp writes them).
constexpr std::size_t player_at = 2, player_size = 84;
constexpr std::size_t square_at = 506, square_size = 51;
constexpr std::size_t stock_at = 2637, stock_size = 50;
constexpr std::size_t upper_limit_at = 3137, lower_limit_at = 3141;

float get_float(std::span<const uint8_t> in, std::size_t at) {
    const uint32_t u = get<uint32_t>(in, at);
    float v = 0;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Bounds of what a game reaches, with room to spare. The dearest rent on the board is
// 200,000 and no amount of the board's table changes in play. A stock's purchase price
// walks in straight lines between targets of 1.0 to 200.9 (ending a hair beside them), so
// its prices, and where its present walk ends, stay within these bounds.
constexpr int32_t most_board_amount = 1000000;
constexpr double lowest_price = 0.5, highest_price = 250.0;

bool price_in_range(double v) {
    return v >= lowest_price && v <= highest_price; // false for NaN too
}

// Whether the values the game and the computer players compute with lie where a game can
// bring them (what the game's own loader checks already is taken as given). Cash, loans,
// results and their history, and what a square has cost its owner, are not bounded: the
// game holds its sums at the 32-bit bounds and a real game gets there (a loan left to grow,
// a sum typed in the bank or an exchange), so every 32-bit amount is one a game can hold;
// the computers add such amounts in 64 bits.
bool values_in_range(std::span<const uint8_t> b, const SavedGameSummary& s) {
    // The limits as the entry screen takes them, so the upper one is above the lower one.
    if (get<int32_t>(b, upper_limit_at) < 1000000 || get<int32_t>(b, lower_limit_at) > -500000)
        return false;

    int shares[10] = {};
    for (int p = 0; p < s.players; ++p) {
        const std::size_t at = player_at + player_size * static_cast<std::size_t>(p);
        const uint8_t last_throw = b[at + 49], jail = b[at + 50], immune = b[at + 51],
                      refurnished = b[at + 55];
        if (last_throw > 12 || jail > 1 || immune > 1 || refurnished > 1) return false;
        if (s.out[p] != 0) continue; // a player thrown out stands nowhere; his shares went back
        if (!in_range(b[at + 47], 1, 40) || !in_range(b[at + 48], 1, 40)) return false;
        for (int t = 0; t < 10; ++t)
            shares[t] += get<int16_t>(b, at + 56 + 2 * static_cast<std::size_t>(t));
    }

    for (std::size_t g = 0; g <= 40; ++g) {
        const std::size_t at = square_at + square_size * g;
        for (std::size_t k = 0; k < 8; ++k) // the six rents, the building price, the pledge
            if (!in_range(get<int32_t>(b, at + 4 * k), 0, most_board_amount)) return false;
        if (!in_range(get<int16_t>(b, at + 35), -1, s.players - 1)) return false;
        if (!in_range(get<int16_t>(b, at + 37), 0, 10)) return false; // colour group
        if (get<int32_t>(b, at + 43) < 0) return false;               // rents taken in
    }

    for (std::size_t t = 0; t < 10; ++t) {
        const std::size_t at = stock_at + stock_size * t;
        for (std::size_t k = 0; k < 5; ++k) // purchase, sale, target, high, low
            if (!price_in_range(get_float(b, at + 4 * k))) return false;
        // Between throws every walk has steps left: one with none would carry the price on
        // for tens of thousands of throws, far past any bound.
        const int16_t steps = get<int16_t>(b, at + 20);
        if (!in_range(steps, 1, 29)) return false;
        const double walk_end = get_float(b, at) + steps * double{get_float(b, at + 22)};
        if (!price_in_range(walk_end)) return false;
        // The bank's shares and those of the players still in make the 1000 of each type.
        if (get<int16_t>(b, at + 46) + shares[t] != 1000) return false;
        if (get<int16_t>(b, at + 48) != static_cast<int16_t>(t)) return false; // its row
    }
    return true;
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
        b.kind[p] = static_cast<uint8_t>(SpillerSlag[p]);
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
    const std::size_t entries = std::min(b.history.size(), History::capacity);
    put<uint16_t>(out, static_cast<uint16_t>(entries));
    for (std::size_t i = b.history.size() - entries; i < b.history.size(); ++i)
        put_history_entry(out, b.history[i]);
    out.insert(out.end(), b.deals.begin(), b.deals.end());
    put<uint32_t>(out, crc(out));
    return out;
}

std::string read_continue_file(std::span<const uint8_t> bytes, bool port_required,
                               ContinueFile& out) {
    const bool plain = !port_required && bytes.size() == saved_game_size;
    uint16_t version = 0;
    if (!plain) {
        if (bytes.size() < saved_game_size + port_block_size_v1) return "too short";
        const auto port = bytes.subspan(saved_game_size);
        if (!std::equal(std::begin(signature), std::end(signature), port.begin()))
            return "not a kept game";
        version = get<uint16_t>(port, 8);
        // A version not known here is taken whole, for its checksum.
        std::size_t size = bytes.size();
        if (version == 1) size = saved_game_size + port_block_size_v1;
        if (version == 2 || version == continue_file_version) {
            const std::size_t least =
                saved_game_size + (version == 2 ? port_block_size_v2 : port_block_size);
            if (bytes.size() < least) return "too short";
            size = least + history_entry_size * get<uint16_t>(port, history_at);
        }
        if (bytes.size() < size) return "too short";
        if (bytes.size() > size) return "too long";
        if (get<uint32_t>(bytes, size - 4) != crc(bytes.first(size - 4))) return "wrong checksum";
        if (version < 1 || version > continue_file_version)
            return "version " + std::to_string(version);
    }
    const auto blocks = bytes.first(saved_game_size);
    if (!check_saved_game(blocks, out.summary) || !can_go_on(out.summary) ||
        !values_in_range(blocks, out.summary))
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
    if (version >= 2) {
        const std::size_t entries = get<uint16_t>(port, history_at);
        if (entries > History::capacity) return "values out of range";
        for (std::size_t i = 0; i < entries; ++i) {
            const Hendelse h = get_history_entry(
                port.subspan(history_at + 2 + history_entry_size * i, history_entry_size));
            if (!history_entry_in_range(h, s.players)) return "values out of range";
            b.history.push_back(h);
        }
        if (version >= 3)
            std::copy_n(port.begin() + history_at + 2 + history_entry_size * entries,
                        b.deals.size(), b.deals.begin());
    }
    const bool ok =
        where <= 1 && std::all_of(std::begin(b.kind), std::end(b.kind), [](uint8_t k) {
            return k <= static_cast<uint8_t>(Spillerslag::sterk);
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
        SpillerSlag[p] = static_cast<Spillerslag>(b.kind[p]);
    return b.where == Resume::menu ? Start::meny : Start::runde;
}

} // namespace keep
