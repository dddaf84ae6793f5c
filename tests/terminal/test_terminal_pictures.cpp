// Graphics screens in the terminal: shrinking the board for half blocks without losing lit
// square numbers, hats and pips; half-block cells; the 4:3 layouts; and the sixel and kitty
// encoders, checked by decoding what they write.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "forside.h"
#include "frontends/terminal/half_blocks.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/layout.h"
#include "frontends/terminal/resample.h"
#include "frontends/terminal/sixel.h"
#include "frontends/terminal/vga_view.h"
#include "funks3_brett.h"

namespace {

using namespace frontends::term;

// The board as a game shows it: the generated picture, three players on their squares (lit
// in their colours), owners' hats and both dice.
class TerminalBoard : public BoardTest {
  protected:
    struct Hat {
        int square, x, y; // centre, from the board's geometry
    };
    // Index p is the player throughout: player p stands on player_square[p] and owns the square in
    // hats[p]. The number of square 5 is thus looked up in palette index 95 + 5 = 100, that of
    // square 27 in 122.
    static constexpr int player_square[3] = {5, 12, 27};
    static constexpr Hat hats[3] = {{2, 94, 225}, {14, 26, 62}, {29, 225, 94}};

    // Fills the game's global player state directly, without playing a game. A picture file that
    // cannot be opened just leaves `file` empty; show_board() then refuses it by its size.
    TerminalBoard() {
        std::ifstream in(std::string(BRAKVIK_BUILD_DIR) + "/spillehi.raw", std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        Caps = std::make_unique<uint8_t[]>(1624);
        AntSpillere = 3;
        for (int p = 0; p < 3; ++p) {
            std::strcpy(Spillere[p].Navn, "Anne");
            Spillere[p].NPos = static_cast<uint8_t>(player_square[p]);
        }
    }
    // The player count and hats are globals that outlive the fixture, so they are cleared here;
    // otherwise the next test in the process would start with this one's.
    ~TerminalBoard() override {
        AntSpillere = 0;
        std::memset(Hatter, 0, sizeof Hatter);
        Caps.reset();
    }

    // Shows the board; false when the picture file is missing or short.
    bool show_board() {
        // 768 is 256 colours of three bytes and 76800 is 320 x 240 pixels of one byte, so the
        // whole file must be 77600 bytes.
        constexpr std::size_t header = 32, palette = 768, pixels = 76800;
        // The exact size is checked before any pointer is formed, since the offsets below rely on
        // it. A file that is too long is refused as well.
        if (file.size() != header + palette + pixels) return false;
        const uint8_t* pal = file.data() + header;
        const uint8_t* picture = pal + palette;
        // The picture goes over in two parts: 44800 is 140 rows of 320, so the second pointer
        // begins at row 140.
        forside(picture, picture + 44800, pal);
        tahatter();
        for (int p = 0; p < 3; ++p)
            eie(hats[p].square, p);
        viseiendom();
        tegnterning(5, 6, 0);
        return true;
    }

    std::vector<uint8_t> file;
};

// The palette indices found in the picture's box [x0, x1) x [y0, y1), clipped.
std::set<int> indices_in(const IndexedPicture& p, int x0, int y0, int x1, int y1) {
    std::set<int> s;
    // Callers may pass boxes reaching past an edge, such as the -1 that small_box gives for a box
    // starting at x = 0. A box wholly outside gives an empty set.
    for (int y = std::max(y0, 0); y < std::min(y1, p.height_px); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, p.width_px); ++x)
            s.insert(p.at(x, y));
    return s;
}

bool shares(const std::set<int>& a, const std::set<int>& b) {
    for (int v : a)
        if (b.count(v)) return true;
    return false;
}

// Compares palette indices, not colours: each detail is located on the full board, and its index
// must turn up in the matching part of the shrunken one. A resampler that drops thin strokes, or
// picks only the commonest index, can fail here.
TEST_F(TerminalBoard, ShrinkingKeepsLitSquaresHatsAndPips) {
    ASSERT_TRUE(show_board()) << "spillehi.raw missing in " << BRAKVIK_BUILD_DIR;
    const IndexedPicture board = grab_picture(m.vga);
    ASSERT_EQ(board.width_px, 320);
    ASSERT_EQ(board.height_px, 240);
    // 80 x 50 terminal, half blocks: a quarter of the size each way.
    const IndexedPicture small = resample(board, 80, 60);
    // Turns a box in board pixels into one in the small picture: the near edges round down, the
    // far edges round up, and one pixel is added all round for details that shift a little. For
    // the first die, x 110..118 becomes 26..31 and y 54..60 becomes 12..16, far ends excluded.
    auto small_box = [&](int x0, int y0, int x1, int y1) {
        return indices_in(small, x0 / 4 - 1, y0 / 4 - 1, (x1 + 3) / 4 + 1, (y1 + 3) / 4 + 1);
    };

    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(testing::Message() << "player " << p);
        // The number of a player's square is drawn in index 95 + square, lit in his colour.
        const int lit = 95 + player_square[p];
        // The box starts inside out, so the first lit pixel sets all four edges; x1 still at -1
        // afterwards means there was none. The far edges take x + 1 and y + 1 because indices_in
        // leaves its far ends out.
        int x0 = 320, y0 = 240, x1 = -1, y1 = -1;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (board.at(x, y) == lit) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1),
                    y1 = std::max(y1, y + 1);
                }
        ASSERT_GE(x1, 0) << "no pixel of square " << player_square[p] << "'s number";
        // The VGA palette has six bits a channel, 0..63, stretched here to 0..255 with the
        // fraction dropped: 63 gives 255 and 32 gives 129. The expected value must round the same
        // way, as the comparison is exact.
        EXPECT_EQ(board.palette[static_cast<std::size_t>(lit)],
                  (uint32_t{Spillere[p].R} * 255 / 63) << 16 |
                      (uint32_t{Spillere[p].G} * 255 / 63) << 8 |
                      (uint32_t{Spillere[p].B} * 255 / 63))
            << "the number is lit in the player's colour";
        EXPECT_TRUE(small_box(x0, y0, x1, y1).count(lit))
            << "square " << player_square[p] << " lit";

        // The hat: the colours it is drawn in (1..33) show where it stands.
        const Hat& h = hats[p];
        // The hat's colours are read from the full board instead of being listed, and other
        // indices in the box are ignored, so the square's background cannot pass for a hat.
        std::set<int> hat_colours;
        for (int v : indices_in(board, h.x - 5, h.y - 7, h.x + 5, h.y + 5))
            if (v >= 1 && v <= 33) hat_colours.insert(v);
        // Tells a hat that was never drawn from one lost in shrinking, which the next check is
        // about. There, one surviving colour is enough.
        ASSERT_FALSE(hat_colours.empty());
        EXPECT_TRUE(shares(small_box(h.x - 5, h.y - 7, h.x + 5, h.y + 5), hat_colours))
            << "hat on " << h.square;
    }

    // The dice: faces (index 195) with black pips, both still there at a quarter size.
    for (int die = 0; die < 2; ++die) {
        SCOPED_TRACE(testing::Message() << "die " << die + 1);
        // The second die lies 15 pixels right of the first and 5 below it, so one box serves both
        // when moved.
        const int dx = 15 * die, dy = 5 * die;
        const std::set<int> seen = small_box(110 + dx, 54 + dy, 118 + dx, 60 + dy);
        EXPECT_TRUE(seen.count(0)) << "pips";
        EXPECT_TRUE(seen.count(195)) << "face";
    }
}

