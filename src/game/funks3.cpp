// The print family, the panel wipe, key waits and the function-key menu bars.
#include "funks3.h"

#include "brakvik.h"
#include "pc/dos.h"
#include "tastetips.h"

using namespace dos;

void print(const char* String) {
    cprintf("%s", String);
}

void print(int32_t Tall) {
    cprintf("%8ld", static_cast<long>(Tall));
}

void print(int32_t Tall, int Lang) {
    static_cast<void>(Lang); // kept by the callers; the field is always 8 wide
    print(Tall);
}

void print(int x, int y, int32_t Tall) {
    gotoxy(x, y);
    cprintf("%6ld", static_cast<long>(Tall));
}

void print(int x, int y, const char* String) {
    gotoxy(x, y);
    print(String);
}

void clr40() {
    for (int y = 1; y <= 15; ++y)
        print(40, y, "                                      ");
    for (int y = 16; y <= 49; ++y)
        print(30, y, "                                                ");
}

// getch itself waits, and lets the front end deliver the key; a kbhit poll would spin.
void ventkb() {
    const Tastetips Tips;
    getch();
}

bool kanbygge(int Nr, int Pos) {
    const int16_t Serie = GateInfo[Pos].Serie;
    int Antall = 0;
    int Minste = 0;
    for (int i = 1; i <= 40; ++i) {
        const gate& g = GateInfo[i];
        if (g.Serie != Serie || g.Spiller != Nr) continue;
        const int Bygg = g.Hus + 4 * g.Hotell;
        if (Antall == 0 || Bygg < Minste) Minste = Bygg;
        ++Antall;
    }
    const bool Hel = ((Serie == 1 || Serie == 8) && Antall == 2) || Antall == 3;
    if (!Hel) return false;
    return GateInfo[Pos].Hus + 4 * GateInfo[Pos].Hotell <= Minste;
}

namespace {

// A blank in the menu colour straight into text memory at (80, 50): writing it through
// the console would scroll the screen.
void hjoerne() {
    const unsigned Offset = (49 * 80 + 79) * 2;
    pokeb(0xB800, Offset, ' ');
    pokeb(0xB800, Offset + 1, 0x1F);
}

} // namespace

void vismeny(int Nr, int Type) {
    textattr(0x1F);
    print(1, 50, "                                                                             ");
    print(1, 50, "F1 Next ");
    const int Pos = Spillere[Nr].NPos;
    if (Type == 1 || Type == 4 || Type == 6) {
        if (GateInfo[Pos].Spiller == -1)
            print(12, 50, "F2 Buy ");
        else if (GateInfo[Pos].Spiller == Nr && Type == 1 && kanbygge(Nr, Pos))
            print(22, 50, "F3 House/Hotel");
    }
    print(36, 50, "F5 Board");
    if (Spillere[Nr].F != 0) print(25, 50, "F4 Pay ");
    print(46, 50, "F6 Exchange");
    print(58, 50, "F8 Bank");
    print(69, 50, "F10 More   ");
    hjoerne();
    textattr(0x2F);
}

void vismeny2() {
    textattr(0x1F);
    print(1, 50, "                                                                    ");
    print(1, 50, "F1 Return                       F3 Graph                          F10 Quit game");
    hjoerne();
    textattr(0x2F);
}

int lesmeny() {
    for (;;) {
        if (const int Tast = getch(); Tast != 0) {
            if (fri_tast_krok) fri_tast_krok(Tast);
            continue;
        }
        const int c = static_cast<int8_t>(getch());
        if (c > 68 || c < 58) continue;
        return c - 58;
    }
}
