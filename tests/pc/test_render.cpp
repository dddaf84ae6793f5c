// Renderer and ROM fonts: glyphs in both text modes, the ninth column, attribute colours
// through the DAC, the blinking cursor, graphics pixels, and redrawing only on change.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "pc/render.h"
#include "pc/vga.h"

namespace {

using pc::Cell;
using pc::Frame;
using pc::Renderer;
using pc::Vga;

// Rows lie one after another without padding, so x and y must be inside the frame: an x equal to
// the width would read the next row.
uint32_t pixel(const Frame& f, int x, int y) {
    return f.argb[static_cast<std::size_t>(y) * f.width_px + x];
}

// Reads the DAC at the moment of the call, so an expected colour taken before a set_dac is the old
// one.
uint32_t text_colour(const Vga& vga, int c) {
    return vga.dac_argb(Vga::text_colour_dac(c));
}

class RenderTest : public ::testing::Test {
  protected:
    RenderTest() { vga.set_cursor(79, 24); } // out of the way unless a test moves it

    // Renders at a time when the cursor is in its hidden half.
    void draw() { ASSERT_TRUE(renderer.render(vga, Renderer::cursor_half_period_ms, frame)); }

    Vga vga;
    // The renderer and the frame are kept from one draw to the next within a test, which is what
    // lets the tests see partial redraws and calls that return false. GoogleTest builds a new
    // fixture for each test.
    Renderer renderer;
    Frame frame;
};

TEST(Fonts, EveryCodeButTheBlanksHasAGlyph) {
    for (int code = 0; code < 256; ++code) {
        if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
        // The rows are ORed together, so the result is zero just when no row has a dot.
        int ink16 = 0;
        int ink8 = 0;
        for (int r = 0; r < 16; ++r)
            ink16 |= pc::font_8x16[code * 16 + r];
        for (int r = 0; r < 8; ++r)
            ink8 |= pc::font_8x8[code * 8 + r];
        EXPECT_NE(ink16, 0) << "8x16 code " << code;
        EXPECT_NE(ink8, 0) << "8x8 code " << code;
    }
}

TEST(Fonts, BothFontsHaveTheNordicSignsOfCodePage865) {
    struct Case {
        int code;
        int height;
        // Rows left out of an initialiser are zero. For the 16-row cases these are compared as
        // well, so the 13 values given for 0x9D also demand three blank rows at the bottom.
        uint8_t rows[16];
    };
    const Case cases[] = {
        {0x9B, 8, {0x00, 0x02, 0x7C, 0xCE, 0xD6, 0xE6, 0x7C, 0x80}}, // ø, not ¢
        {0x9D, 8, {0x3A, 0x6C, 0xCE, 0xD6, 0xE6, 0x6C, 0xB8, 0x00}}, // Ø, not ¥
        {0xAF, 8, {0x00, 0xC6, 0x7C, 0xC6, 0xC6, 0x7C, 0xC6, 0x00}}, // ¤, not »
        {'A', 8, {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}},
        {0x9B, 16, {0, 0, 0, 0, 0, 0x7C, 0xC6, 0xCE, 0xD6, 0xE6, 0xC6, 0x7C, 0, 0, 0, 0}},
        {0x9D, 16, {0, 0x04, 0x7C, 0xCE, 0xCE, 0xD6, 0xD6, 0xD6, 0xD6, 0xE6, 0xE6, 0x7C, 0x40}},
        {0xAF, 16, {0, 0, 0, 0, 0xC6, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C, 0xC6, 0, 0, 0, 0}},
        // Everywhere else the 80x25 font is the ROM's: its M is eight dots wide.
        {'M', 16, {0, 0, 0xC3, 0xE7, 0xFF, 0xFF, 0xDB, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Both fonts hold a glyph as consecutive bytes, one per row, so code 0x9B starts at 155 *
        // 8 = 1240 in the small font and at 155 * 16 = 2480 in the large one.
        const uint8_t* font = c.height == 8 ? pc::font_8x8 : pc::font_8x16;
        for (int r = 0; r < c.height; ++r)
            EXPECT_EQ(font[c.code * c.height + r], c.rows[r])
                << "8x" << c.height << " code " << c.code << " row " << r;
    }
}

TEST_F(RenderTest, Text80x25DrawsGlyphsInNineDotCells) {
    vga.put_cell(3, 2, Cell{'A', 0x1E}); // yellow on blue
    draw();
    ASSERT_EQ(frame.width_px, 720);
    ASSERT_EQ(frame.height_px, 400);
    const uint32_t fg = text_colour(vga, 14);
    const uint32_t bg = text_colour(vga, 1);
    const int x0 = 3 * 9;
    const int y0 = 2 * 16;
    // Row 2 of the VGA 'A' is the apex, one dot at column 3.
    EXPECT_EQ(pixel(frame, x0 + 3, y0 + 2), fg);
    EXPECT_EQ(pixel(frame, x0 + 2, y0 + 2), bg);
    for (int r = 0; r < 16; ++r) {
        for (int x = 0; x < 8; ++x) {
            // Bit 7 is the leftmost dot. The apex dot at column 3 is therefore bit 4 of its row.
            const bool ink = (pc::font_8x16['A' * 16 + r] >> (7 - x)) & 1;
            ASSERT_EQ(pixel(frame, x0 + x, y0 + r), ink ? fg : bg) << "x " << x << " row " << r;
        }
        ASSERT_EQ(pixel(frame, x0 + 8, y0 + r), bg) << "row " << r;
    }
    // Neighbouring cells are the mode set's light grey on black blank.
    EXPECT_EQ(pixel(frame, x0 - 1, y0 + 7), text_colour(vga, 0));
}

TEST_F(RenderTest, Text80x50DrawsGlyphsInEightDotCells) {
    vga.bios_load_8x8_font();
    // The last cell of the 80x50 screen ends exactly at pixel 640, 400, so a wrong cell size puts
    // the glyph elsewhere or off the frame.
    vga.put_cell(79, 49, Cell{'A', 0x2E});
    draw();
    ASSERT_EQ(frame.width_px, 640);
    ASSERT_EQ(frame.height_px, 400);
    const uint32_t fg = text_colour(vga, 14);
    const uint32_t bg = text_colour(vga, 2);
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x) {
            const bool ink = (pc::font_8x8['A' * 8 + r] >> (7 - x)) & 1;
            ASSERT_EQ(pixel(frame, 79 * 8 + x, 49 * 8 + r), ink ? fg : bg)
                << "x " << x << " row " << r;
        }
    EXPECT_EQ(pixel(frame, 79 * 8, 49 * 8 + 3), fg); // the 'A' crossbar
}

TEST_F(RenderTest, NinthColumnRepeatsTheEighthOnlyForLineDrawingCodes) {
    struct Case {
        uint8_t code;
        bool repeats;
    };
    // Every case has ink in its eighth column on some row, so the rule shows.
    const Case cases[] = {{0xC0, true}, {0xC4, true},  {0xDB, true},  {0xDE, true},
                          {0xDF, true}, {0xB0, false}, {0xB2, false}, {0x4D, false}};
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        vga.put_cell(i, 0, Cell{cases[i].code, 0x0F});
    draw();
    const uint32_t fg = text_colour(vga, 15);
    const uint32_t bg = text_colour(vga, 0);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        int ink_rows = 0;
        for (int r = 0; r < 16; ++r) {
            const uint32_t eighth = pixel(frame, i * 9 + 7, r);
            ink_rows += eighth == fg;
            EXPECT_EQ(pixel(frame, i * 9 + 8, r), c.repeats ? eighth : bg)
                << "code " << int{c.code} << " row " << r;
        }
        EXPECT_GT(ink_rows, 0) << "code " << int{c.code} << " tests nothing";
    }
}

TEST_F(RenderTest, AttributeColoursComeThroughTheDac) {
    // Row 0: foregrounds 0-15; row 1: backgrounds 0-15, 8-15 by bit 7 (background intensity).
    for (int c = 0; c < 16; ++c) {
        const int i = Vga::text_colour_dac(c);
        // All components fit the DAC's six bits, and red alone (0, 4, ... 60) tells the sixteen
        // colours apart.
        vga.set_dac(i, static_cast<uint8_t>(c * 4), static_cast<uint8_t>(63 - c), 1);
    }
    // 0xDB is a solid block, so the pixel sampled mid-cell is pure foreground; the spaces in the
    // row below show pure background.
    for (int c = 0; c < 16; ++c)
        vga.put_cell(c, 0, Cell{0xDB, static_cast<uint8_t>(c)});
    for (int c = 0; c < 16; ++c)
        vga.put_cell(c, 1, Cell{' ', static_cast<uint8_t>(c << 4)});
    draw();
    for (int c = 0; c < 16; ++c) {
        const uint32_t want = vga.dac_argb(Vga::text_colour_dac(c));
        EXPECT_EQ(pixel(frame, c * 9 + 4, 8), want) << "foreground " << c;
        EXPECT_EQ(pixel(frame, c * 9 + 4, 16 + 8), want) << "background " << c;
    }
    // The loops above use text_colour_dac both to set and to look up, so they would pass with any
    // one-to-one mapping. These two lines pin actual values of it.
    EXPECT_EQ(Vga::text_colour_dac(6), 20);
    EXPECT_EQ(Vga::text_colour_dac(8), 56);
}

TEST_F(RenderTest, RewritingDac4And7RecoloursRedAndGreyTextAtOnce) {
    vga.put_cell(0, 0, Cell{0xDB, 0x07}); // light grey
    vga.put_cell(1, 0, Cell{' ', 0x47});  // on red
    draw();
    // The six-bit level 42 widens to eight bits by repeating its top bits: 42 * 4 + 42 / 16 = 170,
    // or 0xAA. In the same way 63 becomes 0xFF.
    EXPECT_EQ(pixel(frame, 4, 4), 0xFFAAAAAAu);
    EXPECT_EQ(pixel(frame, 13, 4), 0xFFAA0000u);
    // No cell is touched between the two draws, so draw()'s assertion also proves that a DAC write
    // alone makes the renderer draw again.
    vga.set_dac(7, 0, 63, 0);
    vga.set_dac(4, 0, 0, 63);
    draw();
    EXPECT_EQ(pixel(frame, 4, 4), 0xFF00FF00u);
    EXPECT_EQ(pixel(frame, 13, 4), 0xFF0000FFu);
}

TEST_F(RenderTest, CursorIsABlinkingUnderlineInTheForegroundColour) {
    struct Case {
        bool eight_by_eight;
        int cell_w, cell_h;
    };
    for (const Case c : {Case{false, 9, 16}, Case{true, 8, 8}}) {
        SCOPED_TRACE(c.eight_by_eight ? "80x50" : "80x25");
        vga.bios_set_mode(0x03);
        if (c.eight_by_eight) vga.bios_load_8x8_font();
        vga.put_cell(5, 3, Cell{' ', 0x2E});
        vga.set_cursor(5, 3);
        const uint32_t fg = text_colour(vga, 14);
        const uint32_t bg = text_colour(vga, 2);
        const int x0 = 5 * c.cell_w;
        const int y0 = 3 * c.cell_h;
        const uint64_t half = Renderer::cursor_half_period_ms;

        // The cursor shows from 0 up to half, hides from half up to 2 * half, then shows again.
        // The calls sit on both sides of each edge: the last millisecond of a phase must draw
        // nothing, the first of the next must draw.
        ASSERT_TRUE(renderer.render(vga, 0, frame));
        // The underline takes the bottom two rows of the cell, rows 14 and 15 of 16 or 6 and 7 of
        // 8, over its full width, the ninth column included.
        for (int x = 0; x < c.cell_w; ++x) {
            EXPECT_EQ(pixel(frame, x0 + x, y0 + c.cell_h - 3), bg) << x;
            EXPECT_EQ(pixel(frame, x0 + x, y0 + c.cell_h - 2), fg) << x;
            EXPECT_EQ(pixel(frame, x0 + x, y0 + c.cell_h - 1), fg) << x;
        }
        EXPECT_FALSE(renderer.render(vga, half - 1, frame));
        ASSERT_TRUE(renderer.render(vga, half, frame)); // hidden
        EXPECT_EQ(pixel(frame, x0, y0 + c.cell_h - 1), bg);
        EXPECT_FALSE(renderer.render(vga, 2 * half - 1, frame));
        ASSERT_TRUE(renderer.render(vga, 2 * half, frame)); // shown again
        EXPECT_EQ(pixel(frame, x0, y0 + c.cell_h - 1), fg);
    }
}

TEST_F(RenderTest, ABlinkRedrawsTheCursorCellAsAFullRenderWould) {
    for (bool eight_by_eight : {false, true}) {
        SCOPED_TRACE(eight_by_eight ? "80x50" : "80x25");
        vga.bios_set_mode(0x03);
        if (eight_by_eight) vga.bios_load_8x8_font();
        vga.put_cell(10, 4, Cell{'g', 0x1E}); // a glyph with a descender under the cursor
        vga.set_cursor(10, 4);
        const uint64_t half = Renderer::cursor_half_period_ms;
        ASSERT_TRUE(renderer.render(vga, 0, frame));
        for (uint64_t t : {half, 2 * half, 3 * half}) {
            ASSERT_TRUE(renderer.render(vga, t, frame));
            // A new renderer has no earlier frame to build on, so it draws everything. Comparing
            // whole frames also catches a blink that disturbs pixels outside its cell or fails to
            // restore the glyph when the cursor hides.
            Renderer fresh;
            Frame full;
            ASSERT_TRUE(fresh.render(vga, t, full));
            EXPECT_EQ(frame.argb, full.argb) << "at " << t << " ms";
        }
    }
}

TEST_F(RenderTest, GraphicsPixelsComeThroughTheDac) {
    vga.bios_set_mode(0x13);
    vga.write_a000(150 * 320 + 17, 200);
    vga.set_dac(200, 63, 32, 0);
    ASSERT_TRUE(renderer.render(vga, 0, frame));
    ASSERT_EQ(frame.width_px, 320);
    ASSERT_EQ(frame.height_px, 200);
    // Green 32 widens to 32 * 4 + 32 / 16 = 130, or 0x82. The DAC was set after the pixel was
    // stored, so the memory holds the index and the colour is looked up when drawing.
    EXPECT_EQ(pixel(frame, 17, 150), 0xFFFF8200u);
    EXPECT_EQ(pixel(frame, 18, 150), vga.dac_argb(0));

    // Unchained: chain-4 off, one plane written through the map mask.
    vga.outw(0x3C4, 0x0604);
    vga.outw(0x3C4, 0x0F02);
    for (uint32_t off = 0; off < 0x10000; ++off)
        vga.write_a000(off, 0);
    // 317 & 3 is 1, so the mask is 2 and just plane 1 is written, at offset 239 * 80 + 79 = 19199.
    // Pixels 316 and 318 share that offset in planes 0 and 2, which is why they are checked to
    // stay colour 0.
    vga.outw(0x3C4, static_cast<uint16_t>((1 << (317 & 3)) << 8 | 0x02));
    vga.write_a000(239 * 80 + 317 / 4, 200);
    ASSERT_TRUE(renderer.render(vga, 0, frame));
    ASSERT_EQ(frame.width_px, 320);
    ASSERT_EQ(frame.height_px, 240);
    EXPECT_EQ(pixel(frame, 317, 239), 0xFFFF8200u);
    EXPECT_EQ(pixel(frame, 316, 239), vga.dac_argb(0));
    EXPECT_EQ(pixel(frame, 318, 239), vga.dac_argb(0));
}

TEST_F(RenderTest, FramesDrawnInPartAreTheFramesDrawnInFull) {
    // After each change the frame redrawn in part (only rows that differ) must be the frame a
    // fresh renderer draws whole.
    uint64_t now = 0;
    // The long-lived renderer and frame carry over from step to step, so the order of the steps
    // matters: each is a change relative to the one before. A failed ASSERT leaves just this
    // lambda, and the later steps still run.
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        renderer.render(vga, now, frame);
        Renderer fresh;
        Frame whole;
        fresh.render(vga, now, whole);
        ASSERT_EQ(frame.width_px, whole.width_px);
        ASSERT_TRUE(frame.argb == whole.argb);
    };
    // CRTC registers 0Ch and 0Dh take the high and low bytes of the start address. The high byte
    // is already in the value half of the word; the low one has to be shifted there. Start 960
    // (0x03C0) goes out as 0x030C and 0xC00D.
    auto set_start = [&](uint16_t start) {
        vga.outw(0x3D4, static_cast<uint16_t>(0x0C | (start & 0xFF00)));
        vga.outw(0x3D4, static_cast<uint16_t>(0x0D | (start & 0xFF) << 8));
    };
    const uint64_t shown = 0, hidden = Renderer::cursor_half_period_ms;

