// Player entry: the limits of the game and the players' names.
#include "innspillere.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "brakvik.h"
#include "funks2_felt.h"
#include "funks3.h"
#include "pc/dos.h"

using namespace dos;

namespace {

// The first key of a name: Enter (13) ends the list; an extended key or a control key is
// not a character a name can start with, so it is passed over.
int foerstetegn() {
    for (;;) {
        const int c = getch();
        if (c == 0) {
            getch();
            continue;
        }
        if (c == 13 || (c >= ' ' && c != 127)) return c;
    }
}

} // namespace

void innspillere() {
    print(2, 2, "Brakvika");
    print(2, 3, "by Halvard 5kjelbre");
    print(10, 5, "Enter the upper limit for result (min 1,000,000)     :");
    print(10, 6, "Enter the lower limit for result (max -500,000)      :");
    print(10, 10, "Enter the names of the players (atleast two).");
    for (int i = 0; i < 6; ++i) {
        gotoxy(10, 11 + i);
        cprintf("Player %d:", i + 1);
    }
    textattr(0x07);
    for (int i = 0; i < 6; ++i)
        print(20, 11 + i, "          ");
    print(65, 5, "          ");
    print(65, 6, "          ");

    // Text that is not a number leaves the limit out of range, so it is asked again.
    OGrense = -1000000;
    Tallfelt Oevre(65, 5, 10);
    while (OGrense < 1000000)
        Oevre.les(OGrense);
    NGrense = 500000;
    Tallfelt Nedre(65, 6, 10);
    while (NGrense > -500000)
        Nedre.les(NGrense);

    textattr(0x2E);
    gotoxy(20, 11);
    // Counted afresh on every screen, so Enter on the first line gives no players.
    AntSpillere = 0;
    for (int Teller = 0; Teller < 6;) {
        const int Tegn = foerstetegn();
        if (Tegn == 13) break;
        // The first character and up to 18 more: never more than the buffer holds.
        char Navnet[20];
        Navnet[0] = static_cast<char>(Tegn);
        textattr(0x07);
        putch(Tegn);
        gotoxy(21, 11 + Teller);
        textattr(0x40);
        read_word(Navnet + 1, sizeof Navnet - 1);
        if (input_comfort() && last_line_escaped()) {
            // Esc takes back the name being typed: its line waits for a first key again.
            const int Ekko = wherex();
            textattr(0x07);
            print(20, 11 + Teller, "          ");
            textattr(0x2E);
            if (Ekko > 30) print(30, 11 + Teller, std::string(Ekko - 30, ' ').c_str());
            gotoxy(20, 11 + Teller);
            continue;
        }
        const std::size_t Lengde = strnlen(Navnet, 10);
        std::memcpy(Spillere[Teller].Navn, Navnet, Lengde);
        Spillere[Teller].Navn[Lengde] = '\0';
        ++Teller;
        gotoxy(20, 11 + Teller);
        AntSpillere = static_cast<int16_t>(Teller);
    }
}
