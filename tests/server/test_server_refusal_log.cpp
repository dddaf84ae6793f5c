// The log's budget for refusals: a few lines a minute from each address, the rest told in one
// line once the minute is over, one address's flood never costing another's lines, and
// addresses past the bound counted together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/refusal_log.h"

namespace {

using server::RefusalLog;

struct Written {
    std::vector<std::string> lines;
    RefusalLog log{[this](const std::string& l) { lines.push_back(l); }};
    std::size_t count(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

TEST(ServerRefusalLog, AFloodIsWrittenAFewLinesAMinuteAndCountedForTheRest) {
    Written w;
    for (int i = 0; i < 10'000; ++i)
        w.log.write("127.0.0.1", "refused " + std::to_string(i), 100 + i * 0.001);
    w.log.write("127.0.0.2", "refused other", 105);
    EXPECT_EQ(w.count("refused "), RefusalLog::lines_per_period + 1)
        << "the flood took none of the other address's lines";
    EXPECT_EQ(w.count("refused other"), 1u);
    w.log.sweep(159);
    EXPECT_EQ(w.count("more refusals"), 0u) << "the minute is not over";
    w.log.sweep(160);
    const std::string told = std::to_string(10'000 - RefusalLog::lines_per_period) +
                             " more refusals from 127.0.0.1 in the last minute";
    EXPECT_EQ(w.count(told), 1u);
    EXPECT_EQ(w.count("more refusals from 127.0.0.2"), 0u) << "nothing held back there";
    // A new minute writes again; a minute's end seen first by a write tells it too.
    for (int i = 0; i < 30; ++i)
        w.log.write("127.0.0.1", "again", 200);
    w.log.write("127.0.0.1", "later", 261);
    EXPECT_EQ(w.count("again"), RefusalLog::lines_per_period);
    EXPECT_EQ(w.count("10 more refusals from 127.0.0.1"), 1u);
    EXPECT_EQ(w.count("later"), 1u);
}

TEST(ServerRefusalLog, AddressesPastTheBoundAreCountedTogether) {
    Written w;
    for (std::size_t i = 0; i < RefusalLog::max_addresses + 1000; ++i) {
        std::string address = "a";
        address += std::to_string(i); // piece by piece: GCC 12 at -O3 warns falsely of "a" + s
        w.log.write(address, "refused", 10);
    }
    EXPECT_EQ(w.count("refused"), RefusalLog::max_addresses + RefusalLog::lines_per_period);
    w.log.sweep(70);
    EXPECT_EQ(w.count(std::to_string(1000 - RefusalLog::lines_per_period) +
                      " more refusals from other addresses"),
              1u);
    w.log.write("new", "refused", 71);
    EXPECT_EQ(w.lines.back(), "refused") << "the swept addresses were forgotten";
}

} // namespace
