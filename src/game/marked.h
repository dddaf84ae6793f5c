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
    // No square and no money either way: the computers' way out of the form.
    bool tom() const { return GateNr1 == 0 && GateNr2 == 0 && Cash1 == 0 && Cash2 == 0; }
};
extern Avtale Forslag;

// The transfer of a deal said yes to: the squares, their ledgers and the money, told to the
// port's listeners (a deal of nothing tells nothing).
void overfoer(const Avtale& A);
