// The hard computer's look-ahead: at a choice of its menu it plays each candidate's future
// out many times with the real game, on a machine of its own that nothing is shown on, from
// the game as it stands, every player played there by the normal computer, with dice and
// cards from a generator of its own seeded from the game state (never the game's: it sees no
// future a person cannot, and a replay decides alike). The candidate with the best mean
// result after a number of throws, against the best of the others, is taken.
#pragma once

#include <cstdint>
#include <vector>

#include "players/price_watch.h"
#include "players/strategy.h"

namespace players {

struct LookaheadBudget {
    int playouts = 12; // futures per candidate (the same dice for every candidate)
    int throws = 24;   // throws each future is played for
};

// The budget of every look-ahead in this process (the arena and the benchmarks vary it).
void set_lookahead_budget(LookaheadBudget b);
LookaheadBudget lookahead_budget();

// Player p's mean result, in dollars against the best other player, after each candidate as
// his next act at his menu. Called while the game waits at that menu; the game state, the
// machine bound and the game's hooks are as they were when it returns.
std::vector<int64_t> score_candidates(int p, const std::vector<Plan>& candidates,
                                      const PriceWatch& prices);

// The same for an answer at the exchange's question: the deal taken (true) or refused.
// Player p is a side of the deal on the form (Forslag).
bool lookahead_accepts(int p, const PriceWatch& prices);

// Throws played out since the process began (for the benchmarks).
uint64_t playout_throws();

} // namespace players
