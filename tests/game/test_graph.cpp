// The result graph and its line walker, read back from the mode-13h screen: the walk of
// the 8-bit fraction, the scale, the worked points, the background, the names and the way
// back to the play screen.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "graf.h"
#include "linje.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// The background of the test picture: never colour 0 (the names' ink) nor 9..14 (lines).
uint8_t background(int x, int y) {
    return static_cast<uint8_t>(1 + (x + y) % 8);
}

} // namespace

class LineTest : public MachineTest {
protected:
    LineTest() { dos::bios_setmode(0x13); }

    // Every pixel of colour c, row by row.
    Pixels pixels_of(uint8_t c) const {
        Pixels found;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (m.vga.shown_pixel(x, y) == c) found.emplace_back(x, y);
        return found;
    }
};

TEST_F(LineTest, WalksTheFraction) {
    // The steep worked line: 37 pixels from (2, 44) down to (0, 80); the fraction of 20 a
    // row carries at the 13th and the 26th pixel.
    Pixels steep;
    for (int i = 0; i < 37; ++i)
        steep.emplace_back(i < 12 ? 2 : i < 25 ? 1 : 0, 44 + i);
    // The flat line 3 long, the exact diagonal, and a line to the left: 7 columns over
    // 2 rows, fraction (3 x 255) / 8 = 95, carrying at the 3rd and the 6th pixel.
    const Pixels flat = {{0, 80}, {1, 80}, {2, 80}};
    const Pixels diagonal = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    const Pixels leftwards = {{10, 5}, {9, 5}, {8, 6}, {7, 6}, {6, 6}, {5, 7}, {4, 7}, {3, 7}};
    struct Case {
        unsigned x0, y0, x1, y1;
        const Pixels* want;
    };
    const Pixels none;
    const Case cases[] = {
        {0, 80, 2, 44, &steep},      {2, 44, 0, 80, &steep},  {0, 80, 2, 80, &flat},
        {2, 80, 0, 80, &flat},       {3, 3, 0, 0, &diagonal}, {10, 5, 3, 7, &leftwards},
        {100, 100, 100, 100, &none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")");
        dos::bios_setmode(0x13);
        putline(c.x0, c.y0, c.x1, c.y1, 9);
        Pixels want = *c.want;
        std::sort(want.begin(), want.end(), [](auto a, auto b) {
            return std::pair(a.second, a.first) < std::pair(b.second, b.first);
        });
        EXPECT_EQ(pixels_of(9), want);
    }
}

TEST_F(LineTest, FirstPixelIsTheUpperEnd) {
    // A long line: 301 pixels, one a column, from the upper end; with deltax + deltay of
    // 258 or more the short axis can stop short of the far end.
    putline(0, 0, 300, 199, 9);
    EXPECT_EQ(m.vga.shown_pixel(0, 0), 9);
    EXPECT_EQ(pixels_of(9).size(), 301u);
    // 300 + 199 >= 258: the fraction (200 x 255) / 301 = 169 reaches row 198, not 199.
    EXPECT_EQ(m.vga.shown_pixel(300, 198), 9);
}

class GraphTest : public BoardTest {
protected:
    GraphTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("brakvik-graf-" + std::to_string(::getpid()))),
          antall_(AntSpillere), runde_(RundeNr) {
        std::memcpy(resultater_, Resultater, sizeof Resultater);
        std::memset(Resultater, 0, sizeof Resultater);
        std::filesystem::create_directories(dir_);
        // Header, a palette whose 8-bit entry i is (i, 255 - i, 4 x (i mod 64)), pixels.
        std::ofstream f(dir_ / "graf.raw", std::ios::binary);
        f << std::string(32, 'H');
        for (int i = 0; i < 256; ++i)
            f << static_cast<char>(i) << static_cast<char>(255 - i)
              << static_cast<char>(4 * (i % 64));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                f << static_cast<char>(background(x, y));
        f.close();
        dos::set_current_dir(dir_.string());
        // A font whose every glyph is a solid 7 x 8 block of ink.
        Caps = std::make_unique<uint8_t[]>(1624);
    }
    ~GraphTest() override {
        dos::set_current_dir(".");
        std::filesystem::remove_all(dir_);
        Caps.reset();
        AntSpillere = antall_;
        RundeNr = runde_;
        std::memcpy(Resultater, resultater_, sizeof Resultater);
    }

    // Shows the graph and stops at its key wait, with the graph on the screen.
    void show() {
        EXPECT_THROW(graf(), pc::ProgramExit);
        ASSERT_EQ(m.vga.screen(), pc::Screen::mode13h);
    }
    int count(uint8_t c) const {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                n += m.vga.shown_pixel(x, y) == c;
        return n;
    }

    std::filesystem::path dir_;
    int16_t antall_;
    int16_t runde_;
    int32_t resultater_[6][320];
};

