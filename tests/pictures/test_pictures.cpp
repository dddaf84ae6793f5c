// The generated picture files: the positions, sizes and palette indices the game relies on,
// and golden PNGs of the three pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "golden_png.h"

namespace {

using golden::Picture;
using golden::expect_golden;

constexpr int header_bytes = 32;
constexpr int palette_bytes = 768;

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a generated picture file; fails the test (and returns an empty picture) when its
// size does not match the layout.
Picture load_raw(const std::string& name, int width, int height) {
    const std::vector<uint8_t> bytes = read_bytes(std::string(BRAKVIK_BUILD_DIR) + "/" + name);
    const size_t expected = header_bytes + palette_bytes + static_cast<size_t>(width) * height;
    EXPECT_EQ(bytes.size(), expected) << name;
    if (bytes.size() != expected) return {};
    Picture p;
    p.width = width;
    p.height = height;
    p.palette.assign(bytes.begin() + header_bytes, bytes.begin() + header_bytes + palette_bytes);
    p.pixels.assign(bytes.begin() + header_bytes + palette_bytes, bytes.end());
    return p;
}

const Picture& board() {
    static const Picture p = load_raw("spillehi.raw", 320, 240);
    return p;
}
const Picture& font() {
    static const Picture p = load_raw("smlfntcp.raw", 7, 232);
    return p;
}
const Picture& graph() {
    static const Picture p = load_raw("graf.raw", 320, 200);
    return p;
}

// Whether two DAC colours are far enough apart to tell at a glance (sum of the component
// differences, 6-bit).
bool distinct(const std::array<int, 3>& a, const std::array<int, 3>& b, int min_distance) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) >= min_distance;
}

// ---- Board ----------------------------------------------------------------------------

constexpr double squares_per_radian = 6.367;

// The angle of a pixel's centre, from straight down, clockwise on screen, in [0, 2 pi).
double angle_of_pixel(int x, int y) {
    const double dx = x + 0.5 - 119.0;
    const double dy = y + 0.5 - 119.0;
    double a = std::atan2(-dx, dy);
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

// The pixel the game lights for house H (0 to 3) of square G.
std::array<int, 2> dot_pixel(int G, int H) {
    const double a = ((G - 1) + H / 6.0 - 1.0 / 6) / 6.367 + 0.0785299198994817;
    return {119 - static_cast<int>(std::trunc(96 * std::sin(a))),
            119 + static_cast<int>(std::trunc(96 * std::cos(a)))};
}

constexpr std::array<int, 28> ownable_squares = {2,  4,  6,  7,  9,  10, 12, 13, 14, 15,
                                                 16, 17, 19, 20, 22, 24, 25, 26, 27, 28,
                                                 29, 30, 32, 33, 35, 36, 38, 40};

// Centre of an owner hat on the ring at distance 110.
std::array<int, 2> hat_centre(int G) {
    const double a = (G - 1) / 6.367 + 0.0785299198994817;
    return {119 - static_cast<int>(std::trunc(110.0 * std::sin(a))),
            119 + static_cast<int>(std::trunc(110.0 * std::cos(a)))};
}

TEST(BoardPicture, EveryNumberLiesInItsOwnSector) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    std::array<int, 41> count{};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const int index = p.at(x, y);
            EXPECT_NE(index, 95) << "index 95 is the game's, at " << x << "," << y;
            if (index < 96 || index > 135) continue;
            const int n = index - 95;
            ++count[n];
            const double a = angle_of_pixel(x, y);
            EXPECT_GE(a, (n - 1) / squares_per_radian) << "square " << n << " at " << x << "," << y;
            EXPECT_LE(a, n / squares_per_radian) << "square " << n << " at " << x << "," << y;
        }
    }
    for (int n = 1; n <= 40; ++n)
        EXPECT_GT(count[n], 0) << "square " << n << " has no number";
}

TEST(BoardPicture, NumbersHaveAQuietColourAndShowWhenBlack) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    // The ground right round each number must differ both from its quiet colour and from
    // black, which the game gives a square its player has left.
    for (int n = 1; n <= 40; ++n) {
        std::set<int> ground;
        for (int y = 1; y + 1 < p.height; ++y)
            for (int x = 1; x + 1 < p.width; ++x)
                if (p.at(x, y) == 95 + n)
                    for (int d = 0; d < 4; ++d) {
                        const int g = p.at(x + (d == 0) - (d == 1), y + (d == 2) - (d == 3));
                        if (g != 95 + n) ground.insert(g);
                    }
        for (int g : ground) {
            EXPECT_TRUE(distinct(p.dac(g), p.dac(95 + n), 24)) << "square " << n << " on " << g;
            EXPECT_TRUE(distinct(p.dac(g), {0, 0, 0}, 24)) << "square " << n << " on " << g;
        }
    }
}

