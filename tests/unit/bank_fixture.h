// A virtual PC with the game's records set up as at the game opening (stocks named), whose
// front end keeps a copy of the text screen every time the program shows a frame: a
// message shown for a pause and then erased can still be checked afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brakvik.h"
#include "headless/headless_frontend.h"
#include "machine_fixture.h"
#include "pc/dos.h"
#include "pc/machine.h"

// Headless, and every frame shown (before each pause) kept as 50 rows of text.
class FrameLog : public frontends::HeadlessFrontend {
  public:
    FrameLog() : HeadlessFrontend(false) {}
    void present(pc::Machine& m) override {
        std::vector<std::string> rows;
        for (int y = 0; y < 50; ++y) {
            std::string r;
            for (int x = 0; x < 80; ++x)
                r += static_cast<char>(m.vga.cell(x, y).ch);
            rows.push_back(std::move(r));
        }
        frames.push_back(std::move(rows));
    }
    std::vector<std::vector<std::string>> frames;
};

class GameTest : public MachineTestOn<FrameLog> {
  protected:
    GameTest() {
        set_up_game_records();
        const char* const navn[10] = {"Blue",  "Pink",   "Green", "Grey",  "Red",
                                      "White", "Yellow", "Brown", "Ships", "Airline"};
        for (int t = 0; t < 10; ++t)
            Aksjer[t].settnavn(navn[t]);
        dos::textmode(64);
    }
    ~GameTest() override { release_game_records(); }

    // The texts that stood at (x, y) in the frames shown so far, each `len` long.
    std::vector<std::string> shown_at(int x, int y, int len) const {
        std::vector<std::string> out;
        for (const auto& f : fe.frames)
            out.push_back(f[y - 1].substr(x - 1, len));
        return out;
    }
};
