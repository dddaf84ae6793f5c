// Drawing a chance card and applying its effects, in their fixed order.
#include "lykkekort.h"

#include <cstdint>

#include "brakvik.h"
#include "funks2.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "kortramme.h"
#include "pc/dos.h"

using namespace dos;

void lykkekort(int Nr, int AR) {
    if (AR != 0) return;
    const int KortNr = dos::random(30);
    const kort& k = LykkeKort[KortNr];
    meld({Hendelsesslag::lykkekort, Nr, -1, KortNr});
    spiller& s = Spillere[Nr];

    // The card is pale blue: light grey stays so until the next mode set.
    textattr(112);
    settdac(7, 43, 43, 63);
    topprad(19);
    for (int y = 20; y <= 24; ++y) tomrad(y);
    bunnrad(25);
    for (int i = 0; i < 4; ++i) print(41, 20 + i, k.Tekst[i]);

    s.Cash = penger(int64_t{s.Cash} + k.DC);
    if (k.NP != 0) s.NPos = static_cast<uint8_t>(k.NP);
    if (k.FI != 0) s.FI = 1;
    if (k.AT != 0) {
        for (int T = 0; T < 10; ++T) {
            Aksjer[T].frigjoer(s.Aksjer[T]);
            s.Aksjer[T] = 0;
        }
        aksjekurser(0);
    }
    if (k.EL != 0) s.EL = 1;
    if (k.BT != 0) {
        for (int i = 1; i <= 40; ++i) {
            if (GateInfo[i].Spiller != Nr) continue;
            GateInfo[i].Hus = 0;
            GateInfo[i].Hotell = 0;
        }
    }
    if (k.F != 0) {
        if (s.FI != 0) {
            ventkb();
            print(41, 20, "    But sence you have");
            print(41, 21, "  jail-immunity you dont");
            print(41, 22, " have to do any time inside.");
        } else {
            s.F = 1;
            s.NPos = 11;
        }
    }

    textattr(46);
    ventkb();
    clr40();
}
