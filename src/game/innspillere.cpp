// Player entry: the limits of the game and the players' names.
#include "innspillere.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "brakvik.h"
#include "funks2_felt.h"
#include "funks3.h"
#include "grenser.h"
#include "pc/dos.h"
#include "tilvalg.h"

using namespace dos;

namespace {

// What the first key of a name line asks for: F2 (a port's key) makes a computer player;
// with the levels offered, F2 a normal one, F3 an easy one and F4 a hard one.
constexpr int MaskinTast = -2, LettTast = -3, SterkTast = -4;

// The first key of a name: Enter (13) ends the list; F2 (or F3, F4 with the levels) as the
// line's very first key makes a computer player; any other extended key, or such a key after
// a key passed over, or a control key is not a character a name can start with, so it is
// passed over.
int foerstetegn() {
    for (bool Foerste = true;; Foerste = false) {
        const int c = getch();
        if (c == 0) {
            const int Skann = getch();
            if (!Foerste) continue;
            if (Skann == 60) return MaskinTast;
            if (Tilvalg.Nivaaer && Skann == 61) return LettTast;
            if (Tilvalg.Nivaaer && Skann == 62) return SterkTast;
            continue;
        }
        if (c == 13 || (c >= ' ' && c != 127)) return c;
    }
}

// A computer player's name by its line: letters the board font draws, ten at most, and
// no two alike.
const char* const MaskinNavn[6] = {"Robot", "Droid", "Golem", "Cyborg", "Automat", "Android"};
// An easy or a hard one says so in its name.
const char* const LettNavn[6] = {"EasyRobot", "EasyDroid", "EasyGolem", "EasyBorg", "EasyMech",
                                 "EasyAndro"};
const char* const SterkNavn[6] = {"HardRobot", "HardDroid", "HardGolem", "HardBorg", "HardMech",
                                  "HardAndro"};

} // namespace

void innspillere() {
    print(2, 2, "Brakvika");
    print(2, 3, "by Halvard 5kjelbre");
    print(10, 5, "Enter the upper limit for result (min 1,000,000)     :");
    print(10, 6, "Enter the lower limit for result (max -500,000)      :");
    print(10, 10, "Enter the names of the players (atleast two).");
    print(10, 18, "F2 as the first key of a name: a computer player.");
    if (Tilvalg.Nivaaer) print(10, 19, "F3 for an easy one, F4 for a hard one.");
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
    while (OGrense < MinsteOGrense)
        Oevre.les(OGrense);
    NGrense = 500000;
    Tallfelt Nedre(65, 6, 10);
    while (NGrense > HoyesteNGrense)
        Nedre.les(NGrense);

    textattr(0x2E);
    gotoxy(20, 11);
    // Counted afresh on every screen, so Enter on the first line gives no players.
    AntSpillere = 0;
    // Computers take their turns once the players are known; while the screen is filled in,
    // the keyboard is the people's.
    Spillerslag Slag[6] = {};
    for (Spillerslag& S : SpillerSlag)
        S = Spillerslag::person;
    for (int Teller = 0; Teller < 6;) {
        const int Tegn = foerstetegn();
        if (Tegn == 13) break;
        // The first character and up to 18 more: never more than the buffer holds.
        char Navnet[20];
        if (Tegn == MaskinTast || Tegn == LettTast || Tegn == SterkTast) {
            // Written as if typed: the first letter grey on black, the rest black on red.
            if (Tegn == MaskinTast) {
                std::strcpy(Navnet, MaskinNavn[Teller]);
                Slag[Teller] = Tilvalg.Nivaaer ? Spillerslag::middels : Spillerslag::maskin;
            } else if (Tegn == LettTast) {
                std::strcpy(Navnet, LettNavn[Teller]);
                Slag[Teller] = Spillerslag::lett;
            } else {
                std::strcpy(Navnet, SterkNavn[Teller]);
                Slag[Teller] = Spillerslag::sterk;
            }
            textattr(0x07);
            putch(Navnet[0]);
            textattr(0x40);
            print(Navnet + 1);
        } else {
            Navnet[0] = static_cast<char>(Tegn);
            textattr(0x07);
            putch(Tegn);
            gotoxy(21, 11 + Teller);
            textattr(0x40);
            read_word(Navnet + 1, sizeof Navnet - 1, Tilvalg.Komfort);
            if (Tilvalg.Komfort && last_line_escaped()) {
                // Esc takes back the name being typed: its line waits for a first key again.
                const int Ekko = wherex();
                textattr(0x07);
                print(20, 11 + Teller, "          ");
                textattr(0x2E);
                if (Ekko > 30) print(30, 11 + Teller, std::string(Ekko - 30, ' ').c_str());
                gotoxy(20, 11 + Teller);
                continue;
            }
        }
        const std::size_t Lengde = strnlen(Navnet, 10);
        std::memcpy(Spillere[Teller].Navn, Navnet, Lengde);
        Spillere[Teller].Navn[Lengde] = '\0';
        ++Teller;
        gotoxy(20, 11 + Teller);
        AntSpillere = static_cast<int16_t>(Teller);
    }
    std::memcpy(SpillerSlag, Slag, sizeof Slag);
}
