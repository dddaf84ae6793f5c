// The result graph: every player's result history drawn over "graf.raw" in mode 13h.
#pragma once

// Shows the graph until a key is pressed, then returns to the cleared 80x50 play screen
// with the price list redrawn (prices unmoved).
void graf();
