// Loans: the interest at the start of a turn, and borrowing and paying back in the bank.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "brakvik.h"
#include "funks2.h"
#include "funks2_felt.h"
#include "funks2_penger.h"
#include "funks3.h"
#include "pc/dos.h"

using namespace dos;

void renter(int SpillerNr) {
    spiller& S = Spillere[SpillerNr];
    // The interest is rounded to a float before it is added; the sum is truncated. A loan
    // near the top of the range stops there.
    const float Renter = static_cast<float>(S.Laan / 25.0);
    S.Laan = penger(static_cast<int64_t>(static_cast<double>(S.Laan) + Renter));
}

namespace {

// The part of a loan that both the loan and the cash can take without leaving the 32-bit
// range, so that the two always change by the same amount.
int32_t laanbart(const spiller& S, int32_t Beloep) {
    constexpr int64_t Minst = std::numeric_limits<int32_t>::min();
    constexpr int64_t Mest = std::numeric_limits<int32_t>::max();
    const int64_t Opp = std::min(Mest - S.Laan, Mest - S.Cash);
    const int64_t Ned = std::max(Minst - S.Laan, Minst - S.Cash);
    return static_cast<int32_t>(std::clamp<int64_t>(Beloep, Ned, Opp));
}

} // namespace

void laan(int SpillerNr) {
    spiller& S = Spillere[SpillerNr];
    clr40();
    textattr(0x2E);
    print(42, 5, "How much do you want:");
    textattr(7);
    int32_t Beloep = 0;
    Tallfelt Feltet(63, 5, 9);
    Felt Svar;
    do {
        Svar = Feltet.les(Beloep);
    } while (Svar == Felt::ugyldig);
    // Esc borrows nothing, as 0 does.
    if (Svar == Felt::tall) {
        Beloep = laanbart(S, Beloep);
        S.Laan += Beloep;
        S.Cash += Beloep;
        if (Beloep != 0) meld({Hendelsesslag::laan, SpillerNr, -1, 0, Beloep});
    }
    textattr(0x2E);
    clr40();
}

void betallaan(int SpillerNr) {
    spiller& S = Spillere[SpillerNr];
    clr40();
    Tallfelt Feltet(66, 5, 9);
    for (;;) {
        textattr(0x2E);
        print(42, 5, "How much are you paying:");
        textattr(7);
        int32_t Beloep = 0;
        const Felt Svar = Feltet.les(Beloep);
        // With a loan below zero no amount passes the tests below: Esc is the way out,
        // and it pays nothing.
        if (Svar == Felt::esc) break;
        if (Svar == Felt::ugyldig) continue;
        if (S.Cash < Beloep) {
            textattr(0x2E);
            print(42, 6, "You havent got that much.");
            delay(1000);
            print(42, 6, "                         ");
            continue;
        }
        if (Beloep < 0 || Beloep > S.Laan) {
            textattr(0x2E);
            print(42, 6, "You cant pay back more than your loan.");
            delay(1000);
            print(42, 6, "                                      ");
            continue;
        }
        // 0 <= Beloep <= Cash and Beloep <= Laan: neither difference can overflow.
        S.Laan -= Beloep;
        S.Cash -= Beloep;
        if (Beloep != 0) meld({Hendelsesslag::nedbetaling, SpillerNr, -1, 0, Beloep});
        break;
    }
    textattr(0x2E);
    clr40();
}
