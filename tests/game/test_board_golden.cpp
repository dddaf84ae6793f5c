// The board as players see it in a game: the generated pictures loaded the way start-up
// loads them, then drawn by the game's own board screen with tokens, hats, houses, a hotel
// and dice, kept as a golden picture so every change to the art or the drawing shows.
#include <cstdio>
#include <cstring>
#include <string>

#include "board_fixture.h"
#include "forside.h"
#include "funks3_brett.h"
#include "golden_png.h"

namespace {

class BoardGolden : public BoardTest {
  protected:
    BoardGolden() {
        Bilde1 = std::make_unique<uint8_t[]>(64000);
        Bilde2 = std::make_unique<uint8_t[]>(32000);
        Pal = std::make_unique<uint8_t[]>(768);
        Caps = std::make_unique<uint8_t[]>(1624);
        std::FILE* board = std::fopen(BRAKVIK_BUILD_DIR "/spillehi.raw", "rb");
        std::FILE* font = std::fopen(BRAKVIK_BUILD_DIR "/smlfntcp.raw", "rb");
        loaded = board && font && std::fseek(board, 32, SEEK_SET) == 0 &&
                 std::fread(Pal.get(), 1, 768, board) == 768 &&
                 std::fread(Bilde1.get(), 1, 44800, board) == 44800 &&
                 std::fread(Bilde2.get(), 1, 32000, board) == 32000 &&
                 std::fseek(font, 800, SEEK_SET) == 0 &&
                 std::fread(Caps.get(), 1, 1624, font) == 1624;
        for (std::FILE* f : {board, font})
            if (f) std::fclose(f);
    }
    ~BoardGolden() override {
        Bilde1.reset();
        Bilde2.reset();
        Pal.reset();
        Caps.reset();
        AntSpillere = 0;
    }

    // What the screen shows, with the DAC as the palette.
    golden::Picture shown() const {
        golden::Picture p;
        p.width = m.vga.gfx_width();
        p.height = m.vga.gfx_height();
        p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
        for (int y = 0; y < p.height; ++y)
            m.vga.shown_row(y, &p.pixels[static_cast<std::size_t>(y) * p.width]);
        for (int i = 0; i < 256; ++i) {
            const uint32_t argb = m.vga.dac_argb(i);
            for (int shift : {16, 8, 0})
                p.palette.push_back(static_cast<uint8_t>(argb >> shift));
        }
        return p;
    }

    bool loaded = false;
};

TEST_F(BoardGolden, BoardInPlay) {
    ASSERT_TRUE(loaded) << "the generated pictures are missing from " BRAKVIK_BUILD_DIR;
    const char* names[] = {"Kari", "ola", "P\x91l", "\x8Fse"}; // Kari, ola, Pæl, Åse
    AntSpillere = 4;
    const int positions[] = {12, 12, 31, 40};
    for (int p = 0; p < 4; ++p) {
        std::strcpy(Spillere[p].Navn, names[p]);
        Spillere[p].NPos = Spillere[p].GPos = static_cast<uint8_t>(positions[p]);
    }
    eie(2, 0, 4);
    eie(4, 0, 0, 1);
    eie(12, 1, 2);
    eie(6, 2);
    eie(29, 3);
    eie(38, 3, 1);
    forside(Bilde1.get(), Bilde2.get(), Pal.get());
    tahatter(); // the hats come from the picture on the screen, as at the opening
    viseiendom();
    tegnterning(3, 5, 0);
    golden::expect_golden("board-play", shown());
}

} // namespace
