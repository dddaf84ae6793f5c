// The board screen.
#include "forside.h"

#include "brakvik.h"
#include "funks3_brett.h"
#include "funks4.h"
#include "modex.h"
#include "pc/dos.h"

using namespace dos;

void forside(const uint8_t* Bilde1, const uint8_t* Bilde2, const uint8_t* Pal) {
    vgamode();
    if (drawless()) return; // the screen's mode is all a machine that draws nothing keeps
    // Everything black while the picture goes in, so that it appears at once.
    outp(0x3C8, 0);
    for (int i = 0; i < 768; ++i)
        outp(0x3C9, 0);
    flushsbuff(Bilde1, 44800, 0xA000);
    flushsbuff(Bilde2, 32000, 0xA2BC); // A000h + 140 rows of 5 paragraphs
    // Players thrown out keep their names.
    for (int p = 0; p < AntSpillere; ++p)
        gprint(250, 10 + 10 * p, Spillere[p].Navn);
    outp(0x3C8, 0);
    for (int i = 0; i < 768; ++i)
        outp(0x3C9, Pal[i] >> 2);
    plottsp(6);
    puttbygg();
}
