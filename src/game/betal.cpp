// Rent, tax and the jail pay-out.
#include "betal.h"

#include "brakvik.h"
#include "funks2.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "pc/dos.h"

using namespace dos;

int32_t leie(const gate& g, bool EL) {
    int32_t Leie = g.Leie;
    int Bygg = 0; // buildings that earn the extra; a hotel counts as one
    if (g.Hotell != 0) {
        Leie = g.Leie5;
        Bygg = 1;
    } else if (g.Hus >= 1 && g.Hus <= 4) {
        const int32_t Med[5] = {g.Leie, g.Leie1, g.Leie2, g.Leie3, g.Leie4};
        Leie = Med[g.Hus];
        Bygg = g.Hus;
    }
    return penger(int64_t{Leie} + (EL ? 100 * Bygg : 0));
}

void betal(int Nr) {
    spiller& Betaler = Spillere[Nr];
    gate& g = GateInfo[Betaler.NPos];
    if (g.Spiller < 0) return; // the street action calls only for an owned street
    spiller& Eier = Spillere[g.Spiller];

    textattr(0x2F);
    print(40, 26, "You unwillingly pay for");
    print(40, 27, "parking and stuff, $");
    const int32_t Leie = leie(g, Eier.EL != 0);
    print(63, 27, Leie);
    // A rent can carry a balance past the 32-bit range; it stops at the bound.
    Eier.Cash = penger(int64_t{Eier.Cash} + Leie);
    Betaler.Cash = penger(int64_t{Betaler.Cash} - Leie);
    meld({Hendelsesslag::leie, Nr, g.Spiller, Betaler.NPos, Leie});
    print(40, 28, "To ");
    print(44, 28, Eier.Navn);
    spillerinfo(Nr, 1);
    g.Inn = penger(int64_t{g.Inn} + Leie);
}

void skatt(int Nr, int AR) {
    if (AR != 0) return;
    spiller& s = Spillere[Nr];
    textattr(0x2E);
    print(41, 15, "You unwillingly pay 10% of");
    print(41, 16, "your fortune to the bank.");
    print(41, 17, "Thats $");
    // The fortune is summed in 64 bits so that a huge loan cannot overflow it; a tenth of
    // it always fits.
    const int32_t Skatt = static_cast<int32_t>((int64_t{s.Resultat} + s.Laan) / 10);
    print(55, 17, Skatt);
    s.Cash = penger(int64_t{s.Cash} - Skatt);
    meld({Hendelsesslag::skatt, Nr, -1, 0, Skatt});
    delay(500);
}

void pungut(int Nr) {
    spiller& s = Spillere[Nr];
    if (s.F == 0) return;
    textattr(0x2F);
    print(40, 26, "You pay $10000 to get out ");
    print(40, 27, "of jail.                  ");
    s.Cash = penger(int64_t{s.Cash} - 10000);
    meld({Hendelsesslag::fengsel_ut, Nr, -1, 0, 10000});
    s.F = 0;
    spillerinfo(Nr, 1);
}
