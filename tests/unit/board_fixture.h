// A virtual PC with the game's records allocated and set up as at the game opening, for
// tests of the panels, menus and tables that read the board and the players.
#pragma once

#include <memory>

#include "brakvik.h"
#include "machine_fixture.h"

class BoardTest : public MachineTest {
  protected:
    BoardTest() {
        GateInfo = std::make_unique<gate[]>(41);
        Spillere = std::make_unique<spiller[]>(6);
        LykkeKort = std::make_unique<kort[]>(50);
        for (auto& a : Aksjer)
            a = aksjer();
        fyropp();
        settype(NrType);
        dos::textmode(64);
    }
    ~BoardTest() override {
        GateInfo.reset();
        Spillere.reset();
        LykkeKort.reset();
    }

    // Gives square `Pos` to player `Nr` with its houses and hotel.
    static void eie(int Pos, int Nr, int Hus = 0, int Hotell = 0) {
        GateInfo[Pos].Spiller = static_cast<int16_t>(Nr);
        GateInfo[Pos].Hus = static_cast<int16_t>(Hus);
        GateInfo[Pos].Hotell = static_cast<int16_t>(Hotell);
    }
};