// The two factors differ, 2 across and 3 down, so swapped axes would show: big (5, 5) must be p
// (2, 1), which is 6.
TEST(TerminalPictures, EnlargingRepeatsPixels) {
    IndexedPicture p(3, 2);
    p.pixels = {1, 2, 3, 4, 5, 6};
    const IndexedPicture big = resample(p, 6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(big.at(x, y), p.at(x / 2, y / 3)) << x << "," << y;
}

TEST(TerminalPictures, HalfBlocksShowTwoPixelsPerCell) {
    IndexedPicture p(2, 4);
    p.pixels = {1, 1, //
                1, 2, //
                3, 3, //
                3, 3};
    p.palette[1] = 0x112233;
    p.palette[2] = 0x445566;
    p.palette[3] = 0x778899;
    // The fit is set by hand to keep layout rounding out of this test: two by two cells from
    // column 1, row 1, each covering one pixel across and two down. The larger grid leaves cells
    // around it that must stay untouched.
    PictureFit fit;
    fit.cells = CellBox{1, 1, 2, 2};
    fit.width_px = 2;
    fit.height_px = 4;
    CellGrid grid(4, 4);
    put_half_blocks(p, fit, 2, grid);
    EXPECT_EQ(grid.at(0, 0), TermCell{}) << "outside the picture";
    // Two equal pixels give a space with both colours the same, not a half block.
    EXPECT_EQ(grid.at(1, 1), (TermCell{U' ', 0x112233, 0x112233}));
    // This cell covers pixels (1, 0) and (1, 1), of indices 1 and 2. The upper half block is drawn
    // in the foreground colour, so the upper pixel's colour comes first and the lower one's is the
    // background.
    EXPECT_EQ(grid.at(2, 1), (TermCell{U'\u2580', 0x112233, 0x445566}));
    EXPECT_EQ(grid.at(1, 2), (TermCell{U' ', 0x778899, 0x778899}));
}

TEST(TerminalPictures, PicturesFitAtFourToThree) {
    struct Case {
        const char* what;
        PictureFit fit;
        CellBox cells;
        int width_px, height_px;
    };
    // The boxes are column, row, columns, rows. On 200 x 50 cells, 50 rows hold 100 pixels, so the
    // width is 133 and the left margin (200 - 133) / 2 = 33. For images one row is kept free: 120
    // x 40 cells of 10 x 20 leave 39 rows, 780 pixels, hence 1040 across or 104 columns. Sixel
    // stays at 640 x 480 where a larger size would fit, and goes below 320 x 240 only when it
    // must.
    const Case cases[] = {
        // half blocks, cells twice as high as wide
        {"80x50 half blocks", fit_blocks(80, 50, {}, 2), {0, 10, 80, 30}, 80, 60},
        {"200x50 half blocks: height decides",
         fit_blocks(200, 50, {}, 2),
         {33, 0, 133, 50},
         133,
         100},
        {"80x24 half blocks", fit_blocks(80, 24, {}, 2), {8, 0, 64, 24}, 64, 48},
        {"80x50 one pixel a cell", fit_blocks(80, 50, {}, 1), {0, 10, 80, 30}, 80, 30},
        {"80x50 square cells", fit_blocks(80, 50, {10, 10}, 2), {6, 0, 67, 50}, 67, 100},
        // images above the last row; sixel by whole multiples
        {"sixel 80x50 of 8x16", fit_image(80, 50, {8, 16}, true), {0, 9, 80, 30}, 640, 480},
        {"sixel 100x40 of 8x16", fit_image(100, 40, {8, 16}, true), {10, 4, 80, 30}, 640, 480},
        {"sixel 40x20 of 8x16", fit_image(40, 20, {8, 16}, true), {0, 2, 40, 15}, 320, 240},
        {"sixel 30x10 of 8x16: smaller", fit_image(30, 10, {8, 16}, true), {3, 0, 24, 9}, 192, 144},
        {"kitty 80x50 of 8x16", fit_image(80, 50, {8, 16}, false), {0, 9, 80, 30}, 640, 480},
        {"kitty 120x40 of 10x20", fit_image(120, 40, {10, 20}, false), {8, 0, 104, 39}, 1040, 780},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.fit.cells.col, c.cells.col);
        EXPECT_EQ(c.fit.cells.row, c.cells.row);
        EXPECT_EQ(c.fit.cells.cols, c.cells.cols);
        EXPECT_EQ(c.fit.cells.rows, c.cells.rows);
        EXPECT_EQ(c.fit.width_px, c.width_px);
        EXPECT_EQ(c.fit.height_px, c.height_px);
    }
}

