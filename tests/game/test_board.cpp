// The board screen: house and hotel dots, owner hats and their capture from the picture, and
// forside's picture, names and palette.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <tuple>
#include <vector>

#include "board_fixture.h"
#include "forside.h"
#include "funks3_brett.h"
#include "funks4.h"
#include "modex.h"

namespace {

using Punkt = std::tuple<int, int, int>; // x, y, colour

class Board : public BoardTest {
  protected:
    // These globals outlive the test object, so players, bankruptcies, hats and glyphs are cleared
    // here to keep them out of the next test.
    ~Board() override {
        AntSpillere = 0;
        std::fill(std::begin(Konk), std::end(Konk), int16_t{0});
        std::memset(Hatter, 0, sizeof Hatter);
        Caps.reset();
    }

    // Every pixel of the unchained screen that is not 0.
    std::set<Punkt> lit() const {
        // Comparing the whole set catches stray pixels as well as missing ones, but something
        // drawn in colour 0 can't be seen this way.
        std::set<Punkt> s;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (const int c = m.vga.shown_pixel(x, y)) s.insert({x, y, c});
        return s;
    }

    // The box around the lit pixels: left, top, right, bottom.
    std::tuple<int, int, int, int> box() const {
        // The start values are an inside-out box. With nothing lit they come back unchanged and
        // match no real hat.
        int l = 320, t = 240, r = -1, b = -1;
        for (const auto& [x, y, c] : lit()) {
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        }
        return {l, t, r, b};
    }

    // Solid 10x10 hats, player p's in colour p + 1.
    static void solid_hats() {
        // Each player's hat takes 100 bytes, so bytes 0 to 99 hold 1 and bytes 500 to 599 hold 6.
        // None is 0, the transparent value, so box() finds a hat's full extent.
        for (int i = 0; i < 600; ++i)
            Hatter[i] = static_cast<uint8_t>(i / 100 + 1);
    }
};

TEST_F(Board, HouseAndHotelDotsSitOnTheirRing) {
    struct Case {
        int pos, hus, hotell;
        std::set<Punkt> dots;
    };
    // Houses are colour 3 and a hotel is colour 33, placed where the first house would be. The
    // dots follow the direction of play: leftwards along the bottom, up the left side, rightwards
    // along the top and down the right side.
    const Case cases[] = {
        {1, 4, 0, {{114, 214, 3}, {112, 214, 3}, {109, 214, 3}, {107, 214, 3}}},
        {1, 0, 1, {{114, 214, 33}}},
        {11, 4, 0, {{24, 114, 3}, {24, 112, 3}, {24, 109, 3}, {24, 107, 3}}},
        {11, 2, 0, {{24, 114, 3}, {24, 112, 3}}},
        {21, 4, 0, {{123, 24, 3}, {126, 24, 3}, {128, 24, 3}, {131, 24, 3}}},
        {31, 4, 0, {{214, 123, 3}, {214, 126, 3}, {214, 128, 3}, {214, 131, 3}}},
        {31, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "square " << c.pos << " houses " << c.hus << " hotel " << c.hotell);
        // Each case needs an empty screen, or the dots of the case before would be counted too.
        vgamode();
        eie(c.pos, 0, c.hus, c.hotell);
        puttbygg();
        EXPECT_EQ(lit(), c.dots);
        // Gives the square back, so that puttbygg finds only the next case's buildings.
        eie(c.pos, -1);
    }
}

TEST_F(Board, HatsAreCentredOnTheirSquares) {
    struct Case {
        int pos, type, x, y;
    };
    const Case cases[] = {
        {2, 1, 94, 225},   {4, 1, 62, 212},   {6, 4, 36, 190},   {7, 1, 26, 176},
        {9, 1, 13, 144},   {10, 1, 10, 127},  {12, 1, 13, 94},   {13, 6, 18, 77},
        {14, 1, 26, 62},   {15, 1, 36, 48},   {16, 4, 48, 36},   {17, 1, 62, 26},
        {19, 1, 94, 13},   {20, 1, 111, 10},  {22, 1, 144, 13},  {24, 1, 176, 26},
        {25, 1, 190, 36},  {26, 4, 202, 48},  {27, 1, 212, 62},  {28, 1, 220, 77},
        {29, 6, 225, 94},  {30, 1, 228, 111}, {32, 1, 225, 144}, {33, 1, 220, 161},
        {35, 1, 202, 190}, {36, 4, 190, 202}, {38, 1, 161, 220}, {40, 1, 127, 228},
    };
    solid_hats();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "square " << c.pos);
        EXPECT_EQ(NrType[c.pos], c.type);
        vgamode();
        eie(c.pos, 0);
        viseiendom();
        // A hat reaches from 5 pixels before its centre to 4 after it: square 2, centred at (94,
        // 225), covers 89 to 98 across and 220 to 229 down.
        EXPECT_EQ(box(), std::make_tuple(c.x - 5, c.y - 5, c.x + 4, c.y + 4));
        eie(c.pos, -1);
    }
}

