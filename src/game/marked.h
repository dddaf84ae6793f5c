// The exchange between players (F6): two players trade at most one square each and money.
#pragma once

// The "EXCHANGE" form, its summary and Y/N, and on Y the transfer. Any two players of the
// game may trade, whoever's turn it is (SpillerNr).
void marked(int SpillerNr);