TEST(BoardPicture, HouseDotsLandOnAClearRing) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    for (int G = 1; G <= 40; ++G) {
        for (int H = 0; H < 4; ++H) {
            const auto [x, y] = dot_pixel(G, H);
            const int ground = p.at(x, y);
            EXPECT_FALSE(ground >= 95 && ground <= 135) << "dot " << G << "/" << H;
            // A dot of either colour must show on the ground it lands on.
            EXPECT_TRUE(distinct(p.dac(ground), p.dac(3), 24)) << "house " << G << "/" << H;
            EXPECT_TRUE(distinct(p.dac(ground), p.dac(33), 24)) << "hotel " << G << "/" << H;
            // No owner hat, of any player, covers a dot.
            for (int square : ownable_squares) {
                const auto [hx, hy] = hat_centre(square);
                for (int player = 0; player < 6; ++player) {
                    const int left = hx - 5;
                    const int top = hy - player / 2 - 5;
                    EXPECT_FALSE(x >= left && x < left + 10 && y >= top && y < top + 10)
                        << "hat of square " << square << " covers dot " << G << "/" << H;
                }
            }
        }
    }
}

TEST(BoardPicture, OwnerHatsNeverCoverANumber) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    for (int square : ownable_squares) {
        const auto [hx, hy] = hat_centre(square);
        for (int player = 0; player < 6; ++player)
            for (int y = hy - player / 2 - 5; y < hy - player / 2 + 5; ++y)
                for (int x = hx - 5; x < hx + 5; ++x)
                    EXPECT_FALSE(p.at(x, y) >= 96 && p.at(x, y) <= 135)
                        << "hat of player " << player << " on square " << square;
    }
}

TEST(BoardPicture, HatRectangleHoldsSixDistinctHatsOnAPlainGround) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    // What the game copies: indices 1 to 33 are hat, anything else transparent.
    std::array<std::vector<bool>, 6> masks;
    std::set<int> transparent;
    for (int row = 0; row < 66; ++row) {
        for (int col = 0; col < 10; ++col) {
            const int index = p.at(234 + col, 9 + row);
            const bool hat = index >= 1 && index <= 33;
            if (!hat) transparent.insert(index);
            if (row < 60)
                masks[row / 10].push_back(hat);
            else
                EXPECT_FALSE(hat) << "stray hat pixel below the sixth hat at row " << 9 + row;
        }
    }
    // A single ground colour, so that the legend shows each hat just as the game draws it.
    EXPECT_EQ(transparent.size(), 1u);
    for (int h = 0; h < 6; ++h) {
        EXPECT_GE(std::count(masks[h].begin(), masks[h].end(), true), 20) << "hat " << h;
        for (int other = 0; other < h; ++other)
            EXPECT_NE(masks[h], masks[other]) << "hats " << other << " and " << h;
    }
}

TEST(BoardPicture, NamesAreWrittenOnAGroundThatIsNotInk) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    for (int player = 0; player < 6; ++player)
        for (int y = 10 + 10 * player; y < 18 + 10 * player; ++y)
            for (int x = 250; x < 320; ++x)
                EXPECT_TRUE(distinct(p.dac(p.at(x, y)), p.dac(0), 60))
                    << "name of player " << player << " at " << x << "," << y;
}

// A name of ten letters runs from column 250 to the picture's last column, 319: all of that
// stays the panel's plain ground (the one beside the hats), with no frame or edge in it.
TEST(BoardPicture, NameRowsArePlainGroundToTheLastColumn) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    const int ground = p.at(234, 9 + 66); // below the sixth hat
    for (int player = 0; player < 6; ++player)
        for (int y = 10 + 10 * player; y < 18 + 10 * player; ++y)
            for (int x = 244; x < 320; ++x)
                EXPECT_EQ(p.at(x, y), ground)
                    << "name row of player " << player << " at " << x << "," << y;
}

TEST(BoardPicture, DiceFacesHoldEveryPip) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    EXPECT_TRUE(distinct(p.dac(195), p.dac(0), 60)) << "pips (colour 0) must show on the face";
    // Top-left pixels of all pip places of die 1; die 2 is 15 right and 5 down. Every 2x2
    // pip, and one pixel round it, lies on face colour.
    const int pips[][2] = {{113, 56}, {110, 55}, {116, 57}, {110, 54}, {116, 58},
                           {110, 58}, {116, 54}, {113, 54}, {113, 58}};
    for (int die = 0; die < 2; ++die)
        for (const auto& pip : pips)
            for (int y = pip[1] - 1; y <= pip[1] + 2; ++y)
                for (int x = pip[0] - 1; x <= pip[0] + 2; ++x)
                    EXPECT_EQ(p.at(x + 15 * die, y + 5 * die), 195)
                        << "die " << die + 1 << " at " << x + 15 * die << "," << y + 5 * die;
}

