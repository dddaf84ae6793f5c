// The 7x8 capital font on both graphics screens: which glyph each character draws, that only
// ink pixels change, and where the characters of a string land.
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "brakvik.h"
#include "funks4.h"
#include "machine_fixture.h"
#include "modex.h"

namespace {

constexpr uint8_t Bakgrunn = 200;

// A pattern of ink (0) and paper (non-zero) that differs from glyph to glyph.
bool ink(int k, int X, int Y) {
    return ((X + 7 * Y) * 13 + k * 5) % 4 == 0;
}

// The two screens the font draws on, with what each test needs from them.
struct Skjerm {
    const char* name;
    std::function<void()> enter;
    std::function<void(int, int, uint8_t)> put;
    std::function<void(int, int, char)> letter;
    std::function<void(int, int, const char*)> string;
};

const Skjerm skjermer[] = {
    {"unchained", [] { vgamode(); },
     [](int x, int y, uint8_t c) {
         putpixel(static_cast<unsigned>(x), static_cast<unsigned>(y), c);
     },
     pbokstav, gprint},
    {"mode13h", [] { dos::bios_setmode(0x13); },
     [](int x, int y, uint8_t c) {
         putpixel13(static_cast<unsigned>(x), static_cast<unsigned>(y), c);
     },
     pbokstav13, gprint13},
};

class BitmapFont : public MachineTest {
  protected:
    BitmapFont() {
        Caps = std::make_unique<uint8_t[]>(1624);
        for (int k = 0; k < 29; ++k)
            for (int Y = 0; Y < 8; ++Y)
                for (int X = 0; X < 7; ++X)
                    Caps[56 * k + 7 * Y + X] = ink(k, X, Y) ? 0 : 9;
    }
    ~BitmapFont() override { Caps.reset(); }

    void paper(const Skjerm& s) {
        s.enter();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                s.put(x, y, Bakgrunn);
    }

    // Checks a row of cells from (x, y) and a one-pixel frame around it: glyph k's ink in
    // each cell, paper elsewhere (k = -1: paper only).
    void expect_cells(int x, int y, std::vector<int> glyphs) {
        const int n = static_cast<int>(glyphs.size());
        for (int Y = -1; Y <= 8; ++Y)
            for (int X = -1; X <= 7 * n; ++X) {
                if (x + X < 0 || x + X > 319) continue;
                const bool inside = X >= 0 && X < 7 * n && Y >= 0 && Y < 8;
                const int k = inside ? glyphs[static_cast<size_t>(X / 7)] : -1;
                const uint8_t want = k >= 0 && ink(k, X % 7, Y) ? 0 : Bakgrunn;
                ASSERT_EQ(m.vga.shown_pixel(x + X, y + Y), want) << "pixel " << X << "," << Y;
            }
    }
};

TEST_F(BitmapFont, EachCharacterDrawsItsGlyphOrNothing) {
    struct Case {
        unsigned char code;
        int glyph;
    };
    // Accented letters (the codes from 80h) draw as their base capital; ä Ä ö Ö the Norwegian
    // way, as Æ and Ø.
    const Case cases[] = {
        {'A', 0},   {'a', 0},   {'M', 12},  {'z', 25},  {'[', 26},  {'\\', 27}, {']', 28},
        {145, 26},  {146, 26},  {155, 27},  {157, 27},  {134, 28},  {143, 28}, // æ Æ ø Ø å Å
        {'@', -1},  {'^', -1},  {'{', -1},  {'0', -1},  {'-', -1},  {' ', -1},  {156, -1},
        {255, -1},  {0x81, 20}, {0x9A, 20}, {0x82, 4},  {0x90, 4},  {0x8A, 4},  {0x84, 26},
        {0x8E, 26}, {0x94, 27}, {0x99, 27}, {0x80, 2},  {0x87, 2},  {0x83, 0},  {0xA0, 0},
        {0x8B, 8},  {0xA1, 8},  {0x93, 14}, {0xA2, 14}, {0x97, 20}, {0x98, 24}, {0xA4, 13},
        {0xA5, 13}, {0x9E, -1}, {0x9F, -1}, {0xA6, -1}, {0x7F, -1}, // ₧ ƒ ª, DEL
    };
    for (const Skjerm& s : skjermer) {
        paper(s);
        // Rows of 20 cells, 16 pixels apart, so that each cell's paper frame is checked too.
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const int x = 3 + 16 * static_cast<int>(i % 20);
            const int y = 20 + 12 * static_cast<int>(i / 20);
            SCOPED_TRACE(testing::Message() << s.name << " code " << int{c.code});
            s.letter(x, y, static_cast<char>(c.code));
            expect_cells(x, y, {c.glyph});
        }
    }
}

TEST_F(BitmapFont, StringsRunSevenPixelsACharacterWithoutGaps) {
    for (const Skjerm& s : skjermer) {
        SCOPED_TRACE(s.name);
        paper(s);
        s.string(10, 30, "Ab-c");
        expect_cells(10, 30, {0, 1, -1, 2}); // the hyphen has no glyph, but its width
        // The longest name beside the hats ends at the last column.
        s.string(250, 50, "ABCDEFGHIJ");
        expect_cells(250, 50, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        s.string(40, 70, "");
        expect_cells(40, 70, {-1});
    }
}

TEST_F(BitmapFont, NothingIsDrawnBeforeTheFontIsLoaded) {
    Caps.reset();
    paper(skjermer[0]);
    gprint(250, 10, "ANNE");
    expect_cells(250, 10, {-1, -1, -1, -1});
}

} // namespace
