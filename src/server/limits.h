// A token bucket: at most `burst` at once, refilled at `rate` a second; what keeps one
// connection's messages or one address's rooms and failed joins from crowding out everyone
// else.
#pragma once

#include <algorithm>

namespace server {

class TokenBucket {
  public:
    TokenBucket() = default;
    TokenBucket(double rate_per_s, double burst, double now_s)
        : rate_(rate_per_s), burst_(burst), tokens_(burst), at_s_(now_s) {}

    // Takes one token if there is one.
    bool take(double now_s) {
        refill(now_s);
        if (tokens_ < 1) return false;
        tokens_ -= 1;
        return true;
    }
    // Whether a token is there, without taking it.
    bool has(double now_s) {
        refill(now_s);
        return tokens_ >= 1;
    }
    // Full again: nothing to remember about its owner.
    bool full(double now_s) {
        refill(now_s);
        return tokens_ >= burst_;
    }

  private:
    void refill(double now_s) {
        if (now_s > at_s_) tokens_ = std::min(burst_, tokens_ + (now_s - at_s_) * rate_);
        at_s_ = std::max(at_s_, now_s);
    }
    double rate_ = 1, burst_ = 1, tokens_ = 1, at_s_ = 0;
};

} // namespace server