TEST(BoardPicture, StreetsCarryTheirGroupCardColour) {
    const Picture& p = board();
    ASSERT_FALSE(p.pixels.empty());
    struct Group {
        std::vector<int> squares;
        std::array<int, 3> dac;
    };
    const Group groups[] = {
        {{2, 4}, {20, 20, 63}},       {{7, 9, 10}, {63, 30, 30}}, {{12, 14, 15}, {30, 50, 30}},
        {{17, 19, 20}, {30, 30, 30}}, {{22, 24, 25}, {63, 0, 0}}, {{27, 28, 30}, {63, 63, 63}},
        {{32, 33, 35}, {63, 63, 0}},  {{38, 40}, {60, 40, 0}},
    };
    for (const Group& g : groups) {
        for (int square : g.squares) {
            // Look for the colour in the square's outer part, where the bands are.
            bool found = false;
            for (double r = 100; r <= 117 && !found; r += 1.0) {
                const double a = (square - 0.5) / squares_per_radian;
                const int x = static_cast<int>(119 - r * std::sin(a));
                const int y = static_cast<int>(119 + r * std::cos(a));
                found = p.dac(p.at(x, y)) == g.dac;
            }
            EXPECT_TRUE(found) << "square " << square;
        }
    }
}

// ---- Font -----------------------------------------------------------------------------

TEST(FontPicture, TwentyNineGlyphsWithInkAndGround) {
    const Picture& p = font();
    ASSERT_FALSE(p.pixels.empty());
    std::vector<std::vector<uint8_t>> seen;
    for (int k = 0; k < 29; ++k) {
        std::vector<uint8_t> glyph(p.pixels.begin() + 56 * k, p.pixels.begin() + 56 * (k + 1));
        const auto ink = std::count(glyph.begin(), glyph.end(), 0);
        EXPECT_GT(ink, 5) << "glyph " << k;
        EXPECT_LT(ink, 56) << "glyph " << k << " has no background";
        // The last column stays clear, so that letters written side by side keep apart.
        for (int y = 0; y < 8; ++y)
            EXPECT_NE(glyph[7 * y + 6], 0) << "glyph " << k;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), glyph), 0) << "glyph " << k;
        seen.push_back(glyph);
    }
}

// ---- Graph background -----------------------------------------------------------------

TEST(GraphPicture, LineColoursStandOutOnThePlotArea) {
    const Picture& p = graph();
    ASSERT_FALSE(p.pixels.empty());
    std::set<int> plot_colours;
    for (int y = 9; y <= 150; ++y)
        for (int x = 0; x <= 318; ++x)
            plot_colours.insert(p.at(x, y));
    for (int line = 9; line <= 14; ++line) {
        EXPECT_EQ(plot_colours.count(line), 0u) << "line colour " << line << " in the plot area";
        for (int other = 9; other < line; ++other)
            EXPECT_TRUE(distinct(p.dac(line), p.dac(other), 24)) << other << " and " << line;
        for (int ground : plot_colours)
            EXPECT_TRUE(distinct(p.dac(line), p.dac(ground), 24)) << line << " on " << ground;
    }
}

TEST(GraphPicture, ZeroLineAtRow80) {
    const Picture& p = graph();
    ASSERT_FALSE(p.pixels.empty());
    const int zero = p.at(0, 80);
    for (int x = 0; x <= 318; ++x)
        EXPECT_EQ(p.at(x, 80), zero) << x;
    EXPECT_NE(p.at(1, 79), zero);
    EXPECT_NE(p.at(1, 81), zero);
}

TEST(GraphPicture, LegendSwatchBesideEveryNameOnAGroundThatIsNotInk) {
    const Picture& p = graph();
    ASSERT_FALSE(p.pixels.empty());
    for (int player = 0; player < 6; ++player) {
        const int name_x = 20 + 140 * (player / 3);
        const int name_y = 167 + 10 * (player % 3);
        int swatch = 0;
        for (int y = name_y; y < name_y + 8; ++y)
            for (int x = name_x - 16; x < name_x; ++x)
                swatch += p.at(x, y) == 9 + player;
        EXPECT_GT(swatch, 10) << "player " << player;
        for (int y = name_y; y < name_y + 8; ++y)
            for (int x = name_x; x < name_x + 70; ++x)
                EXPECT_TRUE(distinct(p.dac(p.at(x, y)), p.dac(0), 60))
                    << "name of player " << player << " at " << x << "," << y;
    }
}

TEST(GoldenPictures, MatchTheGoldenPngs) {
    expect_golden("board", board());
    expect_golden("font", font());
    expect_golden("graf", graph());
}

} // namespace
