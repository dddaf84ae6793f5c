// Encoding, checking and applying the unfinished game's file.
#include "keep/continue_file.h"

#include <algorithm>
#include <memory>

#include "files/bytes.h"
#include "files/checksums.h"
#include "grenser.h"

namespace keep {

namespace {

constexpr char signature[8] = {'B', 'R', 'A', 'K', 'V', 'I', 'K', 'P'};
// Where the history's count lies in the port's block.
constexpr std::size_t history_at = 57 + players::Computers::notes_size;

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
bool values_in_range(const LagretSpill& g) {
    // The limits as the entry screen takes them, so the upper one is above the lower one.
    if (g.OGrense < MinsteOGrense || g.NGrense > HoyesteNGrense) return false;

    int shares[10] = {};
    for (int p = 0; p < g.AntSpillere; ++p) {
        const spiller& s = g.Spillere[p];
        // The last throw, in jail, immune, refurnished.
        if (s.SistTerning > 12 || s.F > 1 || s.FI > 1 || s.EL > 1) return false;
        if (g.Konk[p] != 0) continue; // a player thrown out stands nowhere; his shares went back
        if (!in_range(s.NPos, 1, 40) || !in_range(s.GPos, 1, 40)) return false;
        for (int t = 0; t < 10; ++t)
            shares[t] += s.Aksjer[t];
    }

    for (const gate& q : g.GateInfo) {
        // The six rents, the building price, the pledge.
        for (int32_t v : {q.Leie, q.Leie1, q.Leie2, q.Leie3, q.Leie4, q.Leie5, q.Hutell, q.Pans})
            if (!in_range(v, 0, most_board_amount)) return false;
        if (!in_range(q.Spiller, -1, g.AntSpillere - 1)) return false;
        if (!in_range(q.Serie, 0, 10)) return false; // colour group
        if (q.Inn < 0) return false;                  // rents taken in
    }

    for (int t = 0; t < 10; ++t) {
        const aksjer& a = g.Aksjer[t];
        for (float v : {a.KPris, a.SPris, a.MPris, a.Hoy, a.Lav})
            if (!price_in_range(v)) return false;
        // Between throws every walk has steps left: one with none would carry the price on
        // for tens of thousands of throws, far past any bound.
        if (!in_range(a.Teller, 1, 29)) return false;
        const double walk_end = a.KPris + a.Teller * double{a.DP};
        if (!price_in_range(walk_end)) return false;
        // The bank's shares and those of the players still in make the 1000 of each type.
        if (a.Volum + shares[t] != 1000) return false;
        if (a.Nr != t) return false; // its row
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
    b.turn = rundetilstand();
    b.keys_read = m.keys_read();
    b.saved_at = now;
    return b;
}

std::vector<uint8_t> continue_file_bytes(const PortBlock& b) {
    std::vector<uint8_t> out = saved_game_bytes(12);
    out.reserve(continue_file_size + history_entry_size * b.history.size());
    files::ByteWriter w(out);
    w.bytes(signature, sizeof signature);
    w.u16(continue_file_version);
    w.u8(static_cast<uint8_t>(b.where));
    const Rundetilstand& t = b.turn;
    for (Spillerslag k : t.SpillerSlag)
        w.u8(static_cast<uint8_t>(k));
    w.u32(b.rng);
    for (int16_t v : {t.SpillereMed, t.StartSpiller, t.T1, t.T2, t.GateNr, t.Allerede, t.Valg,
                      t.UnderValg})
        w.i16(v);
    w.u64(b.keys_read);
    w.i64(b.saved_at);
    w.u32(b.throws);
    w.bytes(b.computers);
    const std::size_t entries = std::min(b.history.size(), History::capacity);
    w.u16(static_cast<uint16_t>(entries));
    for (std::size_t i = b.history.size() - entries; i < b.history.size(); ++i)
        put_history_entry(out, b.history[i]);
    w.bytes(b.deals);
    w.u32(files::crc32(out));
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
        files::ByteReader head(port);
        head.skip(sizeof signature);
        version = head.u16();
        // A version not known here is taken whole, for its checksum.
        std::size_t size = bytes.size();
        if (version == 1) size = saved_game_size + port_block_size_v1;
        if (version == 2 || version == continue_file_version) {
            const std::size_t least =
                saved_game_size + (version == 2 ? port_block_size_v2 : port_block_size);
            if (bytes.size() < least) return "too short";
            files::ByteReader count(port.subspan(history_at));
            size = least + history_entry_size * count.u16();
        }
        if (bytes.size() < size) return "too short";
        if (bytes.size() > size) return "too long";
        files::ByteReader crc(bytes.subspan(size - 4));
        if (crc.u32() != files::crc32(bytes.first(size - 4))) return "wrong checksum";
        if (version < 1 || version > continue_file_version)
            return "version " + std::to_string(version);
    }
    const auto blocks = bytes.first(saved_game_size);
    // Off the stack: the results' history alone is 7.5 KiB.
    const auto game = std::make_unique<LagretSpill>();
    if (!check_saved_game(blocks, *game, out.summary) || !can_go_on(out.summary) ||
        !values_in_range(*game))
        return "values out of range";
    out.blocks.assign(blocks.begin(), blocks.end());
    out.port.reset();
    if (plain) return {};

    // The sizes are checked above, so every field is there.
    files::ByteReader r(bytes.subspan(saved_game_size));
    r.skip(sizeof signature + 2);
    PortBlock b;
    const uint8_t where = r.u8();
    Rundetilstand& t = b.turn;
    uint8_t kinds[6] = {};
    r.bytes(kinds, sizeof kinds);
    b.rng = r.u32();
    for (int16_t* v : {&t.SpillereMed, &t.StartSpiller, &t.T1, &t.T2, &t.GateNr, &t.Allerede,
                       &t.Valg, &t.UnderValg})
        *v = r.i16();
    b.keys_read = r.u64();
    b.saved_at = r.i64();
    b.throws = r.u32();
    r.bytes(b.computers.data(), b.computers.size());
    const SavedGameSummary& s = out.summary;
    if (version >= 2) {
        const std::size_t entries = r.u16();
        if (entries > History::capacity) return "values out of range";
        for (std::size_t i = 0; i < entries; ++i) {
            const Hendelse h = get_history_entry(r.take(history_entry_size));
            if (!history_entry_in_range(h, s.players)) return "values out of range";
            b.history.push_back(h);
        }
        if (version >= 3) r.bytes(b.deals.data(), b.deals.size());
    }
    const bool ok =
        r.ok() && where <= 1 && std::all_of(std::begin(kinds), std::end(kinds), [](uint8_t k) {
            return k <= static_cast<uint8_t>(Spillerslag::sterk);
        }) && t.SpillereMed == players_in(s) && in_range(t.StartSpiller, 0, s.players - 1) &&
        in_range(t.T1, 0, 6) && in_range(t.T2, 0, 6) && in_range(t.GateNr, 0, 40) &&
        in_range(t.Allerede, 0, 1) && (where == 0 || t.GateNr == s.square[s.turn]);
    if (!ok) return "values out of range";
    for (int p = 0; p < 6; ++p)
        t.SpillerSlag[p] = static_cast<Spillerslag>(kinds[p]);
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
    sett_rundetilstand(b.turn);
    m.set_keys_read(b.keys_read);
    return b.where == Resume::menu ? Start::meny : Start::runde;
}

} // namespace keep
