// The port's switches that the game's modules read: set by the program for a run, all off
// in the game as it was.
#pragma once

struct Porttilvalg {
    // The comforts of a player at a keyboard (and of a recording of one): Esc backs out of
    // the game's dialogs, a refused number is blanked as wide as it was echoed, and the
    // port's notes at waits. Off, keys mean what they always meant, so scripts written for
    // that replay as written.
    bool Komfort = false;
    // The entry screen offers the computer players' levels (a game of this port's own, or a
    // recording of one); off, a computer is the one every older game had.
    bool Nivaaer = false;
};
extern Porttilvalg Tilvalg;
