// Clicks on the text screen: menu bar labels found in rows as the game draws them, and the
// key a click types on a menu screen, a "Press SPACE" page and a graphics screen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontends/screen_clicks.h"
#include "keys/key_table.h"

namespace frontends {
namespace {

// A bottom row drawn as the game does: blanks, then each text printed at its 1-based column
// over what is there.
std::string drawn_row(const std::vector<std::pair<int, std::string>>& prints) {
    std::string row(80, ' ');
    for (const auto& [col, text] : prints)
        row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return row;
}

const std::vector<std::pair<int, std::string>> plain_menu = {
    {1, "F1 Next "}, {36, "F5 Board"}, {46, "F6 Exchange"}, {58, "F8 Bank"}, {69, "F10 More   "}};

TEST(MenuLabels, RowsAsTheMenusDrawThem) {
    auto with = [](std::vector<std::pair<int, std::string>> extra) {
        auto p = plain_menu;
        p.insert(p.begin() + 1, extra.begin(), extra.end());
        return p;
    };
    struct Case {
        const char* what;
        std::string row;
        std::vector<MenuLabel> want; // 0-based [first, end)
    } cases[] = {
        {"first menu",
         drawn_row(plain_menu),
         {{0, 7, 1}, {35, 43, 5}, {45, 56, 6}, {57, 64, 8}, {68, 76, 10}}},
        {"with Buy and Pay",
         drawn_row(with({{12, "F2 Buy "}, {25, "F4 Pay "}})),
         {{0, 7, 1},
          {11, 17, 2},
          {24, 30, 4},
          {35, 43, 5},
          {45, 56, 6},
          {57, 64, 8},
          {68, 76, 10}}},
        // Pay is printed over House/Hotel, which runs into Board without a blank.
        {"House/Hotel under Pay",
         drawn_row(with({{22, "F3 House/Hotel"}, {25, "F4 Pay "}})),
         {{0, 7, 1},
          {21, 23, 3},
          {24, 35, 4},
          {35, 43, 5},
          {45, 56, 6},
          {57, 64, 8},
          {68, 76, 10}}},
        {"House/Hotel then Board",
         drawn_row(with({{22, "F3 House/Hotel"}})),
         {{0, 7, 1}, {21, 35, 3}, {35, 43, 5}, {45, 56, 6}, {57, 64, 8}, {68, 76, 10}}},
        {"second menu",
         drawn_row(
             {{1,
               "F1 Return                       F3 Graph                          F10 Quit game"}}),
         {{0, 9, 1}, {32, 40, 3}, {66, 79, 10}}},
        {"F-keys in running text are no labels",
         "    To get to the bank, you press F8.(Not when displaying board).",
         {}},
        {"no F0, F11 or F1x", "F0 a  F11 b  F12 c  F1x d  OF", {}},
        {"a token at the row's end", "text  F2", {{6, 8, 2}}},
        {"empty row", std::string(80, ' '), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(menu_labels(c.row), c.want);
    }
}

void print_row(pc::Vga& vga, int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        vga.put_cell(static_cast<int>(i), row, pc::Cell{static_cast<uint8_t>(text[i]), 0x1F});
}

TEST(ScreenClicks, MenuBarLabelsTypeTheirFKey) {
    pc::Vga vga;
    vga.bios_set_mode(0x03);
    vga.bios_load_8x8_font();
    print_row(vga, 49, drawn_row(plain_menu));
    print_row(vga, 10, "F2 Buy  (not on the bottom row)");
    const auto f8 = key_for_click(vga, 60, 49);
    ASSERT_TRUE(f8.has_value());
    EXPECT_EQ(f8->ascii, 0);
    EXPECT_EQ(f8->scan, keys::function_key(8).scan);
    EXPECT_FALSE(f8->ahead);
    EXPECT_EQ(key_for_click(vga, 68, 49)->scan, keys::scan::f10);
    EXPECT_EQ(key_for_click(vga, 0, 49)->scan, keys::scan::f1);
    EXPECT_TRUE(is_on_label(vga, 75, 49));
    for (auto [col, row] :
         {std::pair{8, 49}, {30, 49}, {79, 49}, {1, 10}, {-1, 49}, {80, 49}, {0, 50}}) {
        SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
        EXPECT_FALSE(key_for_click(vga, col, row).has_value());
        EXPECT_FALSE(is_on_label(vga, col, row));
    }
}

TEST(ScreenClicks, PressSpacePagesTurnOnAClickAnywhere) {
    pc::Vga vga;
    vga.bios_set_mode(0x03);
    print_row(vga, 3, "Brakvik");
    EXPECT_FALSE(key_for_click(vga, 5, 5).has_value());
    print_row(vga, 24, "                          Press SPACE");
    for (auto [col, row] : {std::pair{0, 0}, {40, 12}, {79, 24}}) {
        const auto k = key_for_click(vga, col, row);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->ascii, ' ');
        EXPECT_EQ(k->scan, keys::scan::space);
        EXPECT_FALSE(is_on_label(vga, col, row));
    }
}

TEST(ScreenClicks, GraphicsScreensIgnoreClicks) {
    pc::Vga vga;
    vga.bios_set_mode(0x03);
    print_row(vga, 24, "F1 Next   Press SPACE");
    vga.bios_set_mode(0x13);
    EXPECT_FALSE(key_for_click(vga, 0, 24).has_value());
    EXPECT_FALSE(is_on_label(vga, 0, 24));
}

} // namespace
} // namespace frontends
