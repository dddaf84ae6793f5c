// Ferry and airline cards and fares, and the go-to-jail square.
#include "baat_fly.h"

#include "brakvik.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "gatekort.h"
#include "kortramme.h"
#include "pc/dos.h"

using namespace dos;

namespace {

void baatkort(int GateNr) {
    korttopp(GateNr, 0, 0, 50);
    textattr(0x70);
    delerad(4);
    innrad(5, "Rent                $2500   ");
    innrad(6, "If you owns  2              ");
    innrad(7, "  ships             $5000   ");
    tomrad(8);
    innrad(9, "If you owns  3              ");
    innrad(10, "  ships            $10000   ");
    tomrad(11);
    innrad(12, "If you owns  4              ");
    innrad(13, "  ships            $20000   ");
    tomrad(14);
    innrad(15, " Valus at purchase  $ 20.000");
    bunnrad(16);
}

void flykort(int GateNr) {
    korttopp(GateNr, 63, 63, 45);
    textattr(0x70);
    delerad(4);
    innrad(5, " If the owner owns one air- ");
    innrad(6, "  line company, 400 times   ");
    innrad(7, "    the dice is payed.      ");
    tomrad(8);
    tomrad(9);
    innrad(10, " If the owner owns two air- ");
    innrad(11, " line companies, 1000 times ");
    innrad(12, "    the dice is payed.      ");
    tomrad(13);
    tomrad(14);
    innrad(15, " Value at purchase   $15000 ");
    bunnrad(16);
}

// How many squares of GateNr's group the owner of GateNr holds.
int eierantall(int GateNr) {
    const gate& g = GateInfo[GateNr];
    int Antall = 0;
    for (int k = 1; k <= 40; ++k)
        if (GateInfo[k].Serie == g.Serie && GateInfo[k].Spiller == g.Spiller) ++Antall;
    return Antall;
}

// The fare moves from the payer to the owner and counts as income of the square.
void overfoer(int SpillerNr, int GateNr, int32_t Pay) {
    gate& g = GateInfo[GateNr];
    spiller& Betaler = Spillere[SpillerNr];
    spiller& Eier = Spillere[g.Spiller];
    Betaler.Cash = penger(int64_t{Betaler.Cash} - Pay);
    Eier.Cash = penger(int64_t{Eier.Cash} + Pay);
    g.Inn = penger(int64_t{g.Inn} + Pay);
    meld({Hendelsesslag::takst, SpillerNr, g.Spiller, GateNr, Pay});
}

bool skal_betale(int SpillerNr, int GateNr, int AR) {
    const int16_t Eier = GateInfo[GateNr].Spiller;
    return Eier != -1 && Eier != SpillerNr && AR == 0;
}

} // namespace

void baat(int SpillerNr, int GateNr, int AR) {
    baatkort(GateNr);
    eiesav(GateNr);
    avanse(GateNr);
    textattr(0x2E);
    if (skal_betale(SpillerNr, GateNr, AR)) {
        constexpr int32_t Takst[5] = {0, 2500, 5000, 10000, 20000};
        const int Antall = eierantall(GateNr);
        betalbaat(SpillerNr, GateNr, Takst[Antall <= 4 ? Antall : 4]);
    }
    avanse(GateNr);
}

void betalbaat(int SpillerNr, int GateNr, int32_t Pay) {
    if (GateInfo[GateNr].Spiller < 0) return; // only an owned line is paid for
    textattr(0x2F);
    print(40, 26, "You pay $");
    print(Pay);
    print(40, 27, "for a cruise on ");
    print(GateNavn[GateNr].Navn);
    print(".");
    overfoer(SpillerNr, GateNr, Pay);
}

void fly(int SpillerNr, int GateNr, int AR) {
    flykort(GateNr);
    textattr(0x2E);
    eiesav(GateNr);
    avanse(GateNr);
    if (skal_betale(SpillerNr, GateNr, AR)) betalfly(SpillerNr, GateNr, eierantall(GateNr));
    avanse(GateNr);
}

void betalfly(int SpillerNr, int GateNr, int AntFly) {
    if (GateInfo[GateNr].Spiller < 0) return; // only an owned airline is paid for
    const int32_t Terning = Spillere[SpillerNr].SistTerning;
    const int32_t Pay = AntFly == 1 ? 400 * Terning : AntFly == 2 ? 1000 * Terning : 0;
    textattr(0x2F);
    print(40, 26, "You pay $");
    print(Pay);
    print(40, 27, "for a flight with ");
    print(GateNavn[GateNr].Navn);
    print(".");
    overfoer(SpillerNr, GateNr, Pay);
}

void fengsel(int Nr, int AR) {
    if (AR != 0) return;
    spiller& s = Spillere[Nr];
    textattr(0x70);
    settdac(7, 63, 63, 63);
    topprad(3);
    for (int y = 4; y <= 13; ++y) tomrad(y);
    innrad(6, "   You are put into jail.   ");
    innrad(8, "       Pay $10000 or        ");
    innrad(10, "       get a double.        ");
    bunnrad(14);
    if (s.FI != 0) {
        ventkb();
        topprad(3);
        for (int y = 4; y <= 15; ++y) tomrad(y);
        innrad(7, "     But sence you have     ");
        innrad(9, "    bought the police you   ");
        innrad(11, "   dont have to spend any   ");
        innrad(13, "        time inside.        ");
        bunnrad(16);
    } else {
        s.F = 1;
        s.NPos = 11;
    }
    textattr(0x2E);
}
