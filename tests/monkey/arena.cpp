// The arena's hands: the opening typed from a list (help pages, limits, names, F2, F3 or F4
// for the computers), then each throw's keys by the kind of the player whose turn it is; the
// computers type their own through the same seam as in the program.
#include "arena.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <deque>
#include <optional>
#include <utility>

#include "brakvik.h"
#include "frontends/headless/headless_frontend.h"
#include "invariants.h"
#include "keys/key_table.h"
#include "monkey_game.h"
#include "monkey_keys.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "players/computers.h"
#include "players/hands.h"
#include "players/paced_source.h"
#include "players/strategy.h"
#include "tilvalg.h"
#include "view/screen_text.h"
#include "view/snapshot.h"

namespace monkey {

namespace {

pc::Key ascii(char c) {
    return pc::Key{static_cast<uint8_t>(c), 0};
}

bool is_level(Kind k) {
    return k == Kind::easy || k == Kind::normal || k == Kind::hard;
}

// What the entry makes of each kind: a person's name, or a computer of this sort.
Spillerslag entered_as(Kind k) {
    switch (k) {
    case Kind::computer:
    case Kind::classic:
        return Spillerslag::maskin;
    case Kind::easy:
        return Spillerslag::lett;
    case Kind::normal:
        return Spillerslag::middels;
    case Kind::hard:
        return Spillerslag::sterk;
    case Kind::f1:
    case Kind::greedy:
    case Kind::monkey:
        break;
    }
    return Spillerslag::person;
}

// Whether the entry offers the levels in a game of these seats.
bool levels_for(const std::vector<Kind>& seats) {
    for (Kind k : seats)
        if (is_level(k) || k == Kind::classic) return true;
    return false;
}

// The greedy player at his menu: the square he stands on if he can pay for it, else a
// house on it, else the end of his throw. (At a message the function key serves as any
// key, and the menu asks again.)
pc::Key greedy_key(int p) {
    const spiller& S = Spillere[p];
    const gate& G = GateInfo[S.NPos];
    const int type = NrType[S.NPos];
    if ((type == 1 || type == 4 || type == 6) && G.Spiller == -1 && S.Cash >= 2 * G.Pans)
        return keys::function_key(2);
    if (players::may_build(p, S.NPos) && G.Hotell == 0 && S.Cash >= G.Hutell)
        return keys::function_key(3);
    return keys::function_key(1);
}

class ArenaHands : public players::Hands {
  public:
    ArenaHands(const std::vector<Kind>& seats, uint64_t seed)
        : seats_(seats), think_s_(seats.size(), 0.0), monkey_(seed) {
        monkey_.set_ahead_per_mille(0);
        const bool levels = levels_for(seats);
        for (char c : std::string("  1000000\r-500000\r"))
            opening_.push_back({ascii(c), std::nullopt});
        // Each name line's first key says whether the entry offers the levels as it is read:
        // off for the older computer's F2 in a game with the levels, the game's own otherwise.
        for (std::size_t i = 0; i < seats.size(); ++i) {
            switch (seats[i]) {
            case Kind::computer:
            case Kind::normal:
                opening_.push_back({keys::function_key(2), levels});
                continue;
            case Kind::classic:
                opening_.push_back({keys::function_key(2), false});
                continue;
            case Kind::easy:
                opening_.push_back({keys::function_key(3), levels});
                continue;
            case Kind::hard:
                opening_.push_back({keys::function_key(4), levels});
                continue;
            case Kind::f1:
            case Kind::greedy:
            case Kind::monkey:
                break;
            }
            // A name of letters only: the kind's initial and the seat.
            const std::string name{kind_name(seats[i])[0], static_cast<char>('a' + i), 'x'};
            for (std::size_t c = 0; c < name.size(); ++c)
                opening_.push_back(
                    {ascii(name[c]), c == 0 ? std::optional<bool>(levels) : std::nullopt});
            opening_.push_back({keys::enter_key, std::nullopt});
        }
        if (seats.size() < 6) opening_.push_back({keys::enter_key, levels});
    }

