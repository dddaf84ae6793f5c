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
#include "pc/dos.h"
#include "pc/keyscript.h"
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

class GameTest : public ::testing::Test {
  protected:
    GameTest() : m(fe) {
        dos::bind(&m);
        GateInfo = std::make_unique<gate[]>(41);
        Spillere = std::make_unique<spiller[]>(6);
        LykkeKort = std::make_unique<kort[]>(50);
        for (auto& a : Aksjer)
            a = aksjer();
        fyropp();
        settype(NrType);
        const char* const navn[10] = {"Blue",  "Pink",   "Green", "Grey",  "Red",
                                      "White", "Yellow", "Brown", "Ships", "Airline"};
        for (int t = 0; t < 10; ++t)
            Aksjer[t].settnavn(navn[t]);
        AntSpillere = 0;
        dos::textmode(64);
    }
    ~GameTest() override {
        GateInfo.reset();
        Spillere.reset();
        LykkeKort.reset();
        dos::bind(nullptr);
    }

    // Keys in key notation, typed when the program waits for them. When they run out
    // while the program waits, getch throws pc::ProgramExit{3}.
    void type(const std::string& notation) {
        pc::KeyScript s;
        pc::KeyScriptError err;
        ASSERT_TRUE(pc::parse_key_script(notation, s, err)) << err.message;
        m.set_script(std::move(s.keys));
    }

    // Text of a screen row (1-based), 80 characters, CP437 bytes.
    std::string row(int y) const {
        std::string s;
        for (int x = 0; x < 80; ++x)
            s += static_cast<char>(m.vga.cell(x, y - 1).ch);
        return s;
    }
    std::string text_at(int x, int y, int len) const { return row(y).substr(x - 1, len); }
    uint8_t attr_at(int x, int y) const { return m.vga.cell(x - 1, y - 1).attr; }

    // The texts that stood at (x, y) in the frames shown so far, each `len` long.
    std::vector<std::string> shown_at(int x, int y, int len) const {
        std::vector<std::string> out;
        for (const auto& f : fe.frames)
            out.push_back(f[y - 1].substr(x - 1, len));
        return out;
    }

    FrameLog fe;
    pc::Machine m;
};
