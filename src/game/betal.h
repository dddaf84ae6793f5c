// Payments out of a player's cash: rent to a street's owner, the tax squares and the $10000
// out of jail. None tests the cash; the status panel turns a shortfall into loan.
#pragma once

#include <cstdint>

#include "funks.h"

// The rent of street g by its buildings (a hotel decides first), with the owner's refurnish
// extra of $100 per building when EL is set.
int32_t leie(const gate& g, bool EL);

// Player Nr pays the rent of the street he stands on to its owner (another player).
void betal(int Nr);
// The tax square: 10% of the player's fortune to the bank, on arrival (AR 0) only.
void skatt(int Nr, int AR);
// F4: a prisoner pays $10000 and leaves jail; nothing for a player who is free.
void pungut(int Nr);
