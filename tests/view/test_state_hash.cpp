// The state hash and the snapshot's hash of a known game, pinned: copies of different builds
// in one room must agree on them, so their encodings change only on purpose. Every part of
// the state hash's encoding counts.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "brakvik.h"
#include "machine_fixture.h"
#include "players/computers.h"
#include "players/paced_source.h"
#include "view/snapshot.h"
#include "view/state_hash.h"

namespace {

class StateHash : public MachineTest {
  protected:
    // Ann, a computer (F2; F4 is passed over without the levels) and Bob with the smallest
    // limits, then F1 ten times while the computer plays its own turns, with this seed; the
    // game waits at a menu when the keys run out.
    StateHash() {
        dos::set_current_dir(BRAKVIK_BUILD_DIR);
        m.set_fixed_seed(4);
        std::string keys = "<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter><F2><F4>Bob<Enter><Enter>";
        for (int i = 0; i < 10; ++i)
            keys += "<F1>";
        type(keys);
        players::PacedSource paced(computers);
        m.set_key_source(&paced);
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        m.set_key_source(nullptr);
        computers.write_notes(notes.data(), deals.data());
    }
    ~StateHash() override {
        frigjoer_blokker();
        nullstill_spill();
        dos::set_current_dir(".");
    }

    uint64_t hash() const { return view::state_hash(m, throws, notes, deals); }

    players::Computers computers;
    int status = -1;
    uint32_t throws = 17;
    std::array<uint8_t, players::Computers::notes_size> notes{};
    std::array<uint8_t, players::Computers::deal_notes_size> deals{};
};

TEST_F(StateHash, OfAKnownGameIsPinned) {
    ASSERT_EQ(status, 3);
    EXPECT_EQ(view::state_hash_version, 3);
    EXPECT_EQ(hash(), 0xdfba6196d6b25cc2ull);
    EXPECT_EQ(view::snapshot_hash(view::take_snapshot()), 0x51538c434de3038full);
}

TEST_F(StateHash, ChangesWithEveryPartItCovers) {
    ASSERT_EQ(status, 3);
    const uint64_t before = hash();
    const struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a record", [] { Spillere[0].Cash += 1; }},
        {"the results' history", [] { Resultater[5][319] += 1; }},
        {"a turn number", [] { UnderValg += 1; }},
        {"a player's kind", [] { SpillerSlag[5] = Spillerslag::lett; }},
        {"the generator", [this] { m.rng.seed(m.rng.state() + 1); }},
        {"the keys read", [this] { m.set_keys_read(m.keys_read() + 1); }},
        {"the throws", [this] { ++throws; }},
        {"the computers' notes", [this] { notes.back() ^= 1; }},
        {"their memory of deals", [this] { deals.back() ^= 1; }},
    };
    const view::Snapshot game = view::take_snapshot();
    const uint32_t rng = m.rng.state();
    const uint64_t keys = m.keys_read();
    const auto kept_notes = notes;
    const auto kept_deals = deals;
    for (const Case& c : cases) {
        c.change();
        EXPECT_NE(hash(), before) << c.what;
        view::restore_snapshot(game);
        m.rng.seed(rng);
        m.set_keys_read(keys);
        notes = kept_notes;
        deals = kept_deals;
        throws = 17;
        EXPECT_EQ(hash(), before) << c.what << ", put back";
    }
}

} // namespace
