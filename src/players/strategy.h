// How a computer player plays: what it does next at its menu, and its answer to an
// exchange, decided from the game state alone (read, never changed) and from what it has
// seen of the prices. Nothing here draws on the game's random numbers or on time, so the
// same game gives the same decisions, played or replayed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// How a computer plays: the one of games before the levels, or a level chosen at the entry.
enum class Level { classic, easy, normal, hard };
// Player p's level (classic for a person, who has none).
Level level_of(int p);

// What player p does next at his menu (he stands on his NPos): the classic computer's
// choice, and a level's. The hard level's own choice is a look-ahead's (lookahead.h); this
// gives it the normal one's as its first candidate.
Plan next_plan(int p, const PriceWatch& prices);
Plan next_plan(int p, const PriceWatch& prices, Level level);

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
bool accepts(const Avtale& deal, int p, Level level);

// The hard computer's candidates at its menu: the normal computer's choice first, then what
// else it could do here (end the throw, buy the square, build on it, pay out of jail).
std::vector<Plan> hard_candidates(int p, const PriceWatch& prices);

// A computer's offers that were refused, the latest few, each by the street and who held it.
// Remembered for each street apart, so that offers for two streets taken in turn do not
// start each other's price again from the bottom.
class Refusals {
  public:
    static constexpr int kept = 8;
    static constexpr std::size_t bytes = kept * 6; // in the kept game

    void remember(int owner, int street, int32_t cash);
    // The price refused for this street by this owner, if it is still remembered.
    std::optional<int32_t> refused(int owner, int street) const;
    void clear() { entries_ = {}; }
    void write(uint8_t* out) const;
    // What player `self` could not have offered (himself, a square that is none, a price
    // beyond 32 bits) is forgotten.
    void read(const uint8_t* in, int self);
    bool operator==(const Refusals&) const = default;

  private:
    struct Entry {
        uint8_t owner = 0, street = 0; // street 0: an empty place
        int32_t cash = 0;
        bool operator==(const Entry&) const = default;
    };
    std::array<Entry, kept> entries_{}; // the newest first
};

// A deal p offers at his menu: a street that makes a group whole for him, from the player
// who holds it, for money, at a price fair by p's own valuation and within his means. The
// offer after a refusal of that street is the refused one raised by a quarter, up to what
// the street is worth to him, and no more after that: no refused deal is offered again
// while it is remembered. Nothing when no deal is worth offering.
std::optional<Avtale> proposal(int p, const Refusals& refused);

} // namespace players
