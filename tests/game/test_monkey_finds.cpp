// Faults the monkey player found in whole games, each kept here as the smallest case that
// shows it (the monkey itself lives in tests/monkey).
#include <cstdint>
#include <limits>

#include "board_fixture.h"
#include "funks3_brett.h"

namespace {

constexpr int32_t most = std::numeric_limits<int32_t>::max();

class MonkeyFinds : public BoardTest {
  protected:
    ~MonkeyFinds() override { AntSpillere = 0; }
};

// An exchange may hand a player any amount; passing START then must not overflow his cash.
TEST_F(MonkeyFinds, PassingStartWithCashNearTheTopStaysAtTheTop) {
    struct Case {
        int32_t cash, want;
    };
    const Case cases[] = {{most, most}, {most - 19999, most}, {most - 20000, most}, {-5, 19995}};
    AntSpillere = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        spiller& s = Spillere[0];
        s.GPos = 39;
        s.NPos = 3;
        s.F = 0;
        s.Cash = c.cash;
        flytt(0);
        EXPECT_EQ(s.Cash, c.want);
    }
}

} // namespace