TEST_F(Board, HigherPlayersHatsSitHigher) {
    solid_hats();
    struct Case {
        int owner, top;
    };
    // Every second player number lifts the hat by one pixel. Square 20 has its centre at y 10, so
    // players 0 and 1 start at row 5, players 2 and 3 at row 4, and players 4 and 5 at row 3.
    const Case cases[] = {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.owner);
        vgamode();
        eie(20, c.owner);
        viseiendom();
        EXPECT_EQ(box(), std::make_tuple(106, c.top, 115, c.top + 9));
        // The colour shows that the owner's own hat was drawn, not just a hat in the right place.
        EXPECT_EQ(m.vga.shown_pixel(106, c.top), c.owner + 1);
    }
}

TEST_F(Board, OnlyOwnedStreetsFerriesAndAirlinesGetHats) {
    solid_hats();
    vgamode();
    viseiendom();
    EXPECT_TRUE(lit().empty());
    // Owners on squares that cannot be owned are ignored: START, chance, tax, jail.
    for (int pos : {1, 3, 5, 11, 31})
        eie(pos, 2);
    viseiendom();
    EXPECT_TRUE(lit().empty());
}

TEST_F(Board, HatsAreCopiedFromTheLegendWithoutForeignColours) {
    vgamode();
    // The legend rectangle gets every value 0..255 in turn; its frame gets a colour of its own.
    auto value = [](int X, int Y) { return static_cast<uint8_t>((X + 10 * Y) * 7 % 256); };
    // One pixel more than the 10 x 66 legend on every side, which makes room for the frame.
    // Multiplying by 7, an odd number, makes any 256 cells in a row take all 256 values.
    for (int Y = -1; Y <= 66; ++Y)
        for (int X = -1; X <= 10; ++X) {
            // The frame's colour 5 is low enough to survive the copy, so a rectangle read one
            // pixel off would bring 5s into Hatter.
            const bool frame = X < 0 || X > 9 || Y < 0 || Y > 65;
            putpixel(static_cast<unsigned>(234 + X), static_cast<unsigned>(9 + Y),
                     frame ? 5 : value(X, Y));
        }
    tahatter();
    for (int Y = 0; Y < 66; ++Y)
        for (int X = 0; X < 10; ++X) {
            const uint8_t v = value(X, Y);
            // Values up to 33 are kept and higher ones become 0, which is transparent: cell 4
            // holds 28 and stays, cell 5 holds 35 and is cleared.
            ASSERT_EQ(Hatter[10 * Y + X], v > 33 ? 0 : v) << X << "," << Y;
        }

    // A hat drawn over a background keeps the background where the hat is transparent.
    for (int y = 90; y < 110; ++y)
        for (int x = 90; x < 110; ++x)
            putpixel(static_cast<unsigned>(x), static_cast<unsigned>(y), 250);
    putthatt(100, 100, 1);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            // Player 1's hat begins at byte 100, hence the 10 extra rows. Centred on (100, 100),
            // it has its top left corner at (95, 95).
            const uint8_t h = Hatter[10 * (10 + r) + c];
            ASSERT_EQ(m.vga.shown_pixel(95 + c, 95 + r), h ? h : 250) << c << "," << r;
        }
}

