// The unchained 320x240 256-colour screen: entering it, single pixels, whole-picture copies.
#pragma once

#include <cstdint>

// Enters the unchained screen with every pixel 0. not13 = 0 sets mode 13h first; any other
// value means mode 13h is already set.
void modex(int not13);

// One pixel; x above 319 writes nothing. y is not tested: callers keep it within 0..239.
void putpixel(unsigned x, unsigned y, uint8_t color);
// The pixel's colour index; 0 for x above 319.
uint8_t getpixel(unsigned x, unsigned y);

// Copies Size bytes of whole 320-pixel rows from a linear buffer into the four planes,
// starting at paragraph StartSeg of video memory (A000h + 5n paragraphs is screen row n).
// Size is a positive multiple of 4.
void flushsbuff(const uint8_t* Buff, unsigned Size, unsigned StartSeg);
