// The keys a screen asks for, decided from its text and cursor: screens as the game draws
// them (help pages, entry, the play screen's menus, questions, fields, the bank's choices).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/screen_keys.h"
#include "pc/vga.h"

namespace frontends {
namespace {

// One piece of text and where it goes. The row is 1-based here, while the cursor in the cases
// below is 0-based.
struct Print {
    int col, row; // 1-based, as the game's print takes them
    std::string text;
};

// Gives the rows that keys_asked reads: blank rows of 80, with each text replacing what stands at
// its place, so a later print covers an earlier one. Neither position is checked, so col and row
// must be at least 1 and row at most rows; a text running past column 80 would lengthen its row.
std::vector<std::string> screen(int rows, const std::vector<Print>& prints) {
    std::vector<std::string> s(static_cast<std::size_t>(rows), std::string(80, ' '));
    for (const Print& p : prints)
        s[static_cast<std::size_t>(p.row - 1)].replace(static_cast<std::size_t>(p.col - 1),
                                                       p.text.size(), p.text);
    return s;
}

using Keys = std::vector<std::string>;
// The answer for a numeric field. Vectors compare in order, so the keys must come in exactly this
// sequence.
const Keys number = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "Backspace", "Enter"};
// Printed on row 50, so it belongs only in cases with 50 rows. F3 and F4 are absent from the text
// and must therefore be absent from the answer.
const Print menu{
    1, 50, "F1 Next    F2 Buy                  F5 Board  F6 Exchange F8 Bank    F10 More    "};
const Print status{2, 23, "Result    :$   -2000"};
// Its colon is at 1-based column 63, index 62; the game's cursor waits at index 64, one blank
// further on.
const Print entry_upper{10, 5, "Enter the upper limit for result (min 1,000,000)     :"};

// The cases also fix which rule wins. A question or a field is answered before the menu under it,
// and a question counts even with the cursor elsewhere. A name field's answer follows the cursor's
// row, though the numeric prompt is still on screen, and F2 is added only there, not in the
// numeric field with the same hint below.
TEST(ScreenKeys, WhatEachScreenAsksFor) {
    struct Case {
        const char* what;
        int rows;
        std::vector<Print> prints;
        // A row past the last or a column left of 0 gives no keys, but a column past the row's
        // end, such as 200, still finds the field whose colon ends that row.
        int cursor_col, cursor_row; // 0-based
        Keys want;
    } cases[] = {
        {"help page", 25, {{22, 21, "Press SPACE for more"}}, 0, 20, {" "}},
        {"last help page", 25, {{27, 19, "Press SPACE"}}, 37, 18, {" "}},
        {"a wait with the comforts' line", 50, {{2, 48, "Press any key"}}, 14, 47, {" "}},
        {"upper limit field",
         25,
         {entry_upper, {10, 18, "F2 as the first key of a name: a computer player."}},
         64,
         4,
         number},
        {"a name field takes letters",
         25,
         {entry_upper, {10, 11, "Player 1:"}},
         19,
         10,
         {"Backspace", "Enter"}},
        {"a name field with the computer player's key",
         25,
         {entry_upper,
          {10, 12, "Player 2:"},
          {10, 18, "F2 as the first key of a name: a computer player."}},
         19,
         11,
         {"Backspace", "Enter", "F2"}},
        {"the menu",
         50,
         {status, {40, 17, "Kongens gate       owner  :"}, menu},
         21,
         22,
         {"F1", "F2", "F5", "F6", "F8", "F10"}},
        {"the second menu",
         50,
         {{1, 50,
           "F1 Return                       F3 Graph                          F10 Quit game "}},
         0,
         0,
         {"F1", "F3", "F10"}},
        {"a loan's amount over the menu",
         50,
         {{42, 5, "How much do you want:"}, menu},
         62,
         4,
         number},
        {"the exchange's player field", 50, {{39, 4, "  Player         :"}, menu}, 56, 3, number},
        {"quit question, cursor elsewhere",
         50,
         {{2, 46, "Quit the game (Y/N)?"}, menu},
         79,
         49,
         {"y", "n"}},
        {"exchange question", 50, {{40, 18, "Is this correct (Y/N)"}, menu}, 61, 17, {"y", "n"}},
        {"the bank's choices",
         50,
         {{38, 4, "\xba   Buy stocks     B"},
          {42, 3, "             Trykk:"},
          {42, 5, "Sell stocks    S"},
          {42, 6, "Loan money     L"},
          {42, 7, "Pay back loan  P"},
          {42, 8, "Return         R"},
          menu},
         57,
         7,
         {"b", "s", "l", "p", "r"}},
        {"Trykk: with no choices under it",
         50,
         {{42, 3, "Trykk:"}, menu},
         0,
         0,
         {"F1", "F2", "F5", "F6", "F8", "F10"}},
        {"a kept game played elsewhere",
         25,
         {{10, 5, "The game kept in this folder is being played"},
          {10, 6, "by another Brakvik."},
          {10, 8, "P  Play without keeping this game"},
          {10, 9, "W  Wait until the other game ends"},
          {10, 10, "T  Take the game over"}},
         30,
         9,
         {"p", "w", "t"}},
        {"one row opened by a letter is no list", 25, {{10, 8, "A  lone line"}}, 0, 0, {}},
        {"nothing to go by", 25, {{1, 1, "Brakvik"}}, 7, 0, {}},
        {"a cursor off the rows", 25, {entry_upper}, 64, 25, {}},
        {"a cursor left of the row", 25, {entry_upper}, -3, 4, {}},
        {"a cursor past the row", 25, {{75, 5, "Sum :"}}, 200, 4, number},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys_asked(screen(c.rows, c.prints), c.cursor_col, c.cursor_row), c.want)
            << c.what;
    // With no rows at all, even cursor 0, 0 points at nothing.
    EXPECT_EQ(keys_asked({}, 0, 0), Keys{});
}

TEST(ScreenKeys, FromTheCard) {
    // This overload gets only the card, so the text and the cursor must both come from it.
    pc::Vga vga;
    vga.bios_set_mode(0x03);
    const std::string press = "Press SPACE";
    vga.put_text(30, 20, press.c_str(), static_cast<int>(press.size()), 0x07);
    EXPECT_EQ(keys_asked(vga), Keys{" "});
    vga.bios_set_mode(0x13);
    EXPECT_EQ(keys_asked(vga), Keys{" "}) << "a graphics screen waits for any key";
}

} // namespace
} // namespace frontends
