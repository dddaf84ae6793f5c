// The unchained 320x240 screen: entering it, single pixels and picture copies, checked
// against what the card really shows.
#include <vector>

#include "funks4.h"
#include "machine_fixture.h"
#include "modex.h"

namespace {

class Modex : public MachineTest {};

TEST_F(Modex, EntersThe480LinePlanarScreen) {
    modex(0);
    EXPECT_EQ(m.vga.screen(), pc::Screen::unchained320x240);
    EXPECT_EQ(m.vga.seq_reg(4), 0x06);
    EXPECT_EQ(m.vga.seq_reg(2), 0x0F);
    EXPECT_EQ(m.vga.misc_output(), 0xE3);
    // Registers 0-7 are protected: the vertical total only lands if 11h was unlocked first.
    EXPECT_EQ(m.vga.crtc_reg(0x06), 0x0D);
    EXPECT_EQ(m.vga.crtc_reg(0x07), 0x3E);
    EXPECT_EQ(m.vga.crtc_reg(0x11), 0xAC);
    EXPECT_EQ(m.vga.crtc_reg(0x12), 0xDF);
    EXPECT_EQ(m.vga.crtc_reg(0x13), 40); // mode 13h's row length: 80 bytes a row
    text();
    EXPECT_EQ(m.vga.screen(), pc::Screen::text80x25);
    vgamode();
    EXPECT_EQ(m.vga.screen(), pc::Screen::unchained320x240);
    textmode();
    EXPECT_EQ(m.vga.screen(), pc::Screen::text80x25);
}

TEST_F(Modex, EveryEntryStartsFromAClearedScreen) {
    for (int not13 : {0, 1}) {
        SCOPED_TRACE(not13);
        modex(0);
        for (unsigned y = 0; y < 240; y += 7)
            for (unsigned x = 0; x < 320; ++x)
                putpixel(x, y, static_cast<uint8_t>(x + 1));
        modex(not13); // 1: no BIOS mode set, the clearing is modex's own
        int lit = 0;
        for (unsigned y = 0; y < 240; ++y)
            for (unsigned x = 0; x < 320; ++x)
                lit += getpixel(x, y) != 0;
        EXPECT_EQ(lit, 0);
    }
}

TEST_F(Modex, PixelsLandInTheirPlaneWhateverTheOtherPlanesHold) {
    modex(0);
    struct Case {
        unsigned x, y;
        uint8_t colour;
    };
    // Four neighbours share one offset, one plane each; the corners test the row arithmetic.
    const Case cases[] = {{100, 7, 11}, {101, 7, 12}, {102, 7, 13}, {103, 7, 14},
                          {0, 0, 1},    {319, 0, 2},  {0, 239, 3},  {319, 239, 255}};
    for (const Case& c : cases)
        putpixel(c.x, c.y, c.colour);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(getpixel(c.x, c.y), c.colour);
        EXPECT_EQ(m.vga.shown_pixel(static_cast<int>(c.x), static_cast<int>(c.y)), c.colour);
    }
    EXPECT_EQ(m.vga.shown_pixel(104, 7), 0);
    EXPECT_EQ(m.vga.shown_pixel(99, 7), 0);
}

TEST_F(Modex, ColumnsPastTheRightEdgeAreNeitherWrittenNorRead) {
    modex(0);
    // (320, y) would be offset y * 80 + 80, plane 0: the first pixel of the next row.
    putpixel(0, 6, 42);
    putpixel(320, 5, 9);
    putpixel(323, 5, 9);
    putpixel(65535, 5, 9);
    EXPECT_EQ(m.vga.shown_pixel(0, 6), 42);
    EXPECT_EQ(getpixel(320, 5), 0);
    int lit = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            lit += m.vga.shown_pixel(x, y) != 0;
    EXPECT_EQ(lit, 1);
}

TEST_F(Modex, TwoCopiesFillTheScreenExactly) {
    // Two pictures that differ everywhere, as the board's two blocks.
    auto upper = [](int x, int y) { return static_cast<uint8_t>(x * 3 + y * 7 + 1); };
    auto lower = [](int x, int y) { return static_cast<uint8_t>(x * 5 + y * 11 + 128); };
    std::vector<uint8_t> top(44800), bottom(32000);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 320; ++x)
            top[static_cast<size_t>(y * 320 + x)] = upper(x, y);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 320; ++x)
            bottom[static_cast<size_t>(y * 320 + x)] = lower(x, y + 140);

    modex(0);
    flushsbuff(top.data(), 44800, 0xA000);
    flushsbuff(bottom.data(), 32000, 0xA2BC);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t want = y < 140 ? upper(x, y) : lower(x, y);
            if (m.vga.shown_pixel(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(getpixel(319, 139), upper(319, 139));
    EXPECT_EQ(getpixel(0, 140), lower(0, 140));
}

// Pictures split before are kept: a buffer changed in place, or a third picture, must still
// be drawn as it is now.
TEST_F(Modex, PicturesDrawnAgainShowTheirCurrentBytes) {
    std::vector<uint8_t> a(44800, 1), b(44800, 2), c(44800, 3);
    modex(0);
    for (std::vector<uint8_t>* pic : {&a, &b, &a, &c, &b}) {
        flushsbuff(pic->data(), 44800, 0xA000);
        EXPECT_EQ(m.vga.shown_pixel(7, 9), pic->front());
    }
    a[9 * 320 + 7] = 42; // the same buffer, one byte changed
    flushsbuff(a.data(), 44800, 0xA000);
    EXPECT_EQ(m.vga.shown_pixel(7, 9), 42);
    EXPECT_EQ(m.vga.shown_pixel(8, 9), 1);
}

} // namespace
