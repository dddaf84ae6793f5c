// Throws per second of whole games between two computer players, on one core: on a machine
// that draws every screen (as a game people watch) and on one that draws nothing (as the
// play-outs of a computer player that tries futures), from the same seeds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "computers_game.h"

namespace {

const std::string data_dir = BRAKVIK_BUILD_DIR;

void BM_computers_game(benchmark::State& state) {
    monkey::ComputersGameSetup setup;
    setup.drawless = state.range(0) != 0;
    uint64_t throws = 0;
    for (auto _ : state) {
        const monkey::ComputersGame g = monkey::play_computers_game(setup, data_dir);
        throws += g.throws;
        setup.seed = setup.seed % 50 + 1; // the same fifty games, whichever machine
    }
    state.counters["throws"] =
        benchmark::Counter(static_cast<double>(throws), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_computers_game)
    ->ArgName("drawless")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

} // namespace
