// Driving one game: the monkey's hands as the machine's source of keys, the hook after every
// throw, the recording, and the game's globals set back to their start values between games
// in one process.
#include "monkey_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>

#include "brakvik.h"
#include "frontends/headless/headless_frontend.h"
#include "invariants.h"
#include "keep/game_keeper.h"
#include "keys/key_table.h"
#include "keys/keyscript.h"
#include "marked.h"
#include "monkey_keys.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "players/computers.h"
#include "players/hands.h"
#include "players/paced_source.h"
#include "view/dumps.h"
#include "view/screen_text.h"

namespace monkey {

// The exchange form: its title, and its last question at column 40 of row 18.
KeyMonkey::Screen screen_seen(const pc::Machine& m) {
    using view::shows;
    if (!view::play_screen(m)) return KeyMonkey::Screen::other;
    if (shows(m, 40, 18, "Is this correct (Y/N)")) return KeyMonkey::Screen::yes_no;
    if (shows(m, 45, 2, "EXCHANGE")) return KeyMonkey::Screen::exchange;
    return KeyMonkey::Screen::other;
}

namespace {

// The first key of a name line on the entry screen.
bool name_line_start(const pc::Machine& m) {
    return !view::play_screen(m) && view::shows(m, 10, 10, "Enter the names") &&
           m.vga.cursor_col() == 19 && m.vga.cursor_row() >= 10 && m.vga.cursor_row() <= 15;
}

// Thrown from the hook to stop a game whose invariants broke (or that is stuck).
struct Fault {};
// Thrown from a wait: the process dies there.
struct Killed {};

// The game now running, for the hook and for a crash handler.
struct Current {
    uint64_t seed = 0;
    const GameLimits* limits = nullptr;
    const class MonkeyFrontend* fe = nullptr;
    GameResult* result = nullptr;
    uint64_t keys_at_last_throw = 0;
    bool opened = false;
    char* script = nullptr; // the open_memstream buffer
    std::size_t script_len = 0;
} current;

// The monkey's hands on the machine's seam for keys: the computer players type their own
// keys, the monkey every key a person is waited for. Keys it presses during a pause or a
// poll come through the front end as typed ahead.
class MonkeyHands : public players::Hands {
  public:
    MonkeyHands(KeyMonkey& hands, const GameLimits& limits, uint64_t seed)
        : hands_(hands), limits_(limits), choice_(seed ^ 0x5EA7ull) {}

    std::optional<pc::Key> key_for(pc::Machine& m, const view::Waiting& who, bool free) override {
        std::optional<pc::Key> k = computers_.key_for(m, who, free);
        if (!k && free && !computers_.holds_keyboard(m, who)) {
            // Stopped at a person's key, the game's script replays it up to the same point.
            if (keys_ >= limits_.max_keys) throw pc::ProgramExit{3};
            if (name_line_start(m) && choice_.chance(limits_.computer_per_mille))
                k = keys::function_key(2);
            else
                k = hands_.next(screen_seen(m));
        }
        if (k) {
            ++keys_;
            stuck_check();
        }
        return k;
    }
    bool holds_keyboard(const pc::Machine& m, const view::Waiting& who) const override {
        return computers_.holds_keyboard(m, who);
    }
    void typed_ahead() { ++keys_; }
    // The computers of a new process: they know only what the kept game tells them.
    players::Computers& computers() { return computers_; }
    // A game that takes keys but never finishes a throw is a fault.
    void stuck_check() const;
    uint64_t keys() const { return keys_; }

  private:
    players::Computers computers_;
    KeyMonkey& hands_;
    const GameLimits& limits_;
    Dice choice_;
    uint64_t keys_ = 0;
};

class MonkeyFrontend : public pc::Frontend {
  public:
    MonkeyFrontend(KeyMonkey& hands, MonkeyHands& typing, const GameLimits& limits,
                   uint64_t seed)
        : hands_(hands), typing_(typing), limits_(limits), fate_(seed ^ 0x6b696c6cULL) {}

    void present(pc::Machine&) override {}
    void wait(pc::Machine& m, int timeout_ms) override {
        if (limits_.kill_per_million && fate_.below(1000000) < limits_.kill_per_million)
            throw Killed{};
        // The hands answer every read; nothing is left to wait for.
        if (timeout_ms < 0) throw pc::ProgramExit{3};
        // A key pressed during a pause or a poll is a key typed ahead.
        if (hands_.types_ahead()) {
            typing_.typed_ahead();
            m.type_key(hands_.next());
        }
        now_ms_ += static_cast<uint64_t>(timeout_ms);
    }
    uint64_t now_ms() override { return now_ms_; }
    void stdout_text(const char*, std::size_t) override {}

    uint64_t keys() const { return typing_.keys(); }

