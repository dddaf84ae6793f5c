// A virtual PC with the game's records allocated and set up as at the game opening, for
// tests of the panels, menus and tables that read the board and the players.
#pragma once

#include <memory>

#include "brakvik.h"
#include "machine_fixture.h"

template <typename Frontend = QuietHeadless> class BoardTestOn : public MachineTestOn<Frontend> {
  protected:
    BoardTestOn() {
        set_up_game_records();
        dos::textmode(64);
    }
    ~BoardTestOn() override { release_game_records(); }

    // Gives square `Pos` to player `Nr` with its houses and hotel.
    static void eie(int Pos, int Nr, int Hus = 0, int Hotell = 0) {
        GateInfo[Pos].Spiller = static_cast<int16_t>(Nr);
        GateInfo[Pos].Hus = static_cast<int16_t>(Hus);
        GateInfo[Pos].Hotell = static_cast<int16_t>(Hotell);
    }
};

using BoardTest = BoardTestOn<>;
