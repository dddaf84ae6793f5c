// The C library's rand() of the DOS compilers: a linear congruential generator with
// results 0..32767, and random(n) = rand() * n / 32768.
#pragma once

#include <cstdint>

namespace pc {

// A seed from the time of day, as the run-time library's randomize() takes it.
uint32_t clock_seed();

class Rng {
  public:
    void seed(uint32_t s) { state_ = s; }
    uint32_t state() const { return state_; }
    int rand15();      // 0..32767
    int random(int n); // 0..n-1 for n >= 1; 0 for n <= 0

  private:
    uint32_t state_ = 1;
};

} // namespace pc
