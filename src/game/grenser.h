// The result limits the entry screen takes: the upper at least 1,000,000, the lower at most
// -500,000. Header-only, so that the wire and the kept game hold to the same rule without
// linking the game.
#pragma once

#include <cstdint>

inline constexpr int32_t MinsteOGrense = 1000000;
inline constexpr int32_t HoyesteNGrense = -500000;
