// The computers' pace in whole headless games on the virtual clock: the reading pauses lengthen
// their turns, and a person's Space (live, or typed ahead in a script) hurries them without
// reaching the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "brakvik.h"
#include "keys/keyscript.h"
#include "machine_fixture.h"
#include "players/computers.h"
#include "players/hands.h"
#include "players/paced_source.h"
#include "players/reading_pace.h"
#include "tilvalg.h"
#include "view/dumps.h"
#include "view/whose_key.h"

namespace {

// The computers, and the virtual time between two reads a person is to type (a stretch: the
// computers' turns and the person's own throw), with the computers' keys in each.
class Clocked : public players::Hands {
  public:
    std::optional<pc::Key> key_for(pc::Machine& m, const view::Waiting& who, bool free) override {
        std::optional<pc::Key> k = computers_.key_for(m, who, free);
        if (k && free) {
            ++computer_keys_;
        } else if (players::Computers::computer_at_play(m, who) < 0) {
            const uint64_t now = m.frontend().now_ms();
            stretch_ms.push_back(now - last_ms_);
            computer_keys.push_back(computer_keys_);
            last_ms_ = now;
            computer_keys_ = 0;
        }
        return k;
    }
    bool holds_keyboard(const pc::Machine& m, const view::Waiting& who) const override {
        return computers_.holds_keyboard(m, who);
    }
    int playing_computer(const pc::Machine& m, const view::Waiting& who) const override {
        return computers_.playing_computer(m, who);
    }

    std::vector<uint64_t> stretch_ms;
    std::vector<int> computer_keys;