// A picture with runs, single pixels, many colours and sizes that fill no band evenly.
IndexedPicture test_picture(int w, int h) {
    IndexedPicture p(w, h);
    // The left third is one long run of index 7. To its right the index moves by 7 modulo 40 at
    // each step, so no two neighbours match, and every fifth row uses 200..239 instead of 0..39.
    // At 1 x 1 the left third is empty and the only pixel is 200.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = static_cast<uint8_t>(
                x < w / 3 ? 7 : (x * 7 + y * 13) % 40 + (y % 5 == 0 ? 200 : 0));
    // The channels grow at different rates, so swapped ones would be noticed: index 2 is 0x02060A.
    // The mask drops what overflows 24 bits at indices 254 and 255.
    for (int i = 0; i < 256; ++i)
        p.palette[static_cast<std::size_t>(i)] = static_cast<uint32_t>(i * 0x010305) & 0xFFFFFF;
    p.palette[7] = 0xFF8000;
    return p;
}

// A sixel decoder: colour registers as given, the pixels as register numbers (-1: unset).
struct Sixel {
    int width = 0, height = 0;
    std::map<int, std::vector<int>> colours; // register: r, g, b in percent
    std::vector<int> pixels;
};

// One cursor, `i`, is shared by the loop and number(), while plot() draws with the current x, band
// and colour. The raster size has to come before any pixel: until it is read the picture is 0 x 0,
// and every set bit counts as outside.
Sixel decode_sixel(const std::string& s) {
    Sixel out;
    EXPECT_EQ(s.rfind("\x1bP", 0), 0u);
    EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
    std::size_t i = s.find('q') + 1;
    // Stops at the first byte that is not a digit without consuming it, and gives 0 when there are
    // no digits.
    auto number = [&]() {
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            v = v * 10 + (s[i++] - '0');
        return v;
    };
    int x = 0, band = 0, colour = 0;
    // One sixel byte is a column of six pixels with the lowest bit on top: '@' (64 - 63 = 1) sets
    // just the top one, '~' (63) all six. x moves on even where no bit is set, so blank columns
    // still take up width.
    auto plot = [&](int bits, int count) {
        for (int n = 0; n < count; ++n, ++x)
            for (int k = 0; k < 6; ++k)
                if (bits >> k & 1) {
                    const int y = band * 6 + k;
                    // Catches an encoder that fills out a last, partial band: at height 23 the
                    // fourth band covers rows 18 to 23, and row 23 must stay unset.
                    if (x < out.width && y < out.height)
                        out.pixels[static_cast<std::size_t>(y * out.width + x)] = colour;
                    else
                        ADD_FAILURE() << "pixel outside the raster: " << x << "," << y;
                }
    };
    while (i < s.size() - 2) {
        const char c = s[i];
        if (c == '"') {
            ++i;
            std::vector<int> v;
            for (int n = 0; n < 4; ++n) {
                v.push_back(number());
                if (s[i] == ';') ++i;
            }
            EXPECT_EQ(v[0], 1) << "square pixels";
            EXPECT_EQ(v[1], 1) << "square pixels";
            out.width = v[2];
            out.height = v[3];
            // No palette index is -1, so a pixel the encoder never draws fails the comparison
            // later instead of passing as colour 0.
            out.pixels.assign(static_cast<std::size_t>(out.width * out.height), -1);
        } else if (c == '#') {
            ++i;
            // A number alone selects a register; one followed by four values defines it too.
            // Either way it is the colour plot() uses next.
            colour = number();
            if (s[i] == ';') {
                ++i;
                std::vector<int> v;
                for (int n = 0; n < 4; ++n) {
                    v.push_back(number());
                    if (s[i] == ';') ++i;
                }
                EXPECT_EQ(v[0], 2) << "RGB colour";
                out.colours[colour] = {v[1], v[2], v[3]};
            }
        } else if (c == '!') {
            ++i;
            const int count = number();
            plot(s[i++] - 63, count);
        } else if (c == '$') {
            // Goes back to the left edge within the same band, so that another colour can be laid
            // over it; only '-' moves down six rows.
            x = 0;
            ++i;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++i;
        } else if (c >= 63 && c <= 126) {
            plot(c - 63, 1);
            ++i;
        } else {
            ADD_FAILURE() << "unexpected byte " << int(c) << " at " << i;
            // Leaves the loop, since `i` has not moved and the same byte would be met forever.
            break;
        }
    }
    return out;
}

