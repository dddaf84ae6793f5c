// The log's lines for refusals (connections over a limit, failed joins, messages past their
// rate, malformed frames) kept to a budget per address: the first few of a minute are
// written, the rest counted and told in one line when the minute is over, so that one
// address cannot fill the server's disk with the lines of its own refusals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace server {

class RefusalLog {
  public:
    using Log = std::function<void(const std::string&)>;
    static constexpr double period_s = 60;
    static constexpr unsigned lines_per_period = 20;
    // Addresses counted one by one; refusals from further ones are counted together.
    static constexpr std::size_t max_addresses = 4096;

    explicit RefusalLog(Log log) : log_(std::move(log)) {}

    void write(const std::string& address, const std::string& line, double now_s);
    // Tells the refusals held back in periods that are over, and forgets those addresses.
    void sweep(double now_s);

  private:
    struct Period {
        double since_s = 0;
        unsigned written = 0;
        uint64_t held = 0;
    };
    void close(const std::string& address, const Period& p);

    Log log_;
    std::map<std::string, Period> by_address_;
    Period others_;
    bool others_open_ = false;
};

} // namespace server