  private:
    players::Computers computers_;
    uint64_t last_ms_ = 0;
    int computer_keys_ = 0;
};

// Headless, and a person at it: at the first timed wait while a computer plays, `keys` are
// typed as a front end types them.
class Person : public QuietHeadless {
  public:
    void wait(pc::Machine& m, int timeout_ms) override {
        if (timeout_ms > 0 && !keys.empty() &&
            players::Computers::computer_at_play(m, view::whose_key(m)) >= 0) {
            for (pc::Key k : keys)
                m.type_key(k);
            keys.clear();
            hurried_at_once = paced && paced->hurried();
        }
        QuietHeadless::wait(m, timeout_ms);
    }
    void show_status(const std::string& utf8) override {
        if (notes.empty() || notes.back() != utf8) notes.push_back(utf8);
    }
    std::vector<pc::Key> keys;
    std::vector<std::string> notes; // the status lines shown, repeats left out
    bool hurried_at_once = false;
    const players::PacedSource* paced = nullptr;
};

struct Played {
    int status = -1;
    uint64_t keys_read = 0;
    std::string state;
    std::vector<uint64_t> stretch_ms;
    std::vector<int> computer_keys;
    bool hurried_at_once = false;
    std::vector<std::string> notes;
};

std::string script_text(const std::string& name) {
    std::ifstream file(std::string(BRAKVIK_SOURCE_DIR) + "/tests/scripts/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The script with the Space Ann types while the computers play taken out.
std::string without_space(std::string keys) {
    const std::string space = "<ahead><Space>";
    const std::size_t at = keys.find(space);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) keys.erase(at, space.size());
    return keys;
}

// The whole program with these keys, the reading pace at `read_ms`, a person's `live` keys.
Played play(const std::string& keys, uint32_t read_ms, std::vector<pc::Key> live = {}) {
    keys::KeyScript script;
    keys::KeyScriptError err;
    EXPECT_TRUE(keys::parse_key_script(keys, script, err)) << err.message;
    Person fe;
    fe.keys = std::move(live);
    pc::Machine m(fe);
    dos::bind(&m);
    dos::set_current_dir(BRAKVIK_BUILD_DIR);
    m.set_fixed_seed(script.seed.value_or(0));
    Tilvalg.Komfort = script.input_comfort;
    m.set_script(std::move(script.keys));
    Clocked source;
    players::PacedSource paced(source, players::Pace{0, read_ms, true});
    fe.paced = &paced;
    m.set_key_source(&paced);
    Played p;
    try {
        brakvik();
    } catch (const pc::ProgramExit& e) {
        p.status = e.status;
    }
    p.keys_read = m.keys_read();
    p.state = view::state_json(m);
    p.stretch_ms = source.stretch_ms;
    p.computer_keys = source.computer_keys;
    p.hurried_at_once = fe.hurried_at_once;
    p.notes = fe.notes;
    m.set_key_source(nullptr);
    frigjoer_blokker();
    nullstill_spill();
    Tilvalg = {};
    dos::bind(nullptr);
    dos::set_current_dir(".");
    return p;
}

pc::Key live_key(uint8_t ascii) {
    pc::Key k{ascii, 0};
    k.live = true;
    return k;
}

constexpr uint32_t read_ms = 600;

// The same game, read the same: only the clock may differ.
void expect_same_game(const Played& a, const Played& b, const char* what) {
    EXPECT_EQ(a.status, b.status) << what;
    EXPECT_EQ(a.keys_read, b.keys_read) << what;
    EXPECT_EQ(a.state, b.state) << what;
    EXPECT_EQ(a.computer_keys, b.computer_keys) << what;
}

// The stretches where `hurried` took less time than `paced`; every other one took the same.
std::vector<std::size_t> cut_short(const Played& paced, const Played& hurried) {
    std::vector<std::size_t> cut;
    EXPECT_EQ(paced.stretch_ms.size(), hurried.stretch_ms.size());
    for (std::size_t i = 0; i < paced.stretch_ms.size() && i < hurried.stretch_ms.size(); ++i) {
        EXPECT_LE(hurried.stretch_ms[i], paced.stretch_ms[i]) << "stretch " << i;
        if (hurried.stretch_ms[i] < paced.stretch_ms[i]) cut.push_back(i);
    }
    return cut;
}

TEST(ComputersPacing, ReadingPausesLengthenTheComputersTurnsOnly) {
    const std::string keys = without_space(script_text("computers-hurry.keys"));
    const Played plain = play(keys, 0);
    const Played paced = play(keys, read_ms);
    EXPECT_EQ(plain.status, 3) << "the keys run out at Ann's menu";
    expect_same_game(plain, paced, "paced");
    ASSERT_EQ(plain.stretch_ms.size(), paced.stretch_ms.size());
    int turns = 0;
    for (std::size_t i = 0; i < plain.stretch_ms.size(); ++i) {
        const int computer_keys = plain.computer_keys[i];
        if (computer_keys == 0) {
            EXPECT_EQ(paced.stretch_ms[i], plain.stretch_ms[i]) << "stretch " << i;
            continue;
        }
        ++turns;
        // At least the first key of a turn leaves a screen worth reading; each of the two
        // computers' turns reads for no longer than its allowance.
        const uint64_t added = paced.stretch_ms[i] - plain.stretch_ms[i];
        EXPECT_GE(added, read_ms) << "stretch " << i;
        EXPECT_LE(added, uint64_t{2} * players::reading_allowance_ms(read_ms)) << "stretch " << i;
    }
    EXPECT_GE(turns, 3);
}

TEST(ComputersPacing, SpaceHurriesTheComputersAndNeverReachesTheGame) {
    const std::string with_space = script_text("computers-hurry.keys");
    const Played paced = play(without_space(with_space), read_ms);

    struct Case {
        const char* what;
        std::string keys;
        std::vector<pc::Key> live;
        bool hurried_at_once;
    };
    const Case cases[] = {
        {"a script's Space typed ahead", with_space, {}, false},
        // A key other than Space is dropped as before; the Space ends the pause under way.
        {"a person's Space", without_space(with_space), {live_key('x'), live_key(' ')}, true},
    };
    for (const Case& c : cases) {
        const Played hurried = play(c.keys, read_ms, c.live);
        expect_same_game(paced, hurried, c.what);
        EXPECT_EQ(hurried.hurried_at_once, c.hurried_at_once) << c.what;
        // One stretch of computers' turns is cut short: the pauses and the computers' own
        // delays are gone, and the reads after it are paced again.
        const std::vector<std::size_t> cut = cut_short(paced, hurried);
        ASSERT_EQ(cut.size(), 1u) << c.what;
        EXPECT_GT(paced.computer_keys[cut[0]], 0) << c.what;
        // The status line tells of the hurry until a person's read, then of the Space again.
        const std::vector<std::string> notes = {"Hurrying the computer players", "",
                                                "A computer is playing: Space hurries it"};
        EXPECT_NE(std::search(hurried.notes.begin(), hurried.notes.end(), notes.begin(),
                              notes.end()),
                  hurried.notes.end())
            << c.what << ::testing::PrintToString(hurried.notes);
    }
}

TEST(ComputersPacing, WithoutTheComfortsSpaceIsNoHurry) {
    // A script of keys as they always meant: the Space waits for Ann's read.
    std::string keys = script_text("computers-hurry.keys");
    keys.replace(keys.find(" comfort"), 8, "");
    const Played played = play(keys, read_ms);
    const Played paced = play(without_space(keys), read_ms);
    EXPECT_EQ(played.keys_read, paced.keys_read + 1);
}

} // namespace
