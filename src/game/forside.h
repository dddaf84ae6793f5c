// The board screen, built afresh from the board picture each time the board is shown.
#pragma once

#include <cstdint>

// Shows the board in the unchained 320x240 mode: picture rows 0-139 from Bilde1, rows 140-239
// from Bilde2, the players' names beside their hats, the palette Pal (768 bytes of 8-bit
// components), every player's square lit and the house and hotel dots.
void forside(const uint8_t* Bilde1, const uint8_t* Bilde2, const uint8_t* Pal);