TEST(TerminalPictures, SixelDecodesToThePicture) {
    // 37 x 23 ends in a partial band, 320 x 240 fills exactly 40, and 1 x 1 is the smallest
    // picture.
    for (auto [w, h] : {std::pair{37, 23}, std::pair{320, 240}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const IndexedPicture p = test_picture(w, h);
        const Sixel d = decode_sixel(sixel_image(p));
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (d.pixels[static_cast<std::size_t>(y * w + x)] != p.at(x, y) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(wrong, 0);
        for (const auto& [reg, rgb] : d.colours) {
            const uint32_t c = p.palette[static_cast<std::size_t>(reg)];
            // Sixel colours are whole percentages, so rounding may be off by half a percent; the
            // extra 0.01 is for floating point. 128 is 50.2 percent and arrives as 50.
            EXPECT_NEAR(rgb[0], (c >> 16 & 0xFF) * 100.0 / 255, 0.51) << "register " << reg;
            EXPECT_NEAR(rgb[1], (c >> 8 & 0xFF) * 100.0 / 255, 0.51) << "register " << reg;
            EXPECT_NEAR(rgb[2], (c & 0xFF) * 100.0 / 255, 0.51) << "register " << reg;
        }
    }
    // Runs are shortened: a flat picture is a few bytes a band.
    IndexedPicture flat(320, 240);
    // That is 40 bands of ten bytes, with header and colours included; without runs each band
    // would need 320 bytes.
    EXPECT_LT(sixel_image(flat).size(), 40u * 10);
}

TEST(TerminalPictures, KittyDecodesToThePicture) {
    const IndexedPicture p = test_picture(320, 200);
    const std::string s = kitty_image(p, 80, 30, 7);
    std::map<std::string, std::string> control;
    std::string payload;
    std::size_t at = 0;
    int chunks = 0;
    // Starts true to let the first chunk in, then follows each chunk's "m". A chunk with m=0, or
    // with no "m", must be the last.
    bool more = true;
    while (at < s.size()) {
        ASSERT_TRUE(more) << "data after the last chunk";
        ASSERT_EQ(s.compare(at, 3, "\x1b_G"), 0);
        const std::size_t end = s.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos);
        const std::string body = s.substr(at + 3, end - at - 3);
        const std::size_t semi = body.find(';');
        ASSERT_NE(semi, std::string::npos);
        std::map<std::string, std::string> keys;
        for (std::size_t k = 0; k < semi;) {
            // The last pair has no comma after it, so the end is held to the semicolon; k then
            // lands beyond it and the loop stops.
            const std::size_t comma = std::min(body.find(',', k), semi);
            const std::string kv = body.substr(k, comma - k);
            keys[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
            k = comma + 1;
        }
        // The picture's settings are taken from the first chunk; from later ones only "m" is used.
        if (chunks == 0) control = keys;
        more = keys["m"] == "1";
        const std::string data = body.substr(semi + 1);
        EXPECT_LE(data.size(), 4096u);
        // Whole groups of four base64 digits in every chunk let the payloads be joined and decoded
        // as one.
        EXPECT_EQ(data.size() % 4, 0u);
        payload += data;
        ++chunks;
        at = end + 2;
    }
    EXPECT_FALSE(more);
    EXPECT_GT(chunks, 0);
    EXPECT_EQ(control["a"], "T");
    EXPECT_EQ(control["f"], "24");
    EXPECT_EQ(control["s"], "320");
    EXPECT_EQ(control["v"], "200");
    EXPECT_EQ(control["c"], "80");
    EXPECT_EQ(control["r"], "30");
    EXPECT_EQ(control["i"], "7");
    // Asks the terminal not to answer, as an answer would arrive among the typed keys.
    EXPECT_EQ(control["q"], "2");
    EXPECT_EQ(control["o"], "z");

    std::vector<uint8_t> packed;
    uint32_t bits = 0;
    int nbits = 0;
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (char c : payload) {
        if (c == '=') break;
        const std::size_t v = digits.find(c);
        ASSERT_NE(v, std::string::npos) << "not base64: " << c;
        // Six bits come in per digit and a byte goes out once eight are waiting. "TW" is 19 and
        // 22, so bits is 1238 with 12 waiting; shifted right by 4 that gives 77. Older bits stay
        // above and are dropped by the cast.
        bits = bits << 6 | static_cast<uint32_t>(v);
        nbits += 6;
        if (nbits >= 8) {
            nbits -= 8;
            packed.push_back(static_cast<uint8_t>(bits >> nbits));
        }
    }
    std::vector<uint8_t> rgb(320 * 200 * 3);
    uLongf size = static_cast<uLongf>(rgb.size());
    // The buffer is exactly the size of the raw picture, so longer data makes uncompress fail, and
    // shorter data is caught by the size check after it.
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())),
              Z_OK);
    ASSERT_EQ(size, rgb.size());
    int wrong = 0;
    for (int i = 0; i < 320 * 200; ++i) {
        // The data holds colours, not indices, so each pixel is looked up in the palette first.
        // With eight bits a channel the match must be exact, unlike sixel's percentages.
        const uint32_t c = p.palette[p.pixels[static_cast<std::size_t>(i)]];
        const uint32_t got =
            uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        if (got != c && ++wrong < 5) ADD_FAILURE() << "pixel " << i;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
