// The exchange between players (F6): two players trade at most one square each and money.
#pragma once

#include <cstdint>

// The "EXCHANGE" form, its summary and Y/N, and on Y the transfer. Any two players of the
// game may trade, whoever's turn it is (SpillerNr).
void marked(int SpillerNr);

// The deal on the form when "Is this correct (Y/N)" waits for its answer, for the port's
// computer players, who answer for their own side. Squares 0: none.
struct Avtale {
    int Spiller1 = 0, GateNr1 = 0;
    int32_t Cash1 = 0;
    int Spiller2 = 0, GateNr2 = 0;
    int32_t Cash2 = 0;
};
extern Avtale Forslag;
