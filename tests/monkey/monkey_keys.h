// The monkey's hands: random keys for the game, in phrases a careless player types (a
// function key, a number and Enter, a letter, a long name, garbage), from a seeded generator.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "pc/keyboard.h"

namespace monkey {

// A small fast generator (SplitMix64): the same seed gives the same keys on every build.
class Dice {
  public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // 0 .. n-1 (n >= 1).
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    // true with probability per_mille / 1000.
    bool chance(uint32_t per_mille) { return below(1000) < per_mille; }

  private:
    uint64_t state_;
};

class KeyMonkey {
  public:
    explicit KeyMonkey(uint64_t seed) : dice_(seed) {}
    // What the monkey sees on the screen. The exchange form can only be left by filling in
    // six valid numbers and answering Y, which blind typing takes thousands of keys to do;
    // a monkey that sees the form types short numbers more often, and Y to its question.
    enum class Screen { other, exchange, yes_no };

    // The next key typed while the game waits for one.
    pc::Key next(Screen seen = Screen::other);
    // Whether to type a key while the game is busy (a pause, a kbhit poll).
    bool types_ahead() { return dice_.chance(ahead_per_mille_); }
    void set_ahead_per_mille(uint32_t v) { ahead_per_mille_ = v; }

  private:
    void new_phrase();
    void add_text(const std::string& s);
    void add_number();
    pc::Key random_single();

    Dice dice_;
    std::deque<pc::Key> pending_;
    uint32_t ahead_per_mille_ = 2;
};

} // namespace monkey
