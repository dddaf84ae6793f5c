// Text screens in the terminal: cells and colours from the card and its DAC, the writer
// checked by playing its output on a small terminal model, the 256-colour and ASCII
// fallbacks, the size notice and the start-up probe's parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/ascii_text.h"
#include "frontends/terminal/capabilities.h"
#include "frontends/terminal/colour.h"
#include "frontends/terminal/gfx_probe.h"
#include "frontends/terminal/screen_writer.h"
#include "frontends/terminal/size_notice.h"
#include "frontends/terminal/vga_view.h"
#include "machine_fixture.h"
#include "pc/cp865.h"

namespace {

using namespace frontends::term;

// Enough of a terminal to replay what the writer sends: cursor moves, colours, clearing
// and characters (UTF-8), with autowrap off as the front end sets it.
class TerminalModel {
  public:
    // The grid starts as blanks in black on black, so a cell that the writer skips keeps colours
    // which the test screens do not use.
    TerminalModel(int cols, int rows) : screen(cols, rows, TermCell{U' ', 0, 0}) {}

    // Takes one escape sequence or one character off the front of the string per turn. Cursor,
    // colours and grid carry over from one call to the next, so a model has to get all of a
    // writer's output, in order. A failed ASSERT leaves only this method; the calling test runs
    // on.
    void play(const std::string& s) {
        std::string_view in(s);
        while (!in.empty()) {
            if (in[0] == '\x1b') {
                ASSERT_GE(in.size(), 3u);
                ASSERT_EQ(in[1], '[') << "only CSI is expected";
                std::size_t end = 2;
                // Only digits and semicolons count as parameters. For "\x1b[1;2H" the scan stops
                // at index 5: "1;2" goes to numbers(), 'H' is the final character, and six bytes
                // are dropped.
                while (end < in.size() &&
                       (std::isdigit(static_cast<unsigned char>(in[end])) || in[end] == ';'))
                    ++end;
                // A sequence must end within the string it began in. Without this check a cut-off
                // one would be read past its end.
                ASSERT_LT(end, in.size());
                csi(numbers(in.substr(2, end - 2)), in[end]);
                in.remove_prefix(end + 1);
                continue;
            }
            const char32_t ch = pc::pop_utf8(in);
            // The cursor may stand outside the grid after a move. Such a character is not stored,
            // but it still counts in written.
            if (screen.contains(col, row)) screen.at(col, row) = TermCell{ch, fg, bg};
            if (col < screen.cols() - 1) ++col; // autowrap off: the last column keeps the cursor
            ++written;
        }
    }

    CellGrid screen;
    int col = 0, row = 0;
    int written = 0; // characters written, over all plays

