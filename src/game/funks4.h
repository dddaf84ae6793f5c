// Bitmap font text on the two graphics screens, the text and graphics mode wrappers, and the
// house and hotel dots on the board.
#pragma once

#include <cstdint>

// BIOS mode set to 80x25 text. The two do the same; textmode() is not dos::textmode(int).
void text();
void textmode();
// The cleared unchained 320x240 screen.
void vgamode();

// A string in the 7x8 capital font, character L with its corner at (x + 7L, y), ink in colour
// index 0; gprint on the unchained screen, gprint13 on the mode-13h screen.
void gprint(int x, int y, const char* tekst);
void gprint13(int x, int y, const char* tekst);
// The same in palette colour Farge, for the port's own notes on those screens.
void gprint_farge(int x, int y, const char* tekst, uint8_t Farge);
void gprint13_farge(int x, int y, const char* tekst, uint8_t Farge);
// One character with its top-left corner at (x, y); only ink pixels are written.
void pbokstav(int x, int y, char Letter);
void pbokstav13(int x, int y, char Letter);

// One pixel of the mode-13h screen at offset y * 320 + x; no bound test.
void putpixel13(unsigned x, unsigned y, uint8_t color);

// The house and hotel dots of every square, on the ring at distance 96 of the board.
void puttbygg();