TEST_F(GraphTest, WorkedPointsAndScale) {
    // 1,000,000 is the largest magnitude: Scale is the float nearest 70 / 1,000,000, just
    // above it, so 500,000 lands at trunc(44.9999991) = 44 and 1,000,000 at 9, not 45 and 10.
    AntSpillere = 1;
    RundeNr = 3;
    const int32_t history[] = {0, 500000, 1000000, 1000000};
    std::copy(std::begin(history), std::end(history), Resultater[0]);
    show();
    for (auto [x, y] : {std::pair{0, 80}, {2, 44}, {4, 9}}) {
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
        EXPECT_EQ(m.vga.shown_pixel(x, y), 9);
    }
    EXPECT_EQ(m.vga.shown_pixel(2, 45), 9) << "the steep segment's 12th pixel";
    EXPECT_EQ(m.vga.shown_pixel(1, 56), 9) << "the 13th moved one column left";
    EXPECT_EQ(m.vga.shown_pixel(4, 10), 9);
    EXPECT_NE(m.vga.shown_pixel(4, 8), 9);
    // Two segments of 37 and 36 pixels that share (2, 44); slot 3 is scanned, not drawn.
    EXPECT_EQ(count(9), 72);
}

TEST_F(GraphTest, NegativeExtremeSetsTheScale) {
    // -2,000,000 is the largest magnitude: it lands 70 below the zero line, and 1,000,000
    // 35 above it, truncated from 44.999999 to 44.
    AntSpillere = 2;
    RundeNr = 2;
    Resultater[0][0] = 1000000;
    Resultater[0][1] = -2000000;
    show();
    EXPECT_EQ(m.vga.shown_pixel(0, 44), 9);
    EXPECT_EQ(m.vga.shown_pixel(2, 150), 9);
    // Player 1 stays at 0 and is drawn after player 0: his line along y = 80 wins at
    // (1, 80), where player 0's line crosses it.
    EXPECT_EQ(m.vga.shown_pixel(0, 80), 10);
    EXPECT_EQ(m.vga.shown_pixel(1, 80), 10);
    EXPECT_EQ(m.vga.shown_pixel(2, 80), 10);
}

TEST_F(GraphTest, AllZeroRunsAlongTheZeroLine) {
    AntSpillere = 3;
    RundeNr = 6;
    show();
    for (int x = 0; x <= 10; ++x)
        EXPECT_EQ(m.vga.shown_pixel(x, 80), 11) << x;
    EXPECT_EQ(m.vga.shown_pixel(11, 80), background(11, 80));
    EXPECT_EQ(count(9) + count(10), 0) << "the last player's line covers the others";
    EXPECT_EQ(count(11), 11);
}

TEST_F(GraphTest, ShortHistoriesDrawNoLine) {
    AntSpillere = 2;
    for (int16_t runde : {0, 1}) {
        SCOPED_TRACE(runde);
        RundeNr = runde;
        Resultater[0][0] = Resultater[1][0] = 300000;
        show();
        for (uint8_t c = 9; c <= 14; ++c)
            EXPECT_EQ(count(c), 0) << int{c};
    }
}

TEST_F(GraphTest, BackgroundPaletteAndNames) {
    AntSpillere = 5;
    const char* navn[] = {"A", "BB", "C", "DDD", "E"};
    for (int p = 0; p < 5; ++p)
        std::strcpy(Spillere[p].Navn, navn[p]);
    RundeNr = 0;
    show();
    // The palette as 6-bit DAC values.
    for (int i : {0, 1, 9, 14, 200, 255}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.vga.dac(i, 0), i >> 2);
        EXPECT_EQ(m.vga.dac(i, 1), (255 - i) >> 2);
        EXPECT_EQ(m.vga.dac(i, 2), (4 * (i % 64)) >> 2);
    }
    EXPECT_EQ(m.vga.shown_pixel(0, 0), background(0, 0));
    EXPECT_EQ(m.vga.shown_pixel(319, 199), background(319, 199));
    EXPECT_EQ(m.vga.shown_pixel(100, 100), background(100, 100));
    // Names in ink 0, 7 pixels a letter: players 0-2 at x = 20, players 3-5 at x = 160,
    // rows 167, 177, 187.
    struct Name {
        int x, y, letters;
    };
    for (const Name& n : {Name{20, 167, 1}, Name{20, 177, 2}, Name{20, 187, 1}, Name{160, 167, 3},
                          Name{160, 177, 1}}) {
        SCOPED_TRACE(testing::Message() << n.x << ", " << n.y);
        EXPECT_EQ(m.vga.shown_pixel(n.x, n.y), 0);
        EXPECT_EQ(m.vga.shown_pixel(n.x + 7 * n.letters - 1, n.y + 7), 0);
        EXPECT_EQ(m.vga.shown_pixel(n.x + 7 * n.letters, n.y),
                  background(n.x + 7 * n.letters, n.y));
        EXPECT_EQ(m.vga.shown_pixel(n.x, n.y + 8), background(n.x, n.y + 8));
    }
    EXPECT_EQ(m.vga.shown_pixel(160, 187), background(160, 187)) << "no sixth player";
    EXPECT_EQ(count(0), 8 * 7 * 8);
}

TEST_F(GraphTest, KeyReturnsToThePlayScreen) {
    AntSpillere = 2;
    RundeNr = 4;
    type("x");
    graf();
    EXPECT_EQ(m.vga.screen(), pc::Screen::text80x50);
    EXPECT_EQ(attr_at(60, 30), 46);
    EXPECT_EQ(text_at(60, 30, 1), " ");
    // The price list is back, its prices unmoved.
    EXPECT_EQ(text_at(6, 4, 6), "   100");
}
