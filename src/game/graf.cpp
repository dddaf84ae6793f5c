// The result graph: background picture, scale, one line per player, names, key wait.
#include "graf.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "brakvik.h"
#include "funks2.h"
#include "funks4.h"
#include "linje.h"
#include "pc/dos.h"
#include "tastetips.h"

using namespace dos;

namespace {

// Header, palette and pixels of "graf.raw". A missing or short file leaves what it lacks
// as the mode set left it: the standard palette and black pixels.
void bakgrunn() {
    if (drawless()) return;
    std::FILE* Fil = dos::fopen("graf.raw", "rb");
    if (!Fil) return;
    uint8_t Hode[32];
    uint8_t Pal[768];
    if (std::fread(Hode, 1, sizeof Hode, Fil) == sizeof Hode &&
        std::fread(Pal, 1, sizeof Pal, Fil) == sizeof Pal) {
        outp(0x3C8, 0);
        for (uint8_t Verdi : Pal)
            outp(0x3C9, Verdi >> 2);
        uint8_t Rad[320];
        for (unsigned y = 0; y < 200; ++y) {
            if (std::fread(Rad, 1, sizeof Rad, Fil) != sizeof Rad) break;
            for (unsigned x = 0; x < 320; ++x)
                putpixel13(x, y, Rad[x]);
        }
    }
    std::fclose(Fil);
}

// Pixel row of a result: the zero line is y = 80, and Scale pixels per dollar upwards.
unsigned hoyde(int32_t Resultat, float Scale) {
    return static_cast<unsigned>(std::trunc(80.0 - static_cast<double>(Resultat) * Scale));
}

} // namespace

void graf() {
    bios_setmode(0x13);
    bakgrunn();

    // The largest magnitude lands 70 pixels from the zero line; starting at one million
    // either way keeps small histories from filling the height.
    int32_t MaxRes = -1000000;
    int32_t MinRes = 1000000;
    for (int t = 0; t <= RundeNr; ++t)
        for (int p = 0; p < AntSpillere; ++p) {
            if (Resultater[p][t] > MaxRes) MaxRes = Resultater[p][t];
            if (Resultater[p][t] < MinRes) MinRes = Resultater[p][t];
        }
    if (MinRes == 0) MinRes = -1;
    if (MaxRes == 0) MaxRes = 1;
    const float ScaleMax = static_cast<float>(std::fabs(70.0 / MaxRes));
    const float ScaleMin = static_cast<float>(std::fabs(70.0 / MinRes));
    const float Scale = ScaleMax <= ScaleMin ? ScaleMax : ScaleMin;

    for (int t = 0; t + 1 < RundeNr; ++t)
        for (int p = 0; p < AntSpillere; ++p)
            putline(static_cast<unsigned>(2 * t), hoyde(Resultater[p][t], Scale),
                    static_cast<unsigned>(2 * t + 2), hoyde(Resultater[p][t + 1], Scale),
                    static_cast<unsigned char>(p + 9));

    for (int i = 0; i < AntSpillere; ++i)
        gprint13(20 + 140 * (i / 3), 167 + 10 * (i % 3), Spillere[i].Navn);

    {
        const Tastetips Tips;
        getch();
    }
    text();
    dos::textmode(64);
    textattr(46);
    clrscr();
    aksjekurser(0);
}