    std::optional<pc::Key> key_for(pc::Machine& m, const view::Waiting& who, bool free) override {
        using Clock = std::chrono::steady_clock;
        const int thinker = players::Computers::computer_at_play(m, who);
        const bool hard = thinker >= 0 && SpillerSlag[thinker] == Spillerslag::sterk;
        const Seen before = hard ? seen(m) : Seen{};
        const auto start = Clock::now();
        std::optional<pc::Key> k = computers_.key_for(m, who, free);
        // A hard computer plays futures out on a machine of its own: the game, this machine
        // and the game's hooks are as they were.
        if (hard && !(seen(m) == before) && untouched_fault.empty())
            untouched_fault = "a hard computer's look-ahead left the game changed";
        if (k && thinker >= 0 && thinker < static_cast<int>(think_s_.size()))
            think_s_[static_cast<std::size_t>(thinker)] +=
                std::chrono::duration<double>(Clock::now() - start).count();
        if (k) return k;
        if (!free || computers_.holds_keyboard(m, who)) return std::nullopt;
        if (!opening_.empty()) {
            const auto [key, levels] = opening_.front();
            opening_.pop_front();
            if (levels) Tilvalg.Nivaaer = *levels;
            return key;
        }
        const int p = SpillerNr;
        const Kind kind = p >= 0 && p < static_cast<int>(seats_.size()) ? seats_[p] : Kind::f1;
        // Announcements (thrown out, the winner, the graph) take any key.
        if (kind == Kind::monkey) return monkey_.next(screen_seen(m));
        if (!view::play_screen(m)) return keys::function_key(1);
        if (kind == Kind::greedy) return greedy_key(p);
        return keys::function_key(1);
    }
    bool holds_keyboard(const pc::Machine& m, const view::Waiting& who) const override {
        return computers_.holds_keyboard(m, who);
    }
    const std::vector<double>& think_s() const { return think_s_; }

  private:
    struct Seen {
        view::Snapshot game;
        uint32_t rng = 0;
        std::vector<uint8_t> text;
        int col = 0, row = 0;
        const pc::Machine* bound = nullptr;
        std::size_t hooks = 0;
        bool operator==(const Seen& o) const {
            return game.blocks == o.game.blocks && view::snapshot_hash(game) ==
                   view::snapshot_hash(o.game) && rng == o.rng && text == o.text &&
                   col == o.col && row == o.row && bound == o.bound && hooks == o.hooks;
        }
    };
    static Seen seen(const pc::Machine& m) {
        Seen s;
        s.game = view::take_snapshot();
        s.rng = m.rng.state();
        s.text.assign(m.vga.text_memory(), m.vga.text_memory() + pc::Vga::text_mem_size);
        s.col = m.vga.cursor_col();
        s.row = m.vga.cursor_row();
        s.bound = &dos::machine();
        s.hooks = runde_kroker.size() + meny_kroker.size() + hendelse_kroker.size();
        return s;
    }

  public:
    static inline std::string untouched_fault;

