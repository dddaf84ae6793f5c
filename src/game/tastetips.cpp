// The note's place on each of the four screens, and the cells it covers kept and put back.
#include "tastetips.h"

#include <cstring>
#include <exception>

#include "funks3.h"
#include "funks4.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tilvalg.h"

using namespace dos;

namespace {

const char* const Tips = "Press any key";

int modus() {
    return static_cast<int>(machine().vga.screen());
}

unsigned celle(int x, int y) {
    return static_cast<unsigned>(((y - 1) * 80 + (x - 1)) * 2);
}

// The brightest colour of the palette the graphics screen shows, for a note on any picture.
uint8_t lysest() {
    int Best = 0;
    int BestLys = -1;
    outp(0x3C7, 0);
    for (int i = 0; i < 256; ++i) {
        const int r = inp(0x3C9), g = inp(0x3C9), b = inp(0x3C9);
        const int Lys = 3 * r + 6 * g + b;
        if (Lys > BestLys) {
            BestLys = Lys;
            Best = i;
        }
    }
    return static_cast<uint8_t>(Best);
}

} // namespace

Skjermlapp::Skjermlapp(int x, int y, int Lengde)
    : x_(x), y_(y), modus_(modus()), unntak_(std::uncaught_exceptions()) {
    for (int i = 0; i < Lengde * 2; ++i)
        celler_.push_back(static_cast<char>(peekb(0xB800, celle(x, y) + static_cast<unsigned>(i))));
}

Skjermlapp::~Skjermlapp() {
    // A program ending in the wait leaves the screen as the player last saw it.
    if (std::uncaught_exceptions() > unntak_) return;
    tilbake();
}

void Skjermlapp::tilbake() {
    if (lagt_tilbake_) return;
    lagt_tilbake_ = true;
    if (modus() != modus_) return; // the screen was rebuilt: nothing of the note is left
    for (std::size_t i = 0; i < celler_.size(); ++i)
        pokeb(0xB800, celle(x_, y_) + static_cast<unsigned>(i), static_cast<uint8_t>(celler_[i]));
}

void skriv_merknad(int x, int y, const char* Tekst) {
    pc::Console& c = machine().console;
    const uint8_t Attr = c.attr();
    const int Cx = wherex(), Cy = wherey();
    // Light green on the screen's own background, or white where that is the text's colour.
    const uint8_t Forgrunn = (Attr & 0x0F) == 0x0A ? 0x0F : 0x0A;
    textattr((Attr & 0xF0) | Forgrunn);
    print(x, y, Tekst);
    textattr(Attr);
    gotoxy(Cx, Cy);
}

Tastetips::Tastetips() {
    // Only a person at this keyboard is asked for a key, never for a computer's: the read
    // that follows goes by the same look.
    if (!Tilvalg.Komfort || machine().keyboard_held_by_source()) return;
    const int Lengde = static_cast<int>(std::strlen(Tips));
    switch (machine().vga.screen()) {
    case pc::Screen::text80x50: // below the status panel, left of the right-hand panel
        lapp_.emplace(2, 48, Lengde);
        skriv_merknad(2, 48, Tips);
        break;
    case pc::Screen::text80x25: // below the throw-out's and the winner's lines
        lapp_.emplace(10, 14, Lengde);
        skriv_merknad(10, 14, Tips);
        break;
    case pc::Screen::unchained320x240: // the board's centre, under its name
        gprint_farge(70, 146, "PRESS ANY KEY", lysest());
        break;
    case pc::Screen::mode13h: // the graph's top right, across from its title
        gprint13_farge(227, 1, "PRESS ANY KEY", lysest());
        break;
    }
}
