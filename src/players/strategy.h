// How a computer player plays: what it does next at its menu, and its answer to an
// exchange, decided from the game state alone (read, never changed) and from what it has
// seen of the prices. Nothing here draws on the game's random numbers or on time, so the
// same game gives the same decisions, played or replayed.
#pragma once

#include <cstdint>

#include "marked.h"
#include "players/price_watch.h"

namespace players {

struct Plan {
    enum class Act { end_throw, buy_square, build, pay_jail, borrow, pay_back, buy_shares,
                     sell_shares };
    Act act = Act::end_throw;
    int32_t amount = 0; // borrow, pay back
    int type = 0;       // shares: the stock type
    int count = 0;      // shares: how many
};

// What player p does next at his menu (he stands on his NPos).
Plan next_plan(int p, const PriceWatch& prices);

// Cash p keeps in hand for rent and tax before he spends or pays back.
int32_t reserve(int p);
// The game's building rule: p owns the street's whole group and it is not built up beyond
// any other street of the group (a hotel counts four).
bool may_build(int p, int square);
// Whether the rent the street brings once built up is worth the interest on its houses.
bool building_pays(int p, int square);
// Whether p, one side of the deal, is better off with it (a deal that changes nothing is
// taken, so that no one is kept in the form).
bool accepts(const Avtale& deal, int p);

} // namespace players
