// Buying squares and buildings.
#include "kjoep.h"

#include <cstdint>

#include "brakvik.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "pc/dos.h"

using namespace dos;

// Every refusal returns 1 before ownership or money changes; a purchase sets the owner, takes the
// price from Cash, adds it to the square's Ut and reports it through meld.
int kjoep(int Nr, int Gate) {
    gate& g = GateInfo[Gate];
    spiller& s = Spillere[Nr];
    if (g.Spiller != -1) {
        print(2, 26, "Thisone is allready sold.      ");
        delay(1000);
        print(2, 26, "                               ");
        print(2, 27, "                               ");
        return 1;
    }
    const int Type = NrType[Gate];
    if (Type != 1 && Type != 4 && Type != 6) {
        vismeny(Nr, Type);
        return 1;
    }
    // The price is twice Pans, doubled in 64 bits so it cannot overflow; cash exactly equal to it
    // is enough.
    if (2 * int64_t{g.Pans} > s.Cash) {
        litepeng(Nr);
        return 1;
    }
    g.Spiller = static_cast<int16_t>(Nr);

    // Ferry lines and airlines are paid at their fixed prices, which the board's Pans match.
    int32_t Pris = 0;
    if (Type == 1) {
        Pris = static_cast<int32_t>(2 * int64_t{g.Pans}); // not above Cash, so in range
        print(2, 27, "For $ ");
        print(Pris);
    } else if (Type == 4) {
        Pris = 20000;
        print(2, 27, "For $ 20000");
    } else {
        Pris = 15000;
        print(2, 27, "For $ 15000");
    }
    s.Cash = penger(int64_t{s.Cash} - Pris);
    g.Ut = penger(int64_t{g.Ut} + Pris);
    meld({Hendelsesslag::kjoep, Nr, -1, Gate, Pris});

    textattr(0x2E);
    print(2, 26, "You buy ");
    print(GateNavn[Gate].Navn);
    return 0;
}

void litepeng(int SpillerNr) {
    static_cast<void>(SpillerNr); // the notice is the same for everybody
    print(2, 26, "You dont have enough. Loan some more.");
    ventkb();
    print(2, 26, "                                     ");
}

void hutell(int Nr, int Gate) {
    gate& g = GateInfo[Gate];
    if (g.Spiller != Nr || NrType[Gate] != 1) return;
    // Has to come before kanbygge: with hotels on the whole group every street counts four, so
    // that test would pass and a house would be added beside the hotel.
    if (g.Hotell == 1) {
        print(2, 27, "This street is filled up.");
        return;
    }
    if (!kanbygge(Nr, Gate)) return;
    // Hus stays within 0 to 4: 3 becomes 4, while 4 gives 5 % 5 = 0.
    g.Hus = static_cast<int16_t>((g.Hus + 1) % 5);
    if (g.Hus == 0) ++g.Hotell; // the fifth purchase: four houses become the hotel
    spiller& s = Spillere[Nr];
    s.Cash = penger(int64_t{s.Cash} - g.Hutell);
    g.Ut = penger(int64_t{g.Ut} + g.Hutell);
    // Streets that already had a hotel returned above, so a nonzero Hotell here means this
    // purchase made it.
    meld({g.Hotell == 0 ? Hendelsesslag::hus : Hendelsesslag::hotell, Nr, -1, Gate, g.Hutell});
    print(2, 27, g.Hotell == 0 ? "You buy a house." : "You buy a hotel.");
}