  private:
    KeyMonkey& hands_;
    MonkeyHands& typing_;
    const GameLimits& limits_;
    Dice fate_; // apart from the hands, so that kills leave the keys as they were
    uint64_t now_ms_ = 0;
};

} // namespace

// The game as a fresh process starts it: what the entry point allocates is allocated again
// by the next game, the statics are set back by the game's own reset.
void reset_game_globals() {
    nullstill_spill();
}

namespace {

void MonkeyHands::stuck_check() const {
    if (keys_ - current.keys_at_last_throw <= current.limits->stuck_keys) return;
    char buf[120];
    std::snprintf(buf, sizeof buf, "stuck: %llu keys typed without a throw",
                  static_cast<unsigned long long>(current.limits->stuck_keys));
    current.result->faults.emplace_back(buf);
    throw Fault{};
}

int thrown_out_count() {
    int n = 0;
    for (int p = 0; p < AntSpillere && p < 6; ++p)
        n += Konk[p] != 0;
    return n;
}

// A game of computers alone may go on for long: it is stopped between two throws.
struct ThrowLimit {};

void after_throw() {
    GameResult& r = *current.result;
    if (current.opened)
        ++r.throws;
    else
        current.opened = true;
    if (r.throws >= current.limits->max_throws) throw ThrowLimit{};
    r.faults = check_invariants();
    if (!r.faults.empty()) throw Fault{};
    current.keys_at_last_throw = current.fe->keys();
}

} // namespace

GameResult play_game(uint64_t seed, const std::string& data_dir, const GameLimits& limits) {
    GameResult r;
    KeyMonkey hands(seed);
    hands.set_ahead_per_mille(limits.ahead_per_mille);
    MonkeyHands typing(hands, limits, seed);
    MonkeyFrontend fe(hands, typing, limits, seed);

    current = Current{};
    current.seed = seed;
    current.limits = &limits;
    current.fe = &fe;
    current.result = &r;
    std::FILE* rec = open_memstream(&current.script, &current.script_len);
    const uint32_t game_seed = static_cast<uint32_t>(seed);
    std::fputs(keys::key_script_header(game_seed).c_str(), rec);
    std::fflush(rec);

    runde_kroker = {after_throw};
    const std::string kept = limits.state_dir + "/" + keep::GameKeeper::file_name;
    if (limits.kill_per_million) std::filesystem::remove(kept);
    // Each life is one process: a new machine, the globals as at start, new computers, and
    // after a kill the game going on from its file.
    bool resume = false;
    for (;;) {
        reset_game_globals();
        typing.computers() = players::Computers{};
        std::optional<keep::GameKeeper> keeper;
        if (limits.kill_per_million) {
            keep::KeeperOptions o;
            o.dir = limits.state_dir;
            o.begin = resume ? keep::Begin::resume : keep::Begin::fresh;
            o.computers = &typing.computers();
            keeper.emplace(std::move(o));
            std::string error;
            if (!keeper->prepare(error) || std::filesystem::exists(kept + ".bad")) {
                r.faults.push_back("the kept game does not load " + error);
                break;
            }
        }
        bool killed = false;
        {
            pc::Machine m(fe);
            players::PacedSource keys(typing);
            m.set_key_source(&keys);
            dos::bind(&m);
            dos::set_current_dir(data_dir);
            m.set_fixed_seed(game_seed);
            m.set_key_listener(keys::key_writer(rec));
            if (keeper) keeper->install(m);
            try {
                brakvik();
            } catch (const pc::ProgramExit& e) {
                r.status = e.status;
            } catch (const Killed&) {
                killed = true;
            } catch (const Fault&) {
                r.status = -1;
            } catch (const ThrowLimit&) {
                r.status = 3;
                r.throw_limit = true;
            } catch (const std::exception& e) {
                r.status = -1;
                r.faults.push_back(std::string("exception: ") + e.what());
            }
            if (keeper) keeper->uninstall();
            if (!killed) {
                if ((r.status == 0 || r.status == 3) && current.opened) {
                    r.faults = check_invariants(false);
                    r.thrown_out = thrown_out_count();
                    // Quitting leaves both menu choices at F10; a winner ends a pass before
                    // the menu.
                    r.winner = r.status == 0 && !(Valg == 10 && UnderValg == 10);
                } else if (r.status != -1 && r.status != 3) {
                    r.faults.push_back("exit status " + std::to_string(r.status));
                }
                if (limits.keep_state) r.state_json = view::state_json(m);
            }
            dos::bind(nullptr);
        }
        frigjoer_blokker();
        if (!killed || !r.faults.empty()) break;
        ++r.kills;
        // Killed before the first throw was kept: the game starts again.
        resume = std::filesystem::exists(kept);
    }
    runde_kroker.clear();
    r.keys = fe.keys();
    std::fclose(rec);
    r.script.assign(current.script, current.script_len);
    std::free(current.script);
    current.script = nullptr;
    current.script_len = 0;
    return r;
}

std::string replay_state(const std::string& script, const std::string& data_dir, int& status) {
    keys::KeyScript keys;
    keys::KeyScriptError err;
    if (!keys::parse_key_script(script, keys, err)) {
        status = 2;
        return "script does not parse at " + std::to_string(err.line) + ":" +
               std::to_string(err.column) + ": " + err.message;
    }
    reset_game_globals();
    frontends::HeadlessFrontend fe(false);
    players::Computers computers;
    std::string state;
    {
        pc::Machine m(fe);
        players::PacedSource paced(computers);
        m.set_key_source(&paced);
        dos::bind(&m);
        dos::set_current_dir(data_dir);
        m.set_fixed_seed(keys.seed.value_or(0));
        m.set_script(std::move(keys.keys));
        status = -1;
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        state = view::state_json(m);
        dos::bind(nullptr);
    }
    frigjoer_blokker();
    return state;
}

const char* current_script(std::size_t& len) {
    len = current.script_len;
    return current.script;
}

uint64_t current_seed() {
    return current.seed;
}

} // namespace monkey
