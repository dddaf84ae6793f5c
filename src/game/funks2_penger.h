// Money sums that can leave the 32-bit range (a huge loan on top of the cash, a result):
// worked out in 64 bits and held at the bounds of the game's money type.
#pragma once

#include <cstdint>
#include <limits>

inline int32_t penger(int64_t Sum) {
    constexpr int64_t Minst = std::numeric_limits<int32_t>::min();
    constexpr int64_t Mest = std::numeric_limits<int32_t>::max();
    if (Sum < Minst) return std::numeric_limits<int32_t>::min();
    if (Sum > Mest) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Sum);
}
