// Dice, the token's walk and the owner hats on the board screen.
#include "funks3_brett.h"

#include <cmath>

#include "brakvik.h"
#include "funks2_penger.h"
#include "modex.h"
#include "pc/dos.h"

using namespace dos;

namespace {

// Die 2 is die 1 moved 15 right and 5 down.
constexpr int Terning2X = 15;
constexpr int Terning2Y = 5;
// Colour of the dice faces in the board picture: pips drawn in it are wiped.
constexpr uint8_t FlateFarge = 195;

struct Prikk {
    int x, y;
};

// The pips of die 1 by face, top-left pixels.
constexpr Prikk Prikker[7][6] = {
    {},
    {{113, 56}},
    {{110, 55}, {116, 57}},
    {{110, 54}, {113, 56}, {116, 58}},
    {{110, 54}, {110, 58}, {116, 54}, {116, 58}},
    {{110, 54}, {110, 58}, {116, 54}, {116, 58}, {113, 56}},
    {{110, 54}, {113, 54}, {116, 54}, {110, 58}, {113, 58}, {116, 58}},
};

void tegnside(int Verdi, int dx, int dy, uint8_t Farge) {
    if (Verdi < 1 || Verdi > 6) return;
    for (int i = 0; i < Verdi; ++i)
        tegnprikk(Prikker[Verdi][i].x + dx, Prikker[Verdi][i].y + dy, Farge);
}

// The number of square Pos is drawn in palette index 95 + Pos; 95 belongs to no square.
void settrute(int Pos, uint8_t R, uint8_t G, uint8_t B) {
    if (drawless()) return;
    outp(0x3C8, 95 + Pos);
    outp(0x3C9, R);
    outp(0x3C9, G);
    outp(0x3C9, B);
}

void steg(int Nr, int Pos) {
    const spiller& S = Spillere[Nr];
    settrute(Pos, S.R, S.G, S.B);
    delay(100);
    settrute(Pos, 0, 0, 0);
    plottsp(Nr); // another player standing there shows again
}

// Centre of the hat of square G, on the ring at distance 110.
Prikk hattsenter(int G) {
    const double a = (G - 1) / 6.367 + 0.0785299198994817; // + half a square
    return {119 - static_cast<int>(110.0 * std::sin(a)),
            119 + static_cast<int>(110.0 * std::cos(a))};
}

} // namespace

void tegnprikk(int x, int y, uint8_t Farge) {
    const auto X = static_cast<unsigned>(x);
    const auto Y = static_cast<unsigned>(y);
    putpixel(X, Y, Farge);
    putpixel(X + 1, Y, Farge);
    putpixel(X + 1, Y + 1, Farge);
    putpixel(X, Y + 1, Farge);
}

void tegnterning(int T1, int T2, uint8_t Farge) {
    if (drawless()) return;
    tegnside(T1, 0, 0, Farge);
    tegnside(T2, Terning2X, Terning2Y, Farge);
}

void terning(int Nr, int16_t& T1, int16_t& T2) {
    for (int i = 0; i < 20; ++i) {
        delay(20);
        tegnterning(T1, T2, FlateFarge);
        T1 = static_cast<int16_t>(random(6) + 1);
        T2 = static_cast<int16_t>(random(6) + 1);
        tegnterning(T1, T2, 0);
    }
    spiller& S = Spillere[Nr];
    int Pos = S.GPos + T1 + T2;
    S.SistTerning = static_cast<uint8_t>(T1 + T2);
    if (Pos > 40) Pos -= 40;
    if (S.F == 0) S.NPos = static_cast<uint8_t>(Pos);
}

void flytt(int Nr) {
    spiller& S = Spillere[Nr];
    const int Start = S.GPos;
    const int Slutt = S.NPos;
    if (Slutt < Start) {
        for (int x = Start; x <= 40; ++x)
            steg(Nr, x);
        for (int x = 1; x < Slutt; ++x)
            steg(Nr, x);
        // Cash near the top of the range (a huge exchange) stays at the top.
        if (S.F == 0) S.Cash = penger(int64_t{S.Cash} + 20000);
    } else {
        for (int x = Start; x < Slutt; ++x)
            steg(Nr, x);
    }
    settrute(Slutt, S.R, S.G, S.B);
    plottsp(Nr);
}

void plottsp(int Nr) {
    for (int T = 0; T < AntSpillere; ++T)
        if (T != Nr) settrute(Spillere[T].NPos, Spillere[T].R, Spillere[T].G, Spillere[T].B);
}

void tahatter() {
    // A machine that draws nothing has no board on its screen: the hats come from the
    // picture forside() would have put there (its rows 0-139 are Bilde1, row after row).
    const uint8_t* Bilde = drawless() ? Bilde1.get() : nullptr;
    for (int Y = 0; Y < 66; ++Y)
        for (int X = 0; X < 10; ++X) {
            const uint8_t Farge =
                Bilde ? Bilde[(9 + Y) * 320 + 234 + X] : getpixel(234 + X, 9 + Y);
            Hatter[10 * Y + X] = Farge > 33 ? 0 : Farge; // only indices 1..33 belong to a hat
        }
}

void putthatt(unsigned x, unsigned y, int Farge) {
    // On the same centre the hats of players 2 and 3 sit one pixel higher, 4 and 5 two.
    const unsigned Topp = y - static_cast<unsigned>(Farge / 2) - 5;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            const uint8_t Punkt = Hatter[10 * (10 * Farge + r) + c];
            if (Punkt != 0) putpixel(x - 5 + c, Topp + r, Punkt);
        }
}

void viseiendom() {
    if (drawless()) return;
    for (int G = 1; G <= 40; ++G) {
        const bool Eiendom = NrType[G] == 1 || NrType[G] == 4 || NrType[G] == 6;
        if (!Eiendom || GateInfo[G].Spiller == -1) continue;
        const Prikk Senter = hattsenter(G);
        putthatt(static_cast<unsigned>(Senter.x), static_cast<unsigned>(Senter.y),
                 GateInfo[G].Spiller);
    }
}
