// The player's result: the status panel that computes and stores it, and the summary that
// names the best one when the players quit.
#include <cstdint>

#include "brakvik.h"
#include "funks2.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "pc/dos.h"

using namespace dos;

namespace {

// Streets at their purchase price (twice the pledge) and the buildings at their price.
int64_t eiendommer(int SpillerNr) {
    int64_t Sum = 0;
    for (int i = 1; i <= 40; ++i) {
        const gate& G = GateInfo[i];
        if (G.Spiller != SpillerNr) continue;
        Sum += 2 * int64_t{G.Pans} + int64_t{G.Hus} * G.Hutell + int64_t{G.Hotell} * G.Hutell;
    }
    return Sum;
}

// The sale price is truncated per share before it is multiplied, unlike a real sale.
int64_t aksjeverdi(const spiller& S) {
    int64_t Sum = 0;
    for (int T = 0; T < 10; ++T)
        Sum += static_cast<int64_t>(Aksjer[T].finnpris()) * S.Aksjer[T];
    return Sum;
}

} // namespace

void spillerinfo(int SpillerNr, int NySpiller) {
    spiller& S = Spillere[SpillerNr];
    textattr(0x2E);
    if (S.Cash < 0) {
        meld({Hendelsesslag::tvangslaan, SpillerNr, -1, 0, S.Cash});
        S.Laan = penger(int64_t{S.Laan} - S.Cash + 5000);
        S.Cash = 0;
        print(2, 26, "You did not have enough cash.");
        print(2, 27, "A loan is fixed, with a $5000 fee.");
    }
    print(2, 18, S.Navn);
    if (NySpiller == 0) print(" got doubles.");
    print(2, 19, "Cash      :$");
    print(S.Cash, 8);
    if (S.F == 0) {
        S.GPos = S.NPos;
    } else {
        print(2, 25, "You are in jail. Pay $10000 or get a double.");
        S.GPos = 11;
        S.NPos = 11;
        if (NySpiller == 0) {
            print(2, 25, "You got out of jail.                                 ");
            S.F = 0;
        }
    }
    const int32_t Eiendom = penger(eiendommer(SpillerNr));
    print(2, 20, "Properties:$");
    print(Eiendom, 8);
    const int32_t Aksjeverdi = penger(aksjeverdi(S));
    print(2, 21, "Stocks    :$");
    print(Aksjeverdi, 8);
    print(2, 22, "Loan      :$");
    print(S.Laan, 8);
    const int32_t Resultat = penger(int64_t{S.Cash} + Aksjeverdi + Eiendom - S.Laan);
    textattr(0x2F);
    print(2, 23, "Result    :$");
    print(Resultat, 8);
    S.Resultat = Resultat;
    textattr(0x2E);
}

void avslutt() {
    textattr(0x2F);
    clrscr();
    int Best = 0;
    for (int S = 0; S < AntSpillere; ++S)
        if (Spillere[S].Resultat > Spillere[Best].Resultat) Best = S;
    print(10, 10, "The one with the best result was ");
    print(Spillere[Best].Navn);
    print(".");
    ventkb();
    textattr(7);
    clrscr();
}
