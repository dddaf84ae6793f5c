// What a player can learn of the stock prices by watching the price list throw after throw:
// every price walks in a straight line, 10 to 29 steps long, towards a target between 1 and
// 200.9, and a new walk starts where the last one ended. The walk's target and length stay
// hidden; its slope and how long it has lasted are seen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace players {

class PriceWatch {
  public:
    static constexpr int types = 10;
    // Every walk begins at 100 when the game starts.
    PriceWatch();
    // The purchase prices as they stand now. Returns true when they moved since the last
    // look (a throw went by); each move is taken as one step of the walks.
    bool look(const std::array<float, types>& prices);

    uint64_t steps_seen() const { return steps_seen_; }
    float price(int t) const { return last_[t]; }
    // The change per step of the walk under way (0 before any step was seen).
    double slope(int t) const { return slope_[t]; }
    // Steps seen with the present slope.
    int walk_steps(int t) const { return walk_steps_[t]; }
    // Steps the present walk is expected to go on: its length is even over 10..29, it is
    // at least as long as what was seen, and it cannot pass the price range.
    double steps_left(int t) const;
    // The price expected after `steps` more steps: along the walk, then towards the middle
    // of the range, where the next walk's target lies on average.
    double expected_price(int t, int steps) const;

    // What it has seen, as bytes, so that a game kept and continued goes on with the same
    // notes: little-endian, per type the price (float), slope (double) and walk (int32),
    // then the steps seen (uint64).
    static constexpr std::size_t notes_size = types * (4 + 8 + 4) + 8;
    void write_notes(uint8_t* out) const;
    void read_notes(const uint8_t* in);

  private:
    std::array<float, types> last_{};
    std::array<double, types> slope_{};
    std::array<int, types> walk_steps_{};
    uint64_t steps_seen_ = 0;
};

} // namespace players
