// The exchange form: two players, a square and an amount each, a summary, Y/N, the transfer.
#include "marked.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "brakvik.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "pc/dos.h"
#include "tastetips.h"
#include "tilvalg.h"

using namespace dos;

namespace {

// Reads a number into the field of Bredde columns at (x, y) until it is one that Godtar
// takes. Anything else (text, an empty line, a number past 32 bits, a refused value) blanks
// the field, with whatever the echo wrote beyond it, and the number is read again. Nothing
// when Esc backs out of the form.
template <typename Godtar> std::optional<int32_t> lesfelt(int x, int y, int Bredde, Godtar godtar) {
    for (;;) {
        gotoxy(x, y);
        int32_t Tall = 0;
        if (read_number(Tall) && godtar(Tall)) return Tall;
        if (last_line_escaped() && Tilvalg.Komfort) return std::nullopt;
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


enum class Skjema { utfylt, forfra, forlat };

bool spiller_i_spillet(int32_t S) {
    return S >= 0 && S < AntSpillere;
}

// Reads the six fields into A. Esc in the first field leaves the exchange as it was; in a
// later one, the form starts again.
Skjema fyll_ut(Avtale& A) {
    const std::optional<int32_t> Spiller1 = lesfelt(57, 4, 3, spiller_i_spillet);
    if (!Spiller1) return Skjema::forlat;
    A.Spiller1 = *Spiller1;
    textattr(0x2F);
    print(57, 4, Spillere[A.Spiller1].Navn);
    const std::vector<int> Gater1 = listgater(A.Spiller1, "Street ");
    textattr(7);
    const std::optional<int32_t> GateNr1 =
        lesfelt(57, 5, 3, [&](int32_t G) { return blant(Gater1, G); });
    if (!GateNr1) return Skjema::forfra;
    A.GateNr1 = *GateNr1;
    textattr(0x2F);
    print(57, 5, GateNavn[A.GateNr1].Navn);
    textattr(7);
    const std::optional<int32_t> Cash1 = lesfelt(57, 6, 7, hvilken_som_helst);
    if (!Cash1) return Skjema::forfra;
    A.Cash1 = *Cash1;

    const std::optional<int32_t> Spiller2 =
        lesfelt(57, 8, 3, [&](int32_t S) { return spiller_i_spillet(S) && S != A.Spiller1; });
    if (!Spiller2) return Skjema::forfra;
    A.Spiller2 = *Spiller2;
    textattr(0x2F);
    print(57, 8, Spillere[A.Spiller2].Navn);
    // A line of the first list can be longer than the second's: blanked to the panel's edge,
    // so that none of it shows through.
    for (std::size_t i = 0; i < Gater1.size(); ++i)
        print(40, 20 + static_cast<int>(i), "                                      ");
    const std::vector<int> Gater2 = listgater(A.Spiller2, "Street  ");
    textattr(7);
    const std::optional<int32_t> GateNr2 =
        lesfelt(57, 9, 3, [&](int32_t G) { return blant(Gater2, G); });
    if (!GateNr2) return Skjema::forfra;
    A.GateNr2 = *GateNr2;
    textattr(0x2F);
    print(57, 9, GateNavn[A.GateNr2].Navn);
    textattr(7);
    const std::optional<int32_t> Cash2 = lesfelt(57, 10, 7, hvilken_som_helst);
    if (!Cash2) return Skjema::forfra;
    A.Cash2 = *Cash2;
    return Skjema::utfylt;
}

// The port's note of a refused deal, with the input comforts: who said no, for a moment,
// before the form starts again (a computer's answer would otherwise go unseen).
void avslag(const Avtale& A) {
    if (!Tilvalg.Komfort) return;
    const int Svarte = SpillerNr == A.Spiller2 ? A.Spiller1 : A.Spiller2;
    const char* const Navn = Spillere[Svarte].Navn;
    std::string Tekst(Navn, strnlen(Navn, sizeof Spillere[Svarte].Navn));
    Tekst += " says no.";
    skriv_merknad(40, 19, Tekst.c_str());
    delay(1500);
}

} // namespace

Avtale Forslag;

void marked(int SpillerNr) {
    static_cast<void>(SpillerNr); // any two players may trade, not only the one whose turn it is

    Avtale A;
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

        const Skjema Utfall = fyll_ut(A);
        // The panel is cleared in the colours the summary leaves, as after an answer.
        textattr(0x2B);
        if (Utfall == Skjema::forlat) {
            clr40();
            return;
        }
        if (Utfall == Skjema::forfra) continue;

        clr40();
        oppsummer(12, A.Spiller2, A.GateNr1, A.Cash1);
        oppsummer(A.GateNr2 != 0 ? 14 : 16, A.Spiller1, A.GateNr2, A.Cash2);
        print(40, 18, "Is this correct (Y/N)");
        Forslag = A;
        const int Svar = getch();
        if (Svar == 0) getch(); // an extended key is one key: its scan code goes with it
        if (Svar == 'y' || Svar == 'Y') break;
        avslag(A);
    }
    overfoer(A);
    clr40();
}

void overfoer(const Avtale& A) {
    if (A.GateNr1 != 0) {
        GateInfo[A.GateNr1].Spiller = static_cast<int16_t>(A.Spiller2);
        GateInfo[A.GateNr1].Ut = A.Cash2;
    }
    if (A.GateNr2 != 0) {
        GateInfo[A.GateNr2].Spiller = static_cast<int16_t>(A.Spiller1);
        GateInfo[A.GateNr2].Ut = A.Cash1;
    }
    if (!A.tom()) {
        meld({Hendelsesslag::bytte, A.Spiller1, A.Spiller2, A.GateNr1, A.Cash1});
        meld({Hendelsesslag::bytte, A.Spiller2, A.Spiller1, A.GateNr2, A.Cash2});
    }
    Spillere[A.Spiller1].Cash = ny_cash(Spillere[A.Spiller1].Cash, A.Cash1, A.Cash2);
    Spillere[A.Spiller2].Cash = ny_cash(Spillere[A.Spiller2].Cash, A.Cash2, A.Cash1);
}
