// brakvik_arena: whole games between the computer players and other kinds of players, seed
// after seed, with the seats turned round one place every game; prints each kind's win rate
// with a 95% confidence interval, the throws a game takes and the throws per second, or all
// of it as one line of JSON for a script that merges several runs.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "arena.h"
#include "players/lookahead.h"

namespace {

// Wilson's score interval for k successes in n trials, 95%.
void wilson(uint64_t k, uint64_t n, double& lo, double& hi) {
    if (n == 0) {
        lo = 0;
        hi = 1;
        return;
    }
    const double z = 1.959964, p = static_cast<double>(k) / n, nn = static_cast<double>(n);
    const double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
    const double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / (1 + z * z / nn);
    lo = std::max(0.0, centre - half);
    hi = std::min(1.0, centre + half);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Plays games between kinds of players and prints how often each kind wins."};
    std::string players = "cpu,f1";
    std::string data_dir = BRAKVIK_BUILD_DIR;
    uint64_t games = 100;
    uint64_t first_seed = 1;
    uint64_t max_throws = 5000;
    std::vector<std::string> requirements;
    bool json = false;
    cli.add_option("--players", players,
                   std::string("the seats, 2 to 6 of ") + monkey::kind_names() +
                       ", comma-separated");
    cli.add_option("--games", games, "games to play");
    cli.add_option("--seed", first_seed, "the first game's seed; the next games take the next");
    cli.add_option("--max-throws", max_throws,
                   "throws a game may take; a game that has not ended by then fails the run");
    cli.add_option("--require", requirements,
                   "KIND:RATE: the run fails unless that kind wins at least this share");
    cli.add_option("--data", data_dir, "where the picture files are");
    cli.add_flag("--json", json, "print the figures as one line of JSON instead of a table");
    players::LookaheadBudget budget = players::lookahead_budget();
    cli.add_option("--playouts", budget.playouts,
                   "futures a hard computer plays out for each candidate")
        ->check(CLI::Range(1, 1000));
    cli.add_option("--playout-throws", budget.throws, "throws each of those futures is played")
        ->check(CLI::Range(1, 1000));
    CLI11_PARSE(cli, argc, argv);
    players::set_lookahead_budget(budget);

    std::vector<monkey::Kind> seats;
    std::stringstream list(players);
    for (std::string word; std::getline(list, word, ',');) {
        monkey::Kind k;
        if (!monkey::kind_from_name(word, k)) {
            std::fprintf(stderr, "brakvik_arena: '%s' is not one of %s\n", word.c_str(),
                         monkey::kind_names());
            return 2;
        }
        seats.push_back(k);
    }
    if (const std::string why = monkey::seats_refused(seats); !why.empty()) {
        std::fprintf(stderr, "brakvik_arena: %s\n", why.c_str());
        return 2;
    }

    // By kind: wins, the games it threw first in and won those, its computers' thinking.
    std::map<std::string, uint64_t> wins, seat_count, first, first_wins;
    std::map<std::string, double> think_s;
    for (monkey::Kind k : seats)
        ++seat_count[monkey::kind_name(k)];
    // Wins by the place in the order of play, the first to throw at 0.
    std::vector<uint64_t> place_wins(seats.size(), 0);
    std::vector<uint64_t> stopped_seeds, fault_seeds;
    uint64_t throws = 0, most_throws = 0, stopped = 0, quits = 0, faults = 0;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (uint64_t i = 0; i < games; ++i) {
        std::vector<monkey::Kind> turned = seats;
        std::rotate(turned.begin(), turned.begin() + static_cast<long>(i % seats.size()),
                    turned.end());
        const uint64_t seed = first_seed + i;
        const monkey::ArenaGame g = monkey::play_arena_game(turned, seed, data_dir, max_throws);
        throws += g.throws;
        most_throws = std::max(most_throws, g.throws);
        const std::size_t n = turned.size();
        for (std::size_t s = 0; s < g.think_s.size() && s < n; ++s)
            think_s[monkey::kind_name(turned[s])] += g.think_s[s];
        if (g.start >= 0) ++first[monkey::kind_name(turned[static_cast<std::size_t>(g.start)])];
        if (g.winner >= 0 && g.start >= 0) {
            const auto w = static_cast<std::size_t>(g.winner);
            ++place_wins[(w + n - static_cast<std::size_t>(g.start)) % n];
            if (g.winner == g.start) ++first_wins[monkey::kind_name(turned[w])];
        }
        if (g.status == 3) {
            ++stopped;
            if (stopped_seeds.size() < 20) stopped_seeds.push_back(seed);
            std::fprintf(stderr,
                         "brakvik_arena: game with seed %" PRIu64 " did not end in %" PRIu64
                         " throws\n",
                         seed, max_throws);
        }
        if (g.status == -1) {
            ++faults;
            if (fault_seeds.size() < 20) fault_seeds.push_back(seed);
            std::fprintf(stderr, "brakvik_arena: FAULT in the game with seed %" PRIu64 ":\n", seed);
            for (const std::string& f : g.faults)
                std::fprintf(stderr, "  %s\n", f.c_str());
        }
        quits += g.quit;
        if (g.winner >= 0) ++wins[monkey::kind_name(turned[static_cast<std::size_t>(g.winner)])];
    }
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();

    if (json) {
        auto seeds = [](const std::vector<uint64_t>& v) {
            std::string out = "[";
            for (std::size_t i = 0; i < v.size(); ++i)
                out += (i ? "," : "") + std::to_string(v[i]);
            return out + "]";
        };
        std::printf("{\"players\":\"%s\",\"games\":%" PRIu64 ",\"first_seed\":%" PRIu64
                    ",\"max_throws\":%" PRIu64 ",\"seconds\":%.3f,\"throws\":%" PRIu64
                    ",\"most_throws\":%" PRIu64 ",\"stopped\":%" PRIu64 ",\"quits\":%" PRIu64
                    ",\"faults\":%" PRIu64 ",\"stopped_seeds\":%s,\"fault_seeds\":%s,"
                    "\"place_wins\":%s,\"kinds\":{",
                    players.c_str(), games, first_seed, max_throws, secs, throws, most_throws,
                    stopped, quits, faults, seeds(stopped_seeds).c_str(),
                    seeds(fault_seeds).c_str(), seeds(place_wins).c_str());
        const char* comma = "";
        for (const auto& [kind, n] : seat_count) {
            std::printf("%s\"%s\":{\"seats\":%" PRIu64 ",\"wins\":%" PRIu64 ",\"first\":%" PRIu64
                        ",\"first_wins\":%" PRIu64 ",\"think_s\":%.4f}",
                        comma, kind.c_str(), n, wins[kind], first[kind], first_wins[kind],
                        think_s[kind]);
            comma = ",";
        }
        std::printf("}}\n");
    } else {
        std::printf("arena: %s, %" PRIu64 " games (seeds %" PRIu64 "-%" PRIu64 ")\n",
                    players.c_str(), games, first_seed, first_seed + games - 1);
        std::printf("  %-7s %5s %6s %8s  %s\n", "kind", "seats", "wins", "rate", "95% interval");
        for (const auto& [kind, n] : seat_count) {
            double lo = 0, hi = 0;
            wilson(wins[kind], games, lo, hi);
            std::printf("  %-7s %5" PRIu64 " %6" PRIu64 " %7.1f%%  %.1f%%-%.1f%%\n", kind.c_str(),
                        n, wins[kind], 100.0 * wins[kind] / std::max<uint64_t>(games, 1), 100 * lo,
                        100 * hi);
        }
        std::printf("  throws a game: mean %.1f, most %" PRIu64 "; %.0f throws/s; %" PRIu64
                    " quit, %" PRIu64 " not ended, %" PRIu64 " faults\n",
                    games ? static_cast<double>(throws) / games : 0.0, most_throws,
                    secs > 0 ? throws / secs : 0.0, quits, stopped, faults);
        double lo = 0, hi = 0;
        wilson(place_wins[0], games, lo, hi);
        std::printf("  the first to throw won %.1f%% (%.1f%%-%.1f%%)",
                    100.0 * place_wins[0] / std::max<uint64_t>(games, 1), 100 * lo, 100 * hi);
        for (const auto& [kind, t] : think_s)
            if (t > 0)
                std::printf("; %s thinks %.2f ms a game", kind.c_str(),
                            1000 * t / std::max<uint64_t>(games, 1));
        std::printf("\n");
    }

    int status = stopped || faults ? 1 : 0;
    for (const std::string& r : requirements) {
        const auto colon = r.find(':');
        const std::string kind = r.substr(0, colon);
        const double rate = colon == std::string::npos ? 1.0 : std::stod(r.substr(colon + 1));
        const double got = games ? static_cast<double>(wins[kind]) / games : 0.0;
        if (got < rate) {
            std::fprintf(stderr, "brakvik_arena: %s won %.1f%% of the games, below %.1f%%\n",
                         kind.c_str(), 100 * got, 100 * rate);
            status = 1;
        }
    }
    return status;
}