  private:
    std::vector<Kind> seats_;
    std::vector<double> think_s_;
    players::Computers computers_;
    KeyMonkey monkey_;
    // A key, and whether the entry offers the levels from its read on (nothing: unchanged).
    std::deque<std::pair<pc::Key, std::optional<bool>>> opening_;
};

// Nothing but the hands type: a wait for a person's key is a game that cannot go on.
class ArenaFrontend : public frontends::HeadlessFrontend {
  public:
    ArenaFrontend() : HeadlessFrontend(false) {}
};

struct Stop {};
struct Fault {};

ArenaGame* running = nullptr;
pc::Machine* arena_machine = nullptr;
const std::vector<Kind>* seated = nullptr;
uint64_t throw_limit = 0;
bool opened = false;

// The entry made every seat what its kind types for.
std::vector<std::string> check_entry() {
    std::vector<std::string> out;
    if (AntSpillere != static_cast<int>(seated->size()))
        out.push_back("the entry made " + std::to_string(AntSpillere) + " players, not " +
                      std::to_string(seated->size()));
    for (std::size_t i = 0; i < seated->size() && i < 6; ++i)
        if (SpillerSlag[i] != entered_as((*seated)[i]))
            out.push_back("seat " + std::to_string(i + 1) + " (" + kind_name((*seated)[i]) +
                          ") entered as kind " + std::to_string(static_cast<int>(SpillerSlag[i])));
    return out;
}

void after_throw() {
    // A turn cycle played on a machine of its own (a computer's look-ahead) is not the
    // arena's game.
    if (&dos::machine() != arena_machine) return;
    if (!ArenaHands::untouched_fault.empty()) {
        running->faults = {ArenaHands::untouched_fault};
        ArenaHands::untouched_fault.clear();
        throw Fault{};
    }
    if (opened) {
        ++running->throws;
    } else {
        opened = true;
        // A classic computer on the last of six lines left the levels off.
        Tilvalg.Nivaaer = levels_for(*seated);
        running->start = StartSpiller;
        running->faults = check_entry();
        if (!running->faults.empty()) throw Fault{};
    }
    running->faults = check_invariants();
    if (!running->faults.empty()) throw Fault{};
    if (running->throws >= throw_limit) throw Stop{};
}

} // namespace

bool kind_from_name(const std::string& name, Kind& out) {
    for (Kind k : {Kind::computer, Kind::f1, Kind::greedy, Kind::monkey, Kind::easy, Kind::normal,
                   Kind::hard, Kind::classic})
        if (name == kind_name(k)) {
            out = k;
            return true;
        }
    return false;
}

const char* kind_name(Kind k) {
    switch (k) {
    case Kind::computer:
        return "cpu";
    case Kind::f1:
        return "f1";
    case Kind::greedy:
        return "greedy";
    case Kind::monkey:
        return "monkey";
    case Kind::easy:
        return "easy";
    case Kind::normal:
        return "normal";
    case Kind::hard:
        return "hard";
    case Kind::classic:
        return "classic";
    }
    return "?";
}

const char* kind_names() {
    return "cpu, f1, greedy, monkey, easy, normal, hard, classic";
}

std::string seats_refused(const std::vector<Kind>& seats) {
    if (seats.size() < 2 || seats.size() > 6) return "2 to 6 players";
    bool cpu = false, level = false;
    for (Kind k : seats) {
        cpu = cpu || k == Kind::computer;
        level = level || is_level(k);
    }
    if (cpu && level)
        return "cpu (F2 with the levels off) and easy, normal or hard (the levels on) cannot "
               "share a game: F2 cannot mean both; seat the older computer beside the levels "
               "as classic";
    return "";
}

ArenaGame play_arena_game(const std::vector<Kind>& seats, uint64_t seed,
                          const std::string& data_dir, uint64_t max_throws) {
    ArenaGame g;
    if (const std::string why = seats_refused(seats); !why.empty()) {
        g.status = -1;
        g.faults.push_back(why);
        return g;
    }
    ArenaHands hands(seats, seed);
    ArenaFrontend fe;
    reset_game_globals();
    running = &g;
    seated = &seats;
    throw_limit = max_throws;
    opened = false;
    runde_kroker = {after_throw};
    {
        pc::Machine m(fe);
        arena_machine = &m;
        players::PacedSource keys(hands);
        m.set_key_source(&keys);
        Tilvalg.Nivaaer = levels_for(seats);
        dos::bind(&m);
        dos::set_current_dir(data_dir);
        m.set_fixed_seed(static_cast<uint32_t>(seed));
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            g.status = e.status == 0 ? 0 : -1;
            if (e.status != 0) g.faults.push_back("exit status " + std::to_string(e.status));
        } catch (const Stop&) {
            g.status = 3;
        } catch (const Fault&) {
            g.status = -1;
        }
        if (g.status == 0) {
            g.quit = Valg == 10 && UnderValg == 10;
            if (g.quit) {
                g.winner = 0;
                for (int p = 1; p < AntSpillere; ++p)
                    if (Spillere[p].Resultat > Spillere[g.winner].Resultat) g.winner = p;
            } else if (SpillereMed == 1) {
                for (int p = 0; p < AntSpillere; ++p)
                    if (Konk[p] == 0) g.winner = p;
            } else {
                g.winner = SpillerNr;
            }
        }
        dos::bind(nullptr);
    }
    g.think_s = hands.think_s();
    runde_kroker.clear();
    running = nullptr;
    arena_machine = nullptr;
    seated = nullptr;
    frigjoer_blokker();
    return g;
}

} // namespace monkey
