// The bank and share dialogs, the price list, the status panel, loans and interest and the
// end-of-game summary (the exchange between players and the saved game join this module).
#pragma once

#include <cstdint>

// The price list in the top left corner; with OppDater set every price first moves a step.
void aksjekurser(int OppDater);
// The bank menu (F8): one action per visit.
void boers(int SpillerNr);
// The holdings table of player SpillerNr, valued at the bank's sale price.
void aksjeinfo(int SpillerNr);
// Purchase and sale of shares.
void kjoepaksje(int SpillerNr);
void selgaksje(int SpillerNr);

// 4% interest on the loan, at the start of each of the player's turns.
void renter(int SpillerNr);
// Borrowing and paying back in the bank.
void laan(int SpillerNr);
void betallaan(int SpillerNr);

// The status panel (column 2, rows 18-27): settles negative cash with a loan and a $5000
// fee, pins a jailed player to the jail square, and computes and stores Resultat.
// NySpiller is 0 after a double.
void spillerinfo(int SpillerNr, int NySpiller);

// Names the player with the best stored result when the players quit.
void avslutt();
