// A walk is taken to go on while each step repeats the last one (within the rounding of
// single-precision prices); a different step starts a new walk.
#include "players/price_watch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace players {

namespace {

constexpr double lowest = 1.0, highest = 200.9;
constexpr int shortest = 10, longest = 29;
constexpr double middle = (lowest + highest) / 2;
constexpr double mean_length = (shortest + longest) / 2.0;

} // namespace

PriceWatch::PriceWatch() {
    last_.fill(100.0f);
}

bool PriceWatch::look(const std::array<float, types>& prices) {
    if (prices == last_) return false;
    for (int t = 0; t < types; ++t) {
        const double step = static_cast<double>(prices[t]) - static_cast<double>(last_[t]);
        const double tolerance = 1e-3 + 1e-4 * std::fabs(step);
        if (walk_steps_[t] > 0 && std::fabs(step - slope_[t]) <= tolerance) {
            ++walk_steps_[t];
        } else {
            slope_[t] = step;
            walk_steps_[t] = 1;
        }
        last_[t] = prices[t];
    }
    ++steps_seen_;
    return true;
}

double PriceWatch::steps_left(int t) const {
    if (walk_steps_[t] == 0) return mean_length;
    const int seen = walk_steps_[t];
    const int from = std::max(shortest, seen);
    double left = seen >= longest ? 0.0 : (from + longest) / 2.0 - seen;
    const double s = slope_[t];
    const double p = last_[t];
    if (s > 1e-9) left = std::min(left, (highest - p) / s);
    if (s < -1e-9) left = std::min(left, (p - lowest) / -s);
    return std::max(0.0, left);
}

double PriceWatch::expected_price(int t, int steps) const {
    const double p = last_[t];
    const double left = steps_left(t);
    const double along = std::min<double>(steps, left);
    const double end = std::clamp(p + slope_[t] * along, lowest, highest);
    const double after = steps - along;
    if (after <= 0) return end;
    // The next walk heads for a target even over the range: on average the middle.
    const double drift = (middle - end) / mean_length;
    return std::clamp(end + drift * std::min(after, mean_length), lowest, highest);
}

namespace {

template <typename T> uint8_t* put(uint8_t* out, T v) {
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (std::size_t i = 0; i < sizeof v; ++i) // little-endian whatever the machine
        out[i] = b[std::endian::native == std::endian::little ? i : sizeof v - 1 - i];
    return out + sizeof v;
}

template <typename T> const uint8_t* get(const uint8_t* in, T& v) {
    uint8_t b[sizeof v];
    for (std::size_t i = 0; i < sizeof v; ++i)
        b[std::endian::native == std::endian::little ? i : sizeof v - 1 - i] = in[i];
    std::memcpy(&v, b, sizeof v);
    return in + sizeof v;
}

} // namespace

void PriceWatch::write_notes(uint8_t* out) const {
    for (int t = 0; t < types; ++t) {
        out = put(out, last_[t]);
        out = put(out, slope_[t]);
        out = put(out, static_cast<int32_t>(walk_steps_[t]));
    }
    put(out, steps_seen_);
}

void PriceWatch::read_notes(const uint8_t* in) {
    for (int t = 0; t < types; ++t) {
        int32_t walk = 0;
        in = get(in, last_[t]);
        in = get(in, slope_[t]);
        in = get(in, walk);
        walk_steps_[t] = std::clamp<int32_t>(walk, 0, 1000);
        // Notes from a file that make no sense are forgotten: this price is watched afresh.
        if (!std::isfinite(last_[t]) || !std::isfinite(slope_[t]) ||
            std::fabs(last_[t]) > 1e6f || std::fabs(slope_[t]) > 1e6) {
            last_[t] = 100.0f;
            slope_[t] = 0.0;
            walk_steps_[t] = 0;
        }
    }
    get(in, steps_seen_);
}

} // namespace players