    for (bool eight_dot : {false, true}) {
        vga.bios_set_mode(0x03);
        if (eight_dot) vga.bios_load_8x8_font();
        now = shown;
        vga.set_cursor(5, 3);
        check("text screen");
        vga.put_cell(40, 12, Cell{'Q', 0x4E});
        check("one cell");
        vga.set_cursor(6, 20);
        check("cursor moved down while shown");
        now = hidden;
        check("cursor blinked off");
        vga.set_cursor(0, 2);
        // Text memory has two bytes a cell, character first, so this changes the character of cell
        // (6, 20), which the cursor has just left, and keeps its attribute.
        vga.write_b800(2 * (80 * 20 + 6), 'z');
        check("cursor moved while hidden, a byte written where it was");
        vga.set_dac(Vga::text_colour_dac(7), 10, 20, 30);
        check("light grey recoloured");
    }

    vga.bios_set_mode(0x13);
    std::vector<uint8_t> picture(0x10000);
    // Shift binds tighter than exclusive or, so this is (i * 7) ^ (i >> 8), cut to a byte.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(i * 7 ^ i >> 8);
    vga.copy_to_a000(0, picture.data(), 0x10000);
    check("13h");
    vga.write_a000(150 * 320 + 9, 99);
    check("one pixel");
    vga.set_dac(99, 1, 2, 3);
    check("its colour");
    set_start(320 * 3);
    check("start address moved by three rows");
    set_start(2);
    vga.write_a000(2, 17);
    check("start address off the four-byte grain");
    set_start(0);
    vga.write_a000(0, 18);
    check("back on the grain");

