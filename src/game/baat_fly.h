// The ferry lines, the airlines and the go-to-jail square.
#pragma once

#include <cstdint>

// Ferry square GateNr for player SpillerNr: the card every time, the fare to another owner
// on arrival (AR 0) only.
void baat(int SpillerNr, int GateNr, int AR);
// SpillerNr pays the fare Pay for ferry GateNr to its owner.
void betalbaat(int SpillerNr, int GateNr, int32_t Pay);
// Airline square GateNr, as baat.
void fly(int SpillerNr, int GateNr, int AR);
// SpillerNr pays the fare of airline GateNr, whose owner holds AntFly airlines: 400 or 1000
// times his last throw.
void betalfly(int SpillerNr, int GateNr, int AntFly);
// The go-to-jail square, on arrival only: to square 11 in jail unless the player holds
// immunity.
void fengsel(int Nr, int AR);
