// The run-time library's rand(): seed = seed * 22695477 + 1, result bits 16..30.
#include "pc/random.h"

#include <chrono>

namespace pc {

uint32_t clock_seed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

int Rng::rand15() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
}

int Rng::random(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(rand15()) * n / 32768);
}

} // namespace pc