  private:
    // Starts with one zero and adds another at each semicolon, so the result is never empty: ""
    // gives {0} and "1;;2" gives {1, 0, 2}. The caller must pass nothing but digits and
    // semicolons.
    static std::vector<int> numbers(std::string_view p) {
        std::vector<int> v{0};
        for (char c : p) {
            if (c == ';')
                v.push_back(0);
            else
                v.back() = v.back() * 10 + (c - '0');
        }
        return v;
    }
    void csi(const std::vector<int>& p, char final) {
        if (final == 'H') {
            // The terminal counts rows and columns from 1, the grid from 0: "1;2H" gives row 0,
            // col 1. A missing column means the first.
            row = p[0] - 1;
            col = (p.size() > 1 ? p[1] : 1) - 1;
        } else if (final == 'J') {
            // Clearing fills with the colours in force, not with black, so a writer that clears
            // before it sets its colours gets a different screen. The cursor stays where it was.
            for (int r = 0; r < screen.rows(); ++r)
                for (int c = 0; c < screen.cols(); ++c)
                    screen.at(c, r) = TermCell{U' ', fg, bg};
        } else if (final == 'm') {
            // One sequence may hold several settings. 38 sets the foreground and 48 the
            // background, followed by 2 and three components or by 5 and a palette index.
            for (std::size_t i = 0; i < p.size(); ++i) {
                if (p[i] == 0) fg = bg = 0;
                if ((p[i] == 38 || p[i] == 48) && p[i + 1] == 2) {
                    (p[i] == 38 ? fg : bg) =
                        static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
                    // The components have to be skipped, or a 0 among them would be taken for a
                    // reset. In 38;2;255;255;85 the loop uses five numbers and sets fg to
                    // 0xFFFF55.
                    i += 4;
                } else if ((p[i] == 38 || p[i] == 48) && p[i + 1] == 5) {
                    (p[i] == 38 ? fg : bg) = xterm256_rgb(static_cast<uint8_t>(p[i + 2]));
                    // The index is skipped for the same reason. It has already been turned into
                    // its 24-bit colour, so the grid holds the same kind of value at both depths.
                    i += 2;
                }
            }
        } else {
            // A sequence the model cannot replay fails the test instead of being ignored, since
            // the grid would no longer match a real terminal.
            ADD_FAILURE() << "unexpected CSI " << final;
        }
    }
    uint32_t fg = 0, bg = 0;
};

class TerminalText : public MachineTest {
  protected:
    // Reads the card afresh at each call, so a changed cell or DAC entry shows in the next grid.
    // The number of rows follows the text mode set before.
    CellGrid cells() const {
        CellGrid g(80, m.vga.text_rows());
        put_text_screen(m.vga, g, 0, 0);
        return g;
    }
};

// The low half of an attribute picks the foreground and the high half the background: 0x2E is
// colour 14 on colour 2.
TEST_F(TerminalText, CellsShowCp865InTheDacColours) {
    dos::textmode(64);
    m.vga.put_cell(0, 0, pc::Cell{0xC9, 0x2E});   // ╔, yellow on green
    m.vga.put_cell(1, 0, pc::Cell{0x00, 0x74});   // code 0 shows blank; red on light grey
    m.vga.put_cell(79, 49, pc::Cell{0x86, 0x1F}); // å in the last cell
    m.vga.put_cell(2, 0, pc::Cell{0x9B, 0x2E});   // ø, not 437's ¢
    CellGrid g = cells();
    EXPECT_EQ(g.rows(), 50);
    EXPECT_EQ(g.at(0, 0), (TermCell{U'╔', 0xFFFF55, 0x00AA00}));
    EXPECT_EQ(g.at(1, 0), (TermCell{U' ', 0xAA0000, 0xAAAAAA}));
    EXPECT_EQ(g.at(79, 49), (TermCell{U'å', 0xFFFFFF, 0x0000AA}));
    EXPECT_EQ(g.at(2, 0), (TermCell{U'ø', 0xFFFF55, 0x00AA00}));

    // The game recolours red and light grey through DAC entries 4 and 7.
    m.vga.set_dac(4, 63, 0, 63);
    // DAC components run from 0 to 63 and are scaled to 0 to 255: 21 becomes 0x55 and 42 becomes
    // 0xAA. The cell with attribute 0x74 is not written again; its foreground follows entry 4 and
    // its background entry 7.
    m.vga.set_dac(7, 0, 21, 42);
    g = cells();
    EXPECT_EQ(g.at(1, 0), (TermCell{U' ', 0xFF00FF, 0x0055AA}));
}

TEST_F(TerminalText, WriterOutputReplaysToTheScreenAndSendsOnlyChanges) {
    dos::textmode(64);
    for (ColourDepth depth : {ColourDepth::direct, ColourDepth::palette256}) {
        SCOPED_TRACE(depth == ColourDepth::direct ? "24-bit" : "256 colours");
        // Writer and model both remember what was sent before, so each depth needs a new pair that
        // starts together.
        ScreenWriter w(depth, true);
        TerminalModel t(80, 50);
        auto expect_shown = [&](const CellGrid& want) {
            for (int r = 0; r < 50; ++r)
                for (int c = 0; c < 80; ++c) {
                    TermCell cell = want.at(c, r);
                    // With 256 colours the screen can show only the palette's nearest match, so
                    // the expected colour takes the same way through the index. 0xAA0000, for
                    // example, becomes index 124, which is 0xAF0000.
                    if (depth == ColourDepth::palette256) {
                        cell.fg = xterm256_rgb(xterm256_index(cell.fg));
                        cell.bg = xterm256_rgb(xterm256_index(cell.bg));
                    }
                    // ASSERT leaves the lambda at the first wrong cell, which avoids up to 4000
                    // failures for one mistake.
                    ASSERT_EQ(t.screen.at(c, r), cell) << c << "," << r;
                }
        };
        dos::textattr(0x2E);
        // Clearing with 0x2E gives all cells background colour 2. The DAC step further down counts
        // on that.
        dos::clrscr();
        dos::gotoxy(3, 2);
        // 0xC4 and 0x01 bring characters of several UTF-8 bytes into the output, among them a
        // symbol after which the writer places the cursor again.
        dos::cprintf("Price list \xC4\xC4 \x01 ok");
        t.play(w.update(cells()));
        expect_shown(cells());
        EXPECT_EQ(t.written, 80 * 50) << "the first update writes every cell";

        EXPECT_EQ(w.update(cells()), "") << "nothing changed, nothing written";

        // One cell's character, then a DAC entry that every cell uses.
        t.written = 0;
        m.vga.put_cell(40, 20, pc::Cell{'X', 0x2E});
        t.play(w.update(cells()));
        expect_shown(cells());
        EXPECT_EQ(t.written, 1);
        // Entry 2 is the background of every cell, so the whole screen must be sent again although
        // no cell on the card was written. The counter was not reset: 1 + 4000 = 4001.
        m.vga.set_dac(2, 10, 20, 30);
        t.play(w.update(cells()));
        expect_shown(cells());
        EXPECT_EQ(t.written, 1 + 80 * 50);

        // After forget() everything again, from a cleared screen.
        t.written = 0;
        w.forget();
        t.play(w.update(cells()));
        expect_shown(cells());
        EXPECT_EQ(t.written, 80 * 50);
        // Puts back the standard green, since the card outlives this pass and the second depth
        // starts from the same colours.
        m.vga.set_dac(2, 0, 42, 0);
    }
}

TEST(TerminalScreen, AfterASymbolOfUncertainWidthTheCursorIsPlacedAgain) {
    ScreenWriter w(ColourDepth::direct, true);
    CellGrid g(4, 1);
    // The first update brings the writer up to date with the blank grid, so the next one holds
    // just the four new characters.
    w.update(g);
    g.at(0, 0).ch = U'☺';
    g.at(1, 0).ch = U'A';
    g.at(2, 0).ch = U'─';
    g.at(3, 0).ch = U'B';
    const std::string out = w.update(g);
    // Terminals disagree on whether ☺ takes one column or two. The move to column 2, counted from
    // 1, puts A in its cell either way; A, ─ and B then follow without another move, as their
    // colours are equal.
    EXPECT_NE(out.find("☺\x1b[1;2HA─B"), std::string::npos) << out;
}

TEST(TerminalScreen, AsciiStandIns) {
    struct Case {
        char32_t ch;
        char want;
    };
    const Case cases[] = {
        {U'A', 'A'}, {U'╔', '+'}, {U'═', '='}, {U'║', '|'},      {U'─', '-'}, {U'█', '#'},
        {U'▀', '#'}, {U'å', 'a'}, {U'Æ', 'A'}, {U'é', 'e'},      {U'£', 'L'}, {U'±', '+'},
        {U'☺', 'o'}, {U'→', '>'}, {U'⌂', '^'}, {U'\u00A0', ' '}, {U'€', '?'}, {U'ø', 'o'},
        {U'Ø', 'O'}, {U'¤', '*'}, {U'¢', '?'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ascii_stand_in(c.ch), c.want) << static_cast<uint32_t>(c.ch);
    // Every code page 865 code has a printable ASCII stand-in.
    for (int code = 0; code < 256; ++code) {
        // The loop counts in an int because a uint8_t would wrap from 255 to 0 and never end.
        const char a = ascii_stand_in(pc::cp865_to_unicode(static_cast<uint8_t>(code)));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "code " << code;
    }
    ScreenWriter w(ColourDepth::direct, false);
    CellGrid g(3, 1);
    g.put_text(0, 0, U"╔═╗", 0xFFFFFF, 0);
    EXPECT_NE(w.update(g).find("+=+"), std::string::npos);
}

TEST(TerminalScreen, Xterm256Colours) {
    struct Case {
        uint32_t rgb;
        int index;
    };
    // Index 16 + 36r + 6g + b covers the colour cube, with levels 00, 5F, 87, AF, D7 and FF:
    // 0x5F87AF is levels 1, 2, 3, so 16 + 36 + 12 + 3 = 67. Greys start at 232 with 8 and rise by
    // 10: 0x808080 is 128, so 232 + 12 = 244.
    const Case cases[] = {
        {0x000000, 16},
        {0xFFFFFF, 231},
        {0xFF0000, 196},
        {0x00FF00, 46},
        {0x0000FF, 21},
        {0x808080, 244},
        {0xAA0000, 124},
        {0xFFFF55, 227},
        {0x5F87AF, 67},
        {0x121212, 233},
        // the board's dark green and beige keep their hue instead of turning grey
        {0x2C6148, 23},
        {0x958D75, 101},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xterm256_index(c.rgb), c.index) << std::hex << c.rgb;
}

TEST(TerminalScreen, ColourDepthFromTheEnvironment) {
    // Each of the five calls that expect direct colour gives one sign of it and leaves the others
    // plain, so each sign must be enough alone. An unknown word such as "yes" is no sign.
    TerminfoFacts plain, rgb;
    rgb.direct_colour = true;
    EXPECT_EQ(colour_depth("truecolor", "xterm-256color", plain, false), ColourDepth::direct);
    EXPECT_EQ(colour_depth("24bit", "xterm", plain, false), ColourDepth::direct);
    EXPECT_EQ(colour_depth("", "xterm-direct", plain, false), ColourDepth::direct);
    EXPECT_EQ(colour_depth("", "xterm-256color", rgb, false), ColourDepth::direct);
    EXPECT_EQ(colour_depth("", "tmux-256color", plain, true), ColourDepth::direct);
    EXPECT_EQ(colour_depth("", "xterm-256color", plain, false), ColourDepth::palette256);
    EXPECT_EQ(colour_depth("yes", "linux", plain, false), ColourDepth::palette256);
}

TEST(TerminalScreen, SizeNoticeSaysWhatIsNeededAndWhatThereIs) {
    std::string text;
    // Joining with spaces makes the search independent of where the lines break, provided a size
    // is never split between two lines.
    for (const std::string& l : size_notice_lines(80, 50, 80, 24, 78))
        text += l + ' ';
    EXPECT_NE(text.find("80x50"), std::string::npos) << text;
    EXPECT_NE(text.find("80x24"), std::string::npos) << text;
    for (int width : {78, 30, 12})
        for (const std::string& l : size_notice_lines(80, 50, 80, 24, width))
            EXPECT_LE(static_cast<int>(l.size()), width) << l;

    CellGrid g(40, 10);
    // Only the needed size is passed; the size at hand, 40x10, comes from the grid.
    put_size_notice(g, 80, 25);
    std::string shown;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 40; ++c)
            shown += static_cast<char>(g.at(c, r).ch);
    EXPECT_NE(shown.find("80x25"), std::string::npos) << shown;
    EXPECT_NE(shown.find("40x10"), std::string::npos) << shown;
}

TEST(TerminalScreen, ProbeAnswers) {
    struct Case {
        const char* terminal;
        std::string answer;
        bool finished, kitty, sixel;
        int cell_w, cell_h;
    };
    // The size reply gives height before width: 6;17;9 is a cell 9 wide and 17 high. The reply
    // ending in 'c' finishes the probe. A 4 in it means sixel only after the first number, which
    // is the terminal's class.
    const Case cases[] = {
        {"nothing yet", "", false, false, false, 0, 0},
        {"cut short", "\x1b[?62;4", false, false, false, 0, 0},
        {"xterm with sixel", "\x1b[6;17;9t\x1b[?63;1;2;4;6;9;15;22c", true, false, true, 9, 17},
        {"xterm without", "\x1b[6;17;9t\x1b[?64;1;2;6;9;15;18;21;22c", true, false, false, 9, 17},
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, true, false, 10, 20},
        {"kitty says no", "\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62;c", true, false, false, 0, 0},
        {"tmux", "\x1b[?1;2c", true, false, false, 0, 0},
        {"VT340 class 4 is no sixel", "\x1b[?4;6c", true, false, false, 0, 0},
        {"a key typed meanwhile", "a\x1b[?62;4;22c", true, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        const ProbeAnswer a = parse_probe_answer(c.answer);
        EXPECT_EQ(a.finished, c.finished);
        EXPECT_EQ(a.kitty, c.kitty);
        EXPECT_EQ(a.sixel, c.sixel);
        EXPECT_EQ(a.cell.width_px, c.cell_w);
        EXPECT_EQ(a.cell.height_px, c.cell_h);
    }
    const std::string q = probe_query();
    // Terminals answer in order, and nearly all answer this query. Its reply therefore shows that
    // an earlier query still without one will get none.
    EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c") << "the device attributes come last";
}

} // namespace
