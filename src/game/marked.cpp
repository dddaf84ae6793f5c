// The exchange form: two players, a square and an amount each, a summary, Y/N, the transfer.
#include "marked.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "brakvik.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "pc/dos.h"

using namespace dos;

namespace {

// Reads a number into the field of Bredde columns at (x, y) until it is one that Godtar
// takes. Anything else (text, an empty line, a number past 32 bits, a refused value) blanks
// the field, with whatever the echo wrote beyond it, and the number is read again.
template <typename Godtar> int32_t lesfelt(int x, int y, int Bredde, Godtar godtar) {
    for (;;) {
        gotoxy(x, y);
        int32_t Tall = 0;
        if (read_number(Tall) && godtar(Tall)) return Tall;
        const int Skrevet = std::max(Bredde, wherex() - x);
        print(x, y, std::string(static_cast<std::size_t>(Skrevet), ' ').c_str());
    }
}

bool hvilken_som_helst(int32_t) {
    return true;
}

// Lists the squares of player Nr from row 20 down, each line opened by Hode; returns them.
std::vector<int> listgater(int Nr, const char* Hode) {
    std::vector<int> Gater;
    for (int S = 1; S <= 40; ++S) {
        if (GateInfo[S].Spiller != Nr) continue;
        print(40, 20 + static_cast<int>(Gater.size()), Hode);
        print(static_cast<int32_t>(S));
        print(" is ");
        print(GateNavn[S].Navn);
        Gater.push_back(S);
    }
    return Gater;
}

bool blant(const std::vector<int>& Gater, int32_t GateNr) {
    return GateNr == 0 || std::find(Gater.begin(), Gater.end(), GateNr) != Gater.end();
}

// One side of the summary: who gets the square and the money, or "nothing.".
void oppsummer(int Rad, int Mottaker, int GateNr, int32_t Cash) {
    print(40, Rad, Spillere[Mottaker].Navn);
    print(" gets ");
    if (GateNr != 0) {
        print(GateNavn[GateNr].Navn);
        if (Cash != 0) {
            print(", and $");
            print(Cash);
        } else {
            print(".");
        }
    } else if (Cash != 0) {
        print(40, Rad + 1, "$");
        print(Cash);
    } else {
        print("nothing.");
    }
}

// A player's cash after paying Ut and receiving Inn. The amounts are typed freely, so the
// sum can leave 32 bits either way: it is held at the bounds of the money type.
int32_t ny_cash(int32_t Cash, int32_t Ut, int32_t Inn) {
    return penger(int64_t{Cash} - Ut + Inn);
}

} // namespace

Avtale Forslag;

void marked(int SpillerNr) {
    static_cast<void>(SpillerNr); // any two players may trade, not only the one whose turn it is
    const auto spiller_i_spillet = [](int32_t S) { return S >= 0 && S < AntSpillere; };

    int Spiller1 = 0;
    int GateNr1 = 0;
    int32_t Cash1 = 0;
    int Spiller2 = 0;
    int GateNr2 = 0;
    int32_t Cash2 = 0;
    for (;;) {
        clr40();
        textattr(0x2B);
        print(45, 2, "EXCHANGE");

        textattr(0x2A);
        for (int S = 0; S < AntSpillere; ++S) {
            print(40, 14 + S, "Player ");
            print(static_cast<int32_t>(S));
            print(" is ");
            print(Spillere[S].Navn);
        }
        print(41, 4, "Player         :");
        print(41, 5, "offers street  :");
        print(41, 6, "and $          :");
        print(41, 8, "Player         :");
        print(41, 9, "gives street   :");
        print(41, 10, "and $          :");

        textattr(7);
        for (int y : {4, 5, 8, 9})
            print(57, y, "   ");
        for (int y : {6, 10})
            print(57, y, "       ");

        Spiller1 = lesfelt(57, 4, 3, spiller_i_spillet);
        textattr(0x2F);
        print(57, 4, Spillere[Spiller1].Navn);
        const std::vector<int> Gater1 = listgater(Spiller1, "Street ");
        textattr(7);
        GateNr1 = lesfelt(57, 5, 3, [&](int32_t G) { return blant(Gater1, G); });
        textattr(0x2F);
        print(57, 5, GateNavn[GateNr1].Navn);
        textattr(7);
        Cash1 = lesfelt(57, 6, 7, hvilken_som_helst);

        Spiller2 =
            lesfelt(57, 8, 3, [&](int32_t S) { return spiller_i_spillet(S) && S != Spiller1; });
        textattr(0x2F);
        print(57, 8, Spillere[Spiller2].Navn);
        for (std::size_t i = 0; i < Gater1.size(); ++i)
            print(40, 20 + static_cast<int>(i), "                              ");
        const std::vector<int> Gater2 = listgater(Spiller2, "Street  ");
        textattr(7);
        GateNr2 = lesfelt(57, 9, 3, [&](int32_t G) { return blant(Gater2, G); });
        textattr(0x2F);
        print(57, 9, GateNavn[GateNr2].Navn);
        textattr(7);
        Cash2 = lesfelt(57, 10, 7, hvilken_som_helst);

        textattr(0x2B);
        clr40();
        oppsummer(12, Spiller2, GateNr1, Cash1);
        oppsummer(GateNr2 != 0 ? 14 : 16, Spiller1, GateNr2, Cash2);
        print(40, 18, "Is this correct (Y/N)");
        Forslag = Avtale{Spiller1, GateNr1, Cash1, Spiller2, GateNr2, Cash2};
        const int Svar = getch();
        if (Svar == 0) getch(); // an extended key is one key: its scan code goes with it
        if (Svar == 'y' || Svar == 'Y') break;
    }

    if (GateNr1 != 0) {
        GateInfo[GateNr1].Spiller = static_cast<int16_t>(Spiller2);
        GateInfo[GateNr1].Ut = Cash2;
    }
    if (GateNr2 != 0) {
        GateInfo[GateNr2].Spiller = static_cast<int16_t>(Spiller1);
        GateInfo[GateNr2].Ut = Cash1;
    }
    Spillere[Spiller1].Cash = ny_cash(Spillere[Spiller1].Cash, Cash1, Cash2);
    Spillere[Spiller2].Cash = ny_cash(Spillere[Spiller2].Cash, Cash2, Cash1);
    clr40();
}