    vga.outw(0x3C4, 0x0604); // chain-4 off: the unchained screen
    check("unchained");
    // Map mask 4 enables plane 2 alone, so the byte at 200 * 80 + 33 is the pixel at x = 33 * 4 +
    // 2 = 134, y = 200.
    vga.outw(0x3C4, 0x0402);
    vga.write_a000(200 * 80 + 33, 55);
    check("one plane's pixel");
    // From 0xFF00 there are 256 bytes to the end of a plane, three rows of 80 and 16 bytes more,
    // so row 3 wraps in its middle, after 64 pixels.
    set_start(0xFF00); // rows past the end of the planes wrap to their start
    check("rows that wrap");
    vga.outw(0x3C4, 0x0F02);
    // With all planes enabled, 80 bytes fill the 320 pixels of row 1, the second row counted from
    // the moved start.
    vga.fill_a000(0xFF00 + 80, 7, 80);
    check("a wrapped screen's row changed");
    set_start(0);
    check("start address back at 0");

    // The frame must now grow from 320 pixels wide to text size, with nothing of the graphics
    // picture left in it.
    vga.bios_set_mode(0x03);
    check("text again, in the same frame");
}

TEST_F(RenderTest, RedrawsOnlyWhenSomethingChanged) {
    ASSERT_TRUE(renderer.render(vga, 0, frame));
    EXPECT_FALSE(renderer.render(vga, 0, frame));

    vga.put_cell(0, 0, Cell{'x', 0x07});
    EXPECT_TRUE(renderer.render(vga, 0, frame));
    // No cell on the screen uses this colour, yet a redraw is expected: a DAC change counts
    // whether or not it shows.
    vga.set_dac(3, 1, 2, 3);
    EXPECT_TRUE(renderer.render(vga, 0, frame));
    EXPECT_FALSE(renderer.render(vga, 0, frame));

    Frame other; // a frame of another size is always drawn
    EXPECT_TRUE(renderer.render(vga, 0, other));
    // Nothing in the card has changed since the last draw, so the next render has to come from
    // this call or from the switch back to the first frame.
    renderer.invalidate();
    EXPECT_TRUE(renderer.render(vga, 0, frame));

    // The blink of a cursor off the screen is no change, nor is it in graphics.
    vga.set_cursor(0, 25);
    ASSERT_TRUE(renderer.render(vga, 0, frame));
    EXPECT_FALSE(renderer.render(vga, Renderer::cursor_half_period_ms, frame));
    vga.bios_set_mode(0x13);
    ASSERT_TRUE(renderer.render(vga, 0, frame));
    EXPECT_FALSE(renderer.render(vga, Renderer::cursor_half_period_ms, frame));
}

} // namespace
