// The street card and its panels.
#include "gatekort.h"

#include <cstdint>

#include "betal.h"
#include "brakvik.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "kortramme.h"
#include "pc/dos.h"

using namespace dos;

void sjoet(int nr, int SpillerNr, int AR) {
    const gate& g = GateInfo[nr];
    korttopp(nr, g.R, g.G, g.B);
    textattr(0x70);
    delerad(4);
    innrad(5, "Rent             $          ");
    print(60, 5, g.Leie);
    innrad(6, "w/ 1 house       $          ");
    print(60, 6, g.Leie1);
    innrad(7, "   2  \"          $          ");
    print(60, 7, g.Leie2);
    innrad(8, "   3  \"          $          ");
    print(60, 8, g.Leie3);
    innrad(9, "   4  \"          $          ");
    print(60, 9, g.Leie4);
    innrad(10, "w/ 1 hotel        $         ");
    print(60, 10, g.Leie5);
    tomrad(11);
    innrad(12, "Each house costs $          ");
    print(62, 12, g.Hutell);
    innrad(13, "Each hotel costs $          ");
    print(62, 13, g.Hutell);
    tomrad(14);
    innrad(15, " Value at purchase $        ");
    print(61, 15, penger(2 * int64_t{g.Pans}));
    bunnrad(16);

    eiesav(nr);
    avanse(nr);
    husinfo(nr);
    if (g.Spiller != -1 && g.Spiller != SpillerNr && AR != 1) betal(SpillerNr);
    avanse(nr); // again, with the rent just paid
    textattr(0x2E);
}

void eiesav(int Gate) {
    textattr(0x2E);
    const int16_t Serie = GateInfo[Gate].Serie;
    int i = 0;
    for (int k = 1; k <= 40; ++k) {
        const gate& g = GateInfo[k];
        if (g.Serie != Serie) continue;
        print(40, 17 + i, GateNavn[k].Navn);
        print(59, 17 + i, "owner  :");
        if (g.Spiller != -1) print(69, 17 + i, Spillere[g.Spiller].Navn);
        ++i;
    }
}

void husinfo(int Gate) {
    textattr(0x2E);
    print(40, 20, "Houses       :");
    print(int32_t{GateInfo[Gate].Hus});
    print(40, 21, "Hotels       :");
    print(int32_t{GateInfo[Gate].Hotell});
}

void avanse(int GateNr) {
    const gate& g = GateInfo[GateNr];
    textattr(0x2E);
    print(40, 30, "Owner  :");
    print(g.Spiller != -1 ? Spillere[g.Spiller].Navn : "  ");
    print(40, 31, "Balance for this property:");
    print(40, 32, "Ingoing  :$");
    print(g.Inn);
    print(40, 33, "Outgoing :$");
    print(g.Ut);
    print(40, 34, "Result   :$");
    print(penger(int64_t{g.Inn} - g.Ut));

    // The group sums, in 64 bits: many large balances together can pass the 32-bit range.
    int64_t Inn = 0;
    int64_t Ut = 0;
    for (int k = 1; k <= 40; ++k) {
        const gate& h = GateInfo[k];
        if (h.Serie != g.Serie || h.Spiller != g.Spiller) continue;
        Inn += h.Inn;
        Ut += h.Ut;
    }
    print(40, 36, "Balance for this color:");
    print(40, 37, "Ingoing  :$");
    print(penger(Inn));
    print(40, 38, "Outgoing :$");
    print(penger(Ut));
    print(40, 39, "Result   :$");
    print(penger(Inn - Ut));
}
