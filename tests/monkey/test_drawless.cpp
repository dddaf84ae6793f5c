// A machine that draws nothing plays the same game as one that draws: computers alone from
// the same seeds end in the same state, having seen the same text screen, cursor and screen
// mode at every key they typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "computers_game.h"

namespace {

struct Table {
    int players;
    uint64_t seed;
};

// The first line where two state dumps differ, with its number; empty when they are equal.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream in_a(a), in_b(b);
    std::string line_a, line_b;
    for (int n = 1;; ++n) {
        const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
        const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
        if (!more_a && !more_b) return {};
        if (more_a != more_b || line_a != line_b)
            return "line " + std::to_string(n) + ": " + line_a + " | " + line_b;
    }
}

class DrawlessGames : public testing::TestWithParam<Table> {};

TEST_P(DrawlessGames, EndAsOnADrawingMachine) {
    monkey::ComputersGameSetup setup;
    setup.players = GetParam().players;
    setup.seed = GetParam().seed;
    setup.max_throws = 600;
    setup.fingerprints = true;
    setup.keep_state = true;
    const monkey::ComputersGame drawn = monkey::play_computers_game(setup, BRAKVIK_BUILD_DIR);
    setup.drawless = true;
    const monkey::ComputersGame bare = monkey::play_computers_game(setup, BRAKVIK_BUILD_DIR);

    ASSERT_GT(drawn.throws, 20u) << "the game should get going";
    EXPECT_EQ(bare.status, drawn.status);
    EXPECT_EQ(bare.throws, drawn.throws);
    EXPECT_EQ(bare.keys, drawn.keys);
    const auto differ = std::mismatch(drawn.screens.begin(), drawn.screens.end(),
                                      bare.screens.begin(), bare.screens.end());
    EXPECT_TRUE(differ.first == drawn.screens.end() && differ.second == bare.screens.end())
        << "the screens part at the computers' key " << (differ.first - drawn.screens.begin())
        << " of " << drawn.screens.size() << " and " << bare.screens.size();
    EXPECT_TRUE(bare.saved_game == drawn.saved_game) << "the saved-game bytes differ";
    EXPECT_EQ(first_difference(drawn.game_json, bare.game_json), "");
}

// Two to six seats; 600 throws is past the end of most of these games, so the winner's
// screen and the graph after it are played too.
INSTANTIATE_TEST_SUITE_P(Seats, DrawlessGames,
                         testing::Values(Table{2, 1}, Table{2, 7}, Table{3, 2}, Table{4, 3},
                                         Table{6, 4}),
                         [](const testing::TestParamInfo<Table>& i) {
                             return std::to_string(i.param.players) + "_players_seed_" +
                                    std::to_string(i.param.seed);
                         });

} // namespace
