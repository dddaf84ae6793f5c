// The hard computer's look-ahead: a snapshot of the game taken and put back, the throws a
// second of a future played out (the real game on a machine of its own), and a whole decision
// at the default budget. Measured at a menu wait half-way through a game of a hard against a
// normal computer, from inside that game.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "arena.h"
#include "brakvik.h"
#include "players/lookahead.h"
#include "players/price_watch.h"
#include "players/strategy.h"
#include "view/snapshot.h"

namespace {

const std::string data_dir = BRAKVIK_BUILD_DIR;

// Runs `measure` once, at a menu wait of a hard computer after its first 15 (and one where
// it has at least `choices` candidates).
void at_a_hard_menu(const std::function<void()>& measure, std::size_t choices = 1) {
    int menus = 0;
    bool done = false;
    meny_kroker = {[&] {
        if (done || SpillerSlag[SpillerNr] != Spillerslag::sterk || ++menus < 15) return;
        if (players::hard_candidates(SpillerNr, players::PriceWatch{}).size() < choices) return;
        done = true;
        measure();
    }};
    monkey::play_arena_game({monkey::Kind::hard, monkey::Kind::normal}, 5, data_dir, 2000);
    meny_kroker.clear();
}

void BM_snapshot_take(benchmark::State& state) {
    at_a_hard_menu([&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(view::take_snapshot());
    });
}

void BM_snapshot_restore(benchmark::State& state) {
    at_a_hard_menu([&] {
        const view::Snapshot s = view::take_snapshot();
        for (auto _ : state)
            view::restore_snapshot(s);
    });
}

// One future of 100 throws (or to the game's end) a round.
void BM_playout_throws(benchmark::State& state) {
    const players::LookaheadBudget was = players::lookahead_budget();
    players::set_lookahead_budget({1, 100});
    uint64_t throws = 0;
    at_a_hard_menu([&] {
        const players::PriceWatch prices;
        const std::vector<players::Plan> end_throw = {players::Plan{}};
        const uint64_t before = players::playout_throws();
        for (auto _ : state)
            benchmark::DoNotOptimize(players::score_candidates(SpillerNr, end_throw, prices));
        throws = players::playout_throws() - before;
    });
    players::set_lookahead_budget(was);
    state.counters["throws"] =
        benchmark::Counter(static_cast<double>(throws), benchmark::Counter::kIsRate);
}

// A whole decision: every candidate of the hard computer at that menu, the default budget.
void BM_hard_decision(benchmark::State& state) {
    std::size_t candidates = 0;
    at_a_hard_menu([&] {
        const players::PriceWatch prices;
        const std::vector<players::Plan> c = players::hard_candidates(SpillerNr, prices);
        candidates = c.size();
        for (auto _ : state)
            benchmark::DoNotOptimize(players::score_candidates(SpillerNr, c, prices));
    }, 3);
    state.counters["candidates"] = static_cast<double>(candidates);
}

BENCHMARK(BM_snapshot_take)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_snapshot_restore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_playout_throws)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_hard_decision)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
