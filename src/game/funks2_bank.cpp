// The bank: the price list, the bank menu, the holdings table and the share dialogs.
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "brakvik.h"
#include "funks2.h"
#include "funks2_felt.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "pc/dos.h"
#include "tilvalg.h"

using namespace dos;

namespace {

// Double-line box pieces of the DOS code page.
constexpr char HjoerneOV = '\xC9';
constexpr char HjoerneOH = '\xBB';
constexpr char HjoerneNV = '\xC8';
constexpr char HjoerneNH = '\xBC';
constexpr char Vannrett = '\xCD';
constexpr char Loddrett = '\xBA';

// A row of the 38-column box: the two ends around 36 fill characters.
std::string boksrad(char Venstre, char Fyll, char Hoeyre) {
    return Venstre + std::string(36, Fyll) + Hoeyre;
}

// The largest count a player can type: counts are 16-bit.
constexpr int32_t MestAntall = INT16_MAX;

// Reads a number from Minst to Mest into the field at (x, y); anything else blanks the
// field and reads again. Nothing when Esc backs out of the dialog.
std::optional<int> lesmellom(int x, int y, int Bredde, int32_t Minst, int32_t Mest) {
    Tallfelt Feltet(x, y, Bredde);
    for (;;) {
        int32_t Tall = 0;
        const Felt Svar = Feltet.les(Tall);
        if (Svar == Felt::esc && Tilvalg.Komfort) return std::nullopt;
        if (Svar == Felt::tall && Tall >= Minst && Tall <= Mest) return Tall;
    }
}

// The stock type at (73, 5) and the count at (73, 6).
std::optional<int> lestype() {
    return lesmellom(73, 5, 3, 0, 9);
}
std::optional<int> lesantall(int32_t Mest) {
    return lesmellom(73, 6, 5, 0, Mest);
}

void bankhode(int SpillerNr) {
    clr40();
    textattr(0x2B);
    print(53, 1, "THE BANK");
    aksjeinfo(SpillerNr);
}

// The two questions of a share dialog, answered: a sale takes at most the holding. Esc in
// the type leaves the dialog (false); Esc in the count asks both again.
bool lesvalg(int SpillerNr, bool Salg, const char* Type, const char* Antall, int& Typen,
             int& Antallet) {
    for (;;) {
        bankhode(SpillerNr);
        textattr(0x2A);
        print(42, 5, Type);
        print(42, 6, Antall);
        textattr(7);
        const std::optional<int> T = lestype();
        if (!T) return false;
        const std::optional<int> N = lesantall(Salg ? Spillere[SpillerNr].Aksjer[*T] : MestAntall);
        if (!N) continue;
        Typen = *T;
        Antallet = *N;
        return true;
    }
}

} // namespace

void aksjekurser(int OppDater) {
    textattr(0x2F);
    print(1, 1, boksrad(HjoerneOV, Vannrett, HjoerneOH).c_str());
    const std::string Midt = boksrad(Loddrett, ' ', Loddrett);
    for (int y = 2; y <= 14; ++y)
        print(1, y, Midt.c_str());
    print(1, 15, boksrad(HjoerneNV, Vannrett, HjoerneNH).c_str());
    print(2, 2, "Name  Purc.  Sale   High  Low Volume");
    for (aksjer& A : Aksjer) {
        if (OppDater != 0) A.oppdater();
        A.skrivinfo();
    }
    textattr(0x2F);
}

void boers(int SpillerNr) {
    bankhode(SpillerNr);
    for (bool Ferdig = false; !Ferdig;) {
        textattr(0x2A);
        print(42, 3, "             Trykk:");
        print(42, 4, "Buy stocks     B");
        print(42, 5, "Sell stocks    S");
        print(42, 6, "Loan money     L");
        print(42, 7, "Pay back loan  P");
        print(42, 8, "Return         R");
        const int Tast = getch();
        if (Tast == 0) {
            // An extended key is one key: its scan code (F8 is 'B', Down is 'P') is not
            // a letter typed.
            getch();
            continue;
        }
        Ferdig = true;
        switch (std::toupper(Tast)) {
        case 'B':
            kjoepaksje(SpillerNr);
            break;
        case 'S':
            selgaksje(SpillerNr);
            break;
        case 'L':
            laan(SpillerNr);
            break;
        case 'P':
            betallaan(SpillerNr);
            break;
        case 'R':
            break;
        default:
            Ferdig = false; // the menu again, the holdings table as it is
            break;
        }
    }
    clr40();
}

void aksjeinfo(int SpillerNr) {
    const spiller& S = Spillere[SpillerNr];
    textattr(0x2B);
    print(40, 20, "Type .Name.Volume.Value at sale.");
    for (int A = 0; A < 10; ++A) {
        char Navn[20];
        Aksjer[A].finnavn(Navn);
        print(37, 21 + A, A);
        print(" ");
        print(Navn);
        print(48, 21 + A, S.Aksjer[A]);
        print("  ");
        print(Aksjer[A].avanse(S.Aksjer[A]));
    }
}

void kjoepaksje(int SpillerNr) {
    spiller& S = Spillere[SpillerNr];
    int Type = 0;
    int Antall = 0;
    if (!lesvalg(SpillerNr, false,
                 "What type are you bying     :", "How many do you want to buy :", Type, Antall)) {
        textattr(0x2B); // as the holdings table leaves it
        clr40();
        return;
    }
    aksjer& A = Aksjer[Type];
    const int32_t Pris = A.pris(Antall);
    textattr(0x2F);
    if (A.volum() < Antall) {
        print(42, 8, " Its not that many left.");
    } else if (S.Cash < Pris) {
        print(42, 8, "You aint got enough cash.");
        print(42, 9, " Loan some money or buy");
        print(42, 10, "    less stocks.");
    } else if (Antall != 0) {
        print(42, 8, "That will cost you $ ");
        print(Pris);
        S.Cash -= Pris;
        S.Aksjer[Type] = static_cast<int16_t>(S.Aksjer[Type] + Antall);
        A.kjoep(Antall);
        meld({Hendelsesslag::aksjekjoep, SpillerNr, -1, Type, Pris, Antall});
        aksjekurser(0);
    }
    aksjeinfo(SpillerNr);
    if (Antall != 0) ventkb();
    clr40();
}

void selgaksje(int SpillerNr) {
    spiller& S = Spillere[SpillerNr];
    int Type = 0;
    int Antall = 0;
    if (!lesvalg(SpillerNr, true, "What type are you selling     :",
                 "How many do you want to sell  :", Type, Antall)) {
        textattr(0x2B); // as the holdings table leaves it
        clr40();
        return;
    }
    const int32_t Inntekt = Aksjer[Type].salg(Antall);
    textattr(0x2F);
    print(42, 8, "You got $ ");
    print(Inntekt);
    S.Cash = penger(int64_t{S.Cash} + Inntekt);
    S.Aksjer[Type] = static_cast<int16_t>(S.Aksjer[Type] - Antall);
    if (Antall != 0) meld({Hendelsesslag::aksjesalg, SpillerNr, -1, Type, Inntekt, Antall});
    aksjekurser(0);
    aksjeinfo(SpillerNr);
    ventkb();
    clr40();
}