class BoardScreen : public Board {
  protected:
    // The screen's 240 rows come from two buffers: 140 rows of 320 from picture, which is 44800
    // bytes, and 100 rows from lower, which is 32000.
    BoardScreen() : picture(64000), lower(32000), pal(768) {
        for (int i = 0; i < 44800; ++i)
            picture[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 1);
        for (int i = 0; i < 32000; ++i)
            lower[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 5 + 2);
        for (int i = 0; i < 768; ++i)
            pal[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37 + 11);
        // make_unique zeroes the array, and the names are expected as solid blocks of colour 0, so
        // no glyph shapes are needed to check them.
        Caps = std::make_unique<uint8_t[]>(1624); // every glyph solid ink
    }

    // Row 139 is the last one taken from picture; row 140 is row 0 of lower.
    uint8_t picture_at(int x, int y) const {
        return y < 140 ? picture[static_cast<size_t>(y * 320 + x)]
                       : lower[static_cast<size_t>((y - 140) * 320 + x)];
    }

    void expect_dac(int i, int r, int g, int b) {
        EXPECT_EQ(std::make_tuple(int{m.vga.dac(i, 0)}, int{m.vga.dac(i, 1)}, int{m.vga.dac(i, 2)}),
                  std::make_tuple(r, g, b))
            << "DAC " << i;
    }

    std::vector<uint8_t> picture, lower, pal;
};

TEST_F(BoardScreen, ShowsThePictureNamesPaletteTokensAndDots) {
    AntSpillere = 3;
    std::strcpy(Spillere[0].Navn, "Anne");
    std::strcpy(Spillere[1].Navn, "Bo");
    std::strcpy(Spillere[2].Navn, "Cecilie");
    Spillere[0].NPos = Spillere[1].NPos = 5;
    // Player 2 is out of the game: no square, no colour, but his name stays.
    Konk[2] = 1;
    Spillere[2].NPos = 0;
    Spillere[2].R = Spillere[2].G = Spillere[2].B = 0;
    eie(1, 0, 1);

    forside(picture.data(), lower.data(), pal.data());
    EXPECT_EQ(m.vga.screen(), pc::Screen::unchained320x240);

    // Each letter is 7 pixels wide and 8 high, from x 250, with a new name every 10 rows. "Anne"
    // covers columns 250 to 277 and rows 10 to 17.
    const int name_length[3] = {4, 2, 7};
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            int want = picture_at(x, y);
            for (int p = 0; p < 3; ++p)
                if (x >= 250 && x < 250 + 7 * name_length[p] && y >= 10 + 10 * p && y < 18 + 10 * p)
                    want = 0;
            if (x == 114 && y == 214) want = 3; // square 1's house
            // Only the first five wrong pixels are reported one by one, while the count goes on,
            // so a shifted picture doesn't flood the log.
            if (m.vga.shown_pixel(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);

    for (int i = 0; i < 256; ++i) {
        // A token's colour sits in DAC entry 95 + square: 100 for square 5, and 95 for the
        // bankrupt player on square 0. Both differ from the picture's palette and are checked
        // separately.
        if (i == 95 || i == 100) continue;
        // The DAC holds 6 bits per colour, so the palette's 8-bit values lose their two lowest
        // bits: 255 becomes 63.
        expect_dac(i, pal[3 * i] >> 2, pal[3 * i + 1] >> 2, pal[3 * i + 2] >> 2);
    }
    const spiller& bo = Spillere[1]; // shares square 5 with player 0 and has the higher number
    expect_dac(100, bo.R, bo.G, bo.B);
    // The player who is out still writes his colour, which was set to black, into the entry for
    // square 0.
    expect_dac(95, 0, 0, 0);
}

TEST_F(BoardScreen, TheBlackFirstShowingLightsOnlyStartInTheLastPlayersColour) {
    AntSpillere = 4;
    const std::vector<uint8_t> black(768, 0);
    forside(picture.data(), lower.data(), black.data());
    const spiller& last = Spillere[3];
    // With an all-black palette only the token entries can light up. All four players share START,
    // square 1, so entry 96 ends with the colour of player 3, the last one written.
    for (int i = 0; i < 256; ++i) {
        if (i == 96)
            expect_dac(i, last.R, last.G, last.B);
        else
            expect_dac(i, 0, 0, 0);
    }
}

} // namespace
