// The purchases of the menu: the square the player stands on (F2) and one building on it (F3).
#pragma once

// Player Nr buys square Gate: 0 when it was bought, 1 when nothing was (sold already, not for
// sale, or too dear).
int kjoep(int Nr, int Gate);
// The notice that the cash does not reach the price; waits for a key.
void litepeng(int SpillerNr);
// Player Nr buys one house, or the hotel after four houses, on his street Gate.
void hutell(int Nr, int Gate);
