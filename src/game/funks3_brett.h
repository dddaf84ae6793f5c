// The board side of the turn actions: dice, the token's walk and the owner hats.
#pragma once

#include <cstdint>

// Throws both dice for player Nr with 20 frames of animation; T1, T2 hold the previous throw
// on entry (anything outside 1..6 when there is none) and the new one on return. Sets
// SistTerning and, outside jail, NPos.
void terning(int Nr, int16_t& T1, int16_t& T2);
// The pips of face T1 on die 1 and T2 on die 2 in colour Farge; other values draw nothing.
void tegnterning(int T1, int T2, uint8_t Farge);
// One 2x2 pip with its top-left pixel at (x, y).
void tegnprikk(int x, int y, uint8_t Farge);

// Walks player Nr from GPos to NPos, 100 ms a square, pays 20000 for passing START (not in
// jail) and leaves his square lit.
void flytt(int Nr);
// Lights the square of every player but Nr; 6 (no player) lights them all.
void plottsp(int Nr);

// Copies the six hats out of the board picture now in video memory.
void tahatter();
// Draws the hat of player Farge centred on (x, y).
void putthatt(unsigned x, unsigned y, int Farge);
// Draws the hat of every owned street, ferry line and airline.
void viseiendom();
