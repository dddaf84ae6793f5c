// The arena's hands: the opening typed from a list (help pages, limits, names, F2 for the
// computers), then each throw's keys by the kind of the player whose turn it is; the
// computers type their own through the same seam as in the program.
#include "arena.h"

#include <deque>
#include <optional>

#include "brakvik.h"
#include "headless/headless_frontend.h"
#include "invariants.h"
#include "monkey_game.h"
#include "monkey_keys.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "players/computers.h"
#include "players/screen_text.h"
#include "players/strategy.h"

namespace monkey {

namespace {

pc::Key fkey(int n) {
    return pc::Key{0, static_cast<uint8_t>(pc::scan::f1 + n - 1)};
}
pc::Key ascii(char c) {
    return pc::Key{static_cast<uint8_t>(c), 0};
}

// The greedy player at his menu: the square he stands on if he can pay for it, else a
// house on it, else the end of his throw. (At a message the function key serves as any
// key, and the menu asks again.)
pc::Key greedy_key(int p) {
    const spiller& S = Spillere[p];
    const gate& G = GateInfo[S.NPos];
    const int type = NrType[S.NPos];
    if ((type == 1 || type == 4 || type == 6) && G.Spiller == -1 && S.Cash >= 2 * G.Pans)
        return fkey(2);
    if (players::may_build(p, S.NPos) && G.Hotell == 0 && S.Cash >= G.Hutell) return fkey(3);
    return fkey(1);
}

class ArenaHands : public pc::KeySource {
  public:
    ArenaHands(const std::vector<Kind>& seats, uint64_t seed) : seats_(seats), monkey_(seed) {
        monkey_.set_ahead_per_mille(0);
        for (char c : std::string("  1000000\r-500000\r"))
            opening_.push_back(ascii(c));
        for (std::size_t i = 0; i < seats.size(); ++i) {
            if (seats[i] == Kind::computer) {
                opening_.push_back(fkey(2));
                continue;
            }
            // A name of letters only: the kind's initial and the seat.
            for (char c : std::string{kind_name(seats[i])[0], static_cast<char>('a' + i), 'x'})
                opening_.push_back(ascii(c));
            opening_.push_back(ascii('\r'));
        }
        if (seats.size() < 6) opening_.push_back(ascii('\r'));
    }

    std::optional<pc::Key> key_for(pc::Machine& m, bool free) override {
        if (std::optional<pc::Key> k = computers_.key_for(m, free)) return k;
        if (!free || computers_.holds_keyboard(m)) return std::nullopt;
        if (!opening_.empty()) {
            const pc::Key k = opening_.front();
            opening_.pop_front();
            return k;
        }
        const int p = SpillerNr;
        const Kind kind = p >= 0 && p < static_cast<int>(seats_.size()) ? seats_[p] : Kind::f1;
        // Announcements (thrown out, the winner, the graph) take any key.
        if (kind == Kind::monkey) return monkey_.next(screen_seen(m));
        if (!players::play_screen(m)) return fkey(1);
        if (kind == Kind::greedy) return greedy_key(p);
        return fkey(1);
    }
    bool holds_keyboard(const pc::Machine& m) const override {
        return computers_.holds_keyboard(m);
    }

  private:
    std::vector<Kind> seats_;
    players::Computers computers_;
    KeyMonkey monkey_;
    std::deque<pc::Key> opening_;
};

// Nothing but the hands type: a wait for a person's key is a game that cannot go on.
class ArenaFrontend : public frontends::HeadlessFrontend {
  public:
    ArenaFrontend() : HeadlessFrontend(false) {}
};

struct Stop {};
struct Fault {};

ArenaGame* running = nullptr;
uint64_t throw_limit = 0;
bool opened = false;

void after_throw() {
    if (opened)
        ++running->throws;
    else
        opened = true;
    running->faults = check_invariants();
    if (!running->faults.empty()) throw Fault{};
    if (running->throws >= throw_limit) throw Stop{};
}

} // namespace

bool kind_from_name(const std::string& name, Kind& out) {
    for (Kind k : {Kind::computer, Kind::f1, Kind::greedy, Kind::monkey})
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
    }
    return "?";
}

ArenaGame play_arena_game(const std::vector<Kind>& seats, uint64_t seed,
                          const std::string& data_dir, uint64_t max_throws) {
    ArenaGame g;
    ArenaHands hands(seats, seed);
    ArenaFrontend fe;
    reset_game_globals();
    running = &g;
    throw_limit = max_throws;
    opened = false;
    runde_kroker = {after_throw};
    {
        pc::Machine m(fe);
        m.set_key_source(&hands);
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
    runde_kroker.clear();
    running = nullptr;
    frigjoer_blokker();
    return g;
}

} // namespace monkey
