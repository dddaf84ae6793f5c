// The print family's number formats, the panel wipe, key waits, the menu bars and the
// building rule, read back from the virtual text screen.
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "funks3.h"

namespace {

// An 80-column row of blanks with `labels` placed at their 1-based columns.
std::string bar(std::initializer_list<std::pair<int, const char*>> labels) {
    // The row must stay 80 characters long to compare equal with row(50). Each label replaces as
    // many blanks as it has characters, so a label has to end by column 80: "F10 Quit game" at 67
    // ends at 79.
    std::string s(80, ' ');
    for (const auto& [x, text] : labels)
        s.replace(x - 1, std::string(text).size(), text);
    return s;
}

// Fills the 80x50 screen with 'X' on attribute 0x07, as a background that shows what a
// call wrote and what it left alone.
void fill_screen(pc::Machine& m) {
    // put_cell counts from 0, unlike text_at and attr_at, which the tests call with columns and
    // rows from 1.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 80; ++x)
            m.vga.put_cell(x, y, pc::Cell{'X', 0x07});
}

} // namespace

class PanelTest : public MachineTest {
  protected:
    // The wipe and the menu bars reach down to row 50, so the 50-line mode has to be set before a
    // test body runs.
    PanelTest() { dos::textmode(64); }
};

TEST_F(PanelTest, NumberFormats) {
    struct Case {
        int32_t tall;
        const char* at_cursor;  // print(Tall)
        const char* positioned; // print(x, y, Tall)
    };
    // Numbers are right-aligned in at least 8 characters at the cursor and at least 6 at a
    // position, with the sign counted in. Longer ones are written whole: 1234567 still gets a
    // leading blank at the cursor but none at a position, and INT32_MIN takes 11 characters in
    // both forms.
    const Case cases[] = {
        {0, "       0", "     0"},
        {7, "       7", "     7"},
        {-5, "      -5", "    -5"},
        {123456, "  123456", "123456"},
        {-123456, " -123456", "-123456"},
        {1234567, " 1234567", "1234567"},
        {123456789, "123456789", "123456789"},
        {INT32_MIN, "-2147483648", "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tall);
        const std::string cursor = c.at_cursor;
        const std::string pos = c.positioned;

        dos::gotoxy(3, 2);
        print(c.tall);
        // One character more than the number is read, so anything printed after the last digit
        // would show.
        EXPECT_EQ(text_at(3, 2, static_cast<int>(cursor.size()) + 1), cursor + " ");

        dos::gotoxy(3, 3);
        print(c.tall, 20); // the width argument changes nothing
        EXPECT_EQ(text_at(3, 3, static_cast<int>(cursor.size()) + 1), cursor + " ");

        print(10, 4, c.tall);
        EXPECT_EQ(text_at(10, 4, static_cast<int>(pos.size()) + 1), pos + " ");

        // Without this, digits of a longer number could stand in the cell after a shorter one, and
        // the result would depend on the order of the cases.
        dos::clrscr();
    }
}

TEST_F(PanelTest, TextOverloadsAndCursor) {
    dos::textattr(0x2E);
    print(5, 7, "Name");
    // Without a position, the text goes on where the last print left the cursor, here column 9.
    print(" and more");
    EXPECT_EQ(text_at(5, 7, 13), "Name and more");
    EXPECT_EQ(attr_at(5, 7), 0x2E);
    // An int literal is a number, a string literal a text: both forms at a position.
    print(20, 8, 0);
    print(30, 8, "0");
    EXPECT_EQ(text_at(20, 8, 6), "     0");
    EXPECT_EQ(text_at(30, 8, 2), "0 ");
    EXPECT_EQ(dos::wherex(), 31);
    EXPECT_EQ(dos::wherey(), 8);
}

TEST_F(PanelTest, Clr40WipesOnlyTheRightHandPanel) {
    fill_screen(m);
    dos::textattr(0x2E);
    clr40();
    for (int y = 1; y <= 50; ++y) {
        SCOPED_TRACE(y);
        // The wiped area has a step: it starts at column 40 down to row 15 and at column 30 from
        // row 16 to 49. On row 50 the start of 81 lies past the last column, so no cell there
        // counts as wiped. Columns 78 to 80 are left alone on all rows.
        const int first = y <= 15 ? 40 : y <= 49 ? 30 : 81;
        for (int x = 1; x <= 80; ++x) {
            const bool wiped = x >= first && x <= 77;
            ASSERT_EQ(text_at(x, y, 1), wiped ? " " : "X") << "column " << x;
            ASSERT_EQ(attr_at(x, y), wiped ? 0x2E : 0x07) << "column " << x;
        }
    }
}

// Function keys reach getch as two bytes, a 0 and then a code, 60 for F2. As ventkb takes a single
// byte, it can leave the second half of such a key for whoever reads next.
TEST_F(PanelTest, VentkbConsumesOneByte) {
    type("a<F2>b");
    ventkb();
    EXPECT_EQ(dos::getch(), 0); // F2 is next, whole
    EXPECT_EQ(dos::getch(), 60);
    ventkb(); // b
    type("<F5>");
    ventkb(); // the 0 of F5 only
    EXPECT_TRUE(dos::kbhit());
    EXPECT_EQ(dos::getch(), 63);
}

TEST_F(PanelTest, LesmenyReturnsOnlyFunctionKeys) {
    struct Case {
        const char* keys;
        int expected;
    };
    // After a 0 byte the codes 59 to 68 stand for F1 to F10, so F3 with 61 gives 3. The arrow and
    // editing keys also begin with a 0 byte, but their codes lie outside that range and are passed
    // over.
    const Case cases[] = {
        {"<F1>", 1},
        {"<F10>", 10},
        {"<F7>", 7},
        {"<F9>", 9},
        {"a5<Enter><Esc><Space><F3>", 3},
        {"<Up><Down><Left><Right><Home><End><PgUp><PgDn><Ins><Del><F4>", 4},
        {"<F11><F12><F8>", 8}, // codes 133/134 read as negative bytes
        {"<x3B><F6>", 6},      // ';' is 59 but not after a 0 byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        type(c.keys);
        EXPECT_EQ(lesmeny(), c.expected);
        // The returned key must be used up with both its bytes, or its code would be waiting for
        // the next reader.
        EXPECT_FALSE(m.script_pending());
    }
}

TEST_F(PanelTest, LesmenyKeepsWaitingPastOtherKeys) {
    type("q<Enter><Up>");
    EXPECT_THROW(lesmeny(), pc::ProgramExit); // script used up while still waiting
}

TEST_F(PanelTest, LesmenyDiscardsSecondByteLeftByVentkb) {
    type("<F2><F3>");
    ventkb();                // takes the 0 of F2
    EXPECT_EQ(lesmeny(), 3); // F2's 60 is a plain byte to lesmeny
}

TEST_F(PanelTest, SecondMenuBar) {
    fill_screen(m);
    vismeny2();
    EXPECT_EQ(row(50), bar({{1, "F1 Return"}, {33, "F3 Graph"}, {67, "F10 Quit game"}}));
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(attr_at(x, 50), 0x1F) << x;
    EXPECT_EQ(row(1), std::string(80, 'X')); // (80, 50) written without a scroll
    // The bar is drawn in 0x1F, but the colour left behind for later output is 0x2F.
    EXPECT_EQ(m.console.attr(), 0x2F);
}

// The main bar depends on the square, its owner and the player's state, so these tests build on
// the board fixture instead of the bare machine.
class MenuTest : public BoardTest {};

TEST_F(MenuTest, MainMenuBarBySquare) {
    struct Case {
        const char* what;
        int pos;
        int owner; // of square pos, -1: none
        bool in_jail;
        std::string expected;
    };
    // F2 needs a square that can be bought and has no owner: chance square 3 has owner -1 too, yet
    // shows no F2. F4 follows the jail flag alone, so a jailed player on a free street gets both
    // labels.
    const Case cases[] = {
        {"chance square", 3, -1, false,
         bar({{1, "F1 Next "},
              {36, "F5 Board"},
              {46, "F6 Exchange"},
              {58, "F8 Bank"},
              {69, "F10 More   "}})},
        {"free street", 2, -1, false,
         bar({{1, "F1 Next "},
              {12, "F2 Buy "},
              {36, "F5 Board"},
              {46, "F6 Exchange"},
              {58, "F8 Bank"},
              {69, "F10 More   "}})},
        {"free ferry line", 6, -1, false,
         bar({{1, "F1 Next "},
              {12, "F2 Buy "},
              {36, "F5 Board"},
              {46, "F6 Exchange"},
              {58, "F8 Bank"},
              {69, "F10 More   "}})},
        {"free airline", 29, -1, false,
         bar({{1, "F1 Next "},
              {12, "F2 Buy "},
              {36, "F5 Board"},
              {46, "F6 Exchange"},
              {58, "F8 Bank"},
              {69, "F10 More   "}})},
        {"street of another player", 2, 1, false,
         bar({{1, "F1 Next "},
              {36, "F5 Board"},
              {46, "F6 Exchange"},
              {58, "F8 Bank"},
              {69, "F10 More   "}})},
        {"own street, group not complete", 2, 0, false,
         bar({{1, "F1 Next "},
              {36, "F5 Board"},
              {46, "F6 Exchange"},
              {58, "F8 Bank"},
              {69, "F10 More   "}})},
        {"jail square, in jail", 11, -1, true,
         bar({{1, "F1 Next "},
              {25, "F4 Pay "},
              {36, "F5 Board"},
              {46, "F6 Exchange"},
              {58, "F8 Bank"},
              {69, "F10 More   "}})},
        {"free street, in jail", 12, -1, true,
         bar({{1, "F1 Next "},
              {12, "F2 Buy "},
              {25, "F4 Pay "},
              {36, "F5 Board"},
              {46, "F6 Exchange"},
              {58, "F8 Bank"},
              {69, "F10 More   "}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GateInfo[c.pos].Spiller = static_cast<int16_t>(c.owner);
        Spillere[0].NPos = static_cast<uint8_t>(c.pos);
        Spillere[0].F = c.in_jail ? 1 : 0;
        // With every cell set to X, a gap between labels that vismeny failed to blank would show
        // up in the comparison with the expected row.
        fill_screen(m);
        vismeny(0, NrType[c.pos]);
        EXPECT_EQ(row(50), c.expected);
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(attr_at(x, 50), 0x1F) << x;
        EXPECT_EQ(row(1), std::string(80, 'X'));
        EXPECT_EQ(m.console.attr(), 0x2F);
        // The board is global, so an owner left here would still hold the square in later tests.
        GateInfo[c.pos].Spiller = -1;
    }
}

TEST_F(MenuTest, HouseLabelFollowsTheBuildingRule) {
    // Group 2: squares 7, 9, 10, all player 0's.
    eie(7, 0, 1);
    eie(9, 0, 2);
    eie(10, 0, 1);
    const std::string with_f3 = bar({{1, "F1 Next "},
                                     {22, "F3 House/Hotel"},
                                     {36, "F5 Board"},
                                     {46, "F6 Exchange"},
                                     {58, "F8 Bank"},
                                     {69, "F10 More   "}});
    const std::string without_f3 = bar({{1, "F1 Next "},
                                        {36, "F5 Board"},
                                        {46, "F6 Exchange"},
                                        {58, "F8 Bank"},
                                        {69, "F10 More   "}});
    // Square 9 has two houses against one on 7 and 10, so it has to wait for the others and its
    // bar lacks F3. The buy label is absent in all three, because the squares have an owner.
    for (const auto& [pos, shown] : {std::pair{7, true}, {9, false}, {10, true}}) {
        SCOPED_TRACE(pos);
        Spillere[0].NPos = static_cast<uint8_t>(pos);
        vismeny(0, NrType[pos]);
        EXPECT_EQ(row(50), shown ? with_f3 : without_f3);
    }
}

TEST_F(MenuTest, BuildingRule) {
    struct Own {
        int pos, nr, hus, hotell;
    };
    struct Case {
        const char* what;
        std::vector<Own> owned;
        int nr, pos;
        bool allowed;
    };
    // Building is allowed when the player owns the whole group and no street in it has less built
    // than the one asked about, with a hotel counted as 4. A hotel on 7 beside 3 and 4 houses is
    // refused as 4 > 3; beside 4 and 4 it passes.
    const Case cases[] = {
        {"even group 1,1,1", {{7, 0, 1, 0}, {9, 0, 1, 0}, {10, 0, 1, 0}}, 0, 9, true},
        {"one street ahead: that one", {{7, 0, 1, 0}, {9, 0, 2, 0}, {10, 0, 1, 0}}, 0, 9, false},
        {"one street ahead: the others", {{7, 0, 1, 0}, {9, 0, 2, 0}, {10, 0, 1, 0}}, 0, 10, true},
        {"hotel counts four", {{7, 0, 0, 1}, {9, 0, 4, 0}, {10, 0, 4, 0}}, 0, 7, true},
        {"hotel beside four houses", {{7, 0, 0, 1}, {9, 0, 4, 0}, {10, 0, 4, 0}}, 0, 9, true},
        {"hotel beside three houses", {{7, 0, 0, 1}, {9, 0, 3, 0}, {10, 0, 4, 0}}, 0, 7, false},
        {"unbuilt complete group", {{12, 2, 0, 0}, {14, 2, 0, 0}, {15, 2, 0, 0}}, 2, 15, true},
        {"two of three", {{7, 0, 0, 0}, {9, 0, 0, 0}}, 0, 7, false},
        {"third owned by another", {{7, 0, 0, 0}, {9, 0, 0, 0}, {10, 1, 0, 0}}, 0, 7, false},
        {"two-street group 1", {{2, 3, 0, 0}, {4, 3, 0, 0}}, 3, 2, true},
        {"two-street group 1, ahead", {{2, 3, 1, 0}, {4, 3, 0, 0}}, 3, 2, false},
        {"two-street group 8", {{38, 5, 2, 0}, {40, 5, 2, 0}}, 5, 40, true},
        {"group 8 half owned", {{38, 5, 0, 0}, {40, 4, 0, 0}}, 5, 38, false},
        {"other groups do not count", {{2, 0, 0, 0}, {4, 0, 0, 0}, {7, 0, 3, 0}}, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Own& o : c.owned)
            eie(o.pos, o.nr, o.hus, o.hotell);
        EXPECT_EQ(kanbygge(c.nr, c.pos), c.allowed);
        // Squares must go back to no owner before the next case. If 10 stayed with player 0 from
        // an earlier case, "two of three" would find a complete group and be allowed.
        for (const Own& o : c.owned)
            eie(o.pos, -1);
    }
}
