// Throws per second of whole headless games: the monkey player typing random keys (what a
// soak costs), and a game of nothing but F1 (the game's own cost of a throw: board, dice,
// walk, price list and square, with no dialogs).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "brakvik.h"
#include "monkey_game.h"

namespace {

const std::string data_dir = BRAKVIK_BUILD_DIR;

void BM_monkey_games(benchmark::State& state) {
    uint64_t seed = 1, throws = 0, keys = 0;
    for (auto _ : state) {
        const monkey::GameResult r = monkey::play_game(seed++, data_dir, monkey::GameLimits{});
        throws += r.throws;
        keys += r.keys;
    }
    state.counters["throws"] =
        benchmark::Counter(static_cast<double>(throws), benchmark::Counter::kIsRate);
    state.counters["keys"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
}

uint64_t passes = 0;
void count_pass() {
    ++passes;
}

// Two players, limits far apart, F1 after every throw until interest throws one out.
void BM_f1_game(benchmark::State& state) {
    std::string script = "# brakvik keys seed=9\n<Space><Space>2000000000<Enter>-2000000000"
                         "<Enter>Ann<Enter>Bob<Enter><Enter>";
    for (int i = 0; i < 2000; ++i)
        script += "<F1>";
    passes = 0;
    runde_kroker = {count_pass};
    for (auto _ : state) {
        int status = 0;
        benchmark::DoNotOptimize(monkey::replay_state(script, data_dir, status));
    }
    runde_kroker.clear();
    state.counters["throws"] =
        benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_monkey_games)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_f1_game)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
