// Computers alone at the table: the opening typed from a list (help pages, limits, F2 for
// every seat), then every key theirs; F1 where the game waits for anyone (the winner's
// screen, the graph after it).
#include "computers_game.h"

#include <deque>
#include <optional>

#include "brakvik.h"
#include "frontends/headless/headless_frontend.h"
#include "keys/key_table.h"
#include "lagring.h"
#include "monkey_game.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "players/computers.h"
#include "players/hands.h"
#include "players/paced_source.h"
#include "view/dumps.h"

namespace monkey {

namespace {

pc::Key ascii(char c) {
    return pc::Key{static_cast<uint8_t>(c), 0};
}
constexpr pc::Key f1 = keys::function_key(1);
constexpr pc::Key f2 = keys::function_key(2);

// FNV-1a over what a player sees: mode, cursor and the shown rows' cells.
uint64_t fingerprint(const pc::Vga& vga) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    add(static_cast<uint8_t>(vga.screen()));
    add(static_cast<uint8_t>(vga.cursor_col()));
    add(static_cast<uint8_t>(vga.cursor_row()));
    // In a graphics mode only the mode and cursor count, so two different pictures can give the
    // same value.
    if (vga.is_text()) {
        const uint8_t* cells = vga.text_memory();
        for (int i = 0; i < vga.text_rows() * pc::Vga::text_cols * 2; ++i)
            add(cells[i]);
    }
    return h;
}

class Seats : public players::Hands {
  public:
    // The game is held by reference and written to at every computer's key, so it must outlive the
    // hands.
    Seats(int players, ComputersGame& game, bool fingerprints)
        : game_(game), fingerprints_(fingerprints) {
        for (char c : std::string("  1000000\r-500000\r"))
            opening_.push_back(ascii(c));
        for (int i = 0; i < players; ++i)
            opening_.push_back(f2);
        // Fewer than six seats need Enter to end the entry; six fill it. Two players make 18 typed
        // characters, two F2 and Enter, 21 keys in all.
        if (players < 6) opening_.push_back(keys::enter_key);
    }

    std::optional<pc::Key> key_for(pc::Machine& m, const view::Waiting& who, bool free) override {
        // The computers are asked first at every wait. Only their keys are counted, and with
        // fingerprints on each has one screen at the same index, taken before the key is handed
        // over; the opening's keys and F1 leave no trace.
        if (std::optional<pc::Key> k = computers_.key_for(m, who, free)) {
            ++game_.keys;
            if (fingerprints_) game_.screens.push_back(fingerprint(m.vga));
            return k;
        }
        // Returning nothing here leaves the front of the opening in place for a later ask.
        if (!free || computers_.holds_keyboard(m, who)) return std::nullopt;
        if (opening_.empty()) return f1;
        const pc::Key k = opening_.front();
        opening_.pop_front();
        return k;
    }
    bool holds_keyboard(const pc::Machine& m, const view::Waiting& who) const override {
        return computers_.holds_keyboard(m, who);
    }

  private:
    ComputersGame& game_;
    bool fingerprints_;
    players::Computers computers_;
    std::deque<pc::Key> opening_;
};

struct Stop {};

// The hook takes no arguments, so it reaches its game through these; only one game can run at a
// time.
ComputersGame* running = nullptr;
uint64_t throw_limit = 0;
bool opened = false;

// The first pass marks the end of the opening and isn't counted: with a limit of 3 the fourth call
// stops the game, with 0 the first.
void after_throw() {
    if (opened)
        ++running->throws;
    else
        opened = true;
    if (running->throws >= throw_limit) throw Stop{};
}

} // namespace

ComputersGame play_computers_game(const ComputersGameSetup& setup, const std::string& data_dir) {
    ComputersGame g;
    Seats seats(setup.players, g, setup.fingerprints);
    frontends::HeadlessFrontend fe(false);
    reset_game_globals();
    running = &g;
    throw_limit = setup.max_throws;
    opened = false;
    runde_kroker = {after_throw};
    {
        pc::Machine m(fe);
        players::PacedSource keys(seats);
        m.set_key_source(&keys);
        m.set_drawless(setup.drawless);
        dos::bind(&m);
        dos::set_current_dir(data_dir);
        // Only the low 32 bits of the seed reach the generator.
        m.set_fixed_seed(static_cast<uint32_t>(setup.seed));
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            g.status = e.status;
        } catch (const Stop&) {
            g.status = 3;
        }
        // This has to come while m is alive and bound and before the blocks are released below.
        if (setup.keep_state) {
            g.saved_game = saved_game_bytes(12);
            const std::string state = view::state_json(m);
            // The cut drops the screen and what follows it, so the text has no closing brace; if
            // the marker isn't found, all of it is kept.
            g.game_json = state.substr(0, state.find("\n \"screen\":"));
        }
        dos::bind(nullptr);
    }
    // The hook goes before the pointer it writes through.
    runde_kroker.clear();
    running = nullptr;
    frigjoer_blokker();
    return g;
}

} // namespace monkey
