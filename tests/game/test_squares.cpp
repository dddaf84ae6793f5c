// The street square: its card and panels, purchase and building, and the rent, tax and jail
// payments, read back from the virtual text screen and the records.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "betal.h"
#include "gatekort.h"
#include "kjoep.h"
#include "squares_fixture.h"

namespace {

// `text` followed by the 'X' background up to 39 columns: a message written over a row that
// was filled with 'X' from column 2 on.
std::string over_x(const std::string& text) { return text + std::string(39 - text.size(), 'X'); }

} // namespace

// The rows are written straight into the virtual text screen, so a blank found there later was put
// there by the code under test, while a surviving 'X' marks a cell it left alone.
class StreetTest : public SquaresTest {
protected:
    // Fills columns 2-40 of rows 26 and 27 with 'X', to show what a message wrote or erased.
    void fill_messages() {
        // put_cell counts rows and columns from 0 and text_at from 1: y = 25 here is row 26 there,
        // and x = 1 is column 2. The 39 columns match the width that over_x pads to.
        for (int y = 25; y <= 26; ++y)
            for (int x = 1; x <= 39; ++x) m.vga.put_cell(x, y, pc::Cell{'X', 0x2E});
    }
};

TEST_F(StreetTest, StreetCardRowsTitleBandAndGroup) {
    eie(9, 1); // Prinsens gate: Bob
    sjoet(7, 0, 0); // Kongens gate, group 2, no owner
    expect_rows(40, 2,
                {"┌────────────────────────────┐",
                 "│Kongens gate                │",
                 "├────────────────────────────┤",
                 "│Rent             $    600   │",
                 "│w/ 1 house       $   3000   │",
                 "│   2  \"          $   9000   │",
                 "│   3  \"          $  27000   │",
                 "│   4  \"          $  40000   │",
                 "│w/ 1 hotel        $ 55000   │",
                 "│                            │",
                 "│Each house costs $     5000 │",
                 "│Each hotel costs $     5000 │",
                 "│                            │",
                 "│ Value at purchase $ 10000  │",
                 "└────────────────────────────┘"});
    // The title band is red text shown in the street's colour; the frame is light grey
    // shown pure white.
    expect_attr(41, 68, 3, 3, 0x40);
    expect_attr(40, 40, 3, 3, 0x70);
    expect_attr(69, 69, 3, 3, 0x70);
    expect_attr(40, 69, 2, 2, 0x70);
    expect_attr(40, 69, 4, 16, 0x70);
    // Attribute 0x40 has colour 4 as its background, so the band takes whatever DAC entry 4 holds;
    // 63, 30, 30 is the colour of group 2 in the board table. DAC components run from 0 to 63,
    // which makes entry 7 full white.
    expect_dac(4, 63, 30, 30);
    expect_dac(7, 63, 63, 63);

    // The group's squares are listed with their owners, and a street without an owner leaves the
    // name empty.
    expect_rows(40, 17,
                {"Kongens gate       owner  :",
                 "Prinsens gate      owner  :  Bob",
                 "0vre slottsgate    owner  :",
                 "Houses       :       0",
                 "Hotels       :       0"});
    // The name starts at column 69: 19 columns of padded street name, 8 of "owner  :" and 2 blanks
    // after column 40. The fourth character checks the cell after the name.
    EXPECT_EQ(text_at(69, 18, 4), "Bob ");
    EXPECT_EQ(attr_at(40, 17), 0x2E);
    EXPECT_EQ(m.console.attr(), 0x2E);
}

// The property sums belong to the square given to avanse, while the colour sums add the squares of
// its group that have the same owner. For square 12 that is 12 and 14: 3000 + 500 in, 14000 +
// 14000 out, result 3500 - 28000 = -24500. Square 15 is in the group too but is Bob's, so it stays
// out. The unowned squares 7 and 10 are summed the same way: 40 + 25 = 65.
TEST_F(StreetTest, BalancesOfSquareAndOwnersPartOfGroup) {
    struct Case {
        const char* what;
        int square;
        std::vector<const char*> rows; // rows 30 to 39 from column 40
    };
    // Group 3: 12 and 14 Ann's, 15 Bob's. Group 8: both Cid's, sums past the 32-bit range.
    const Case cases[] = {
        {"Ann's part of group 3", 12,
         {"Owner  :AnnX", "Balance for this property:", "Ingoing  :$    3000",
          "Outgoing :$   14000", "Result   :$  -11000", "", "Balance for this color:",
          "Ingoing  :$    3500", "Outgoing :$   28000", "Result   :$  -24500"}},
        {"Bob's part of group 3", 15,
         {"Owner  :BobX", "Balance for this property:", "Ingoing  :$    9999",
          "Outgoing :$   16000", "Result   :$   -6001", "", "Balance for this color:",
          "Ingoing  :$    9999", "Outgoing :$   16000", "Result   :$   -6001"}},
        {"unowned squares of group 2", 7,
         {"Owner  :  XX", "Balance for this property:", "Ingoing  :$       0",
          "Outgoing :$      40", "Result   :$     -40", "", "Balance for this color:",
          "Ingoing  :$       0", "Outgoing :$      65", "Result   :$     -65"}},
        {"sums held at the bounds", 38,
         {"Owner  :CidX", "Balance for this property:", "Ingoing  :$2147483647",
          "Outgoing :$      -5", "Result   :$2147483647", "", "Balance for this color:",
          "Ingoing  :$2147483647", "Outgoing :$      -5", "Result   :$2147483647"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 'X' cells show where the written text ends: "AnnX" means the name is not padded, and
        // "  XX" that two blanks stand in for a missing owner.
        for (int y = 29; y <= 38; ++y)
            for (int x = 39; x <= 79; ++x) m.vga.put_cell(x, y, pc::Cell{'X', 0x07});
        // The settings below leave some sums unassigned, such as Ut of square 40 and Inn of
        // squares 7, 9 and 10. They have to be zero for the expected colour totals to hold.
        for (int k = 1; k <= 40; ++k) GateInfo[k].Inn = GateInfo[k].Ut = 0;
        eie(12, 0);
        eie(14, 0);
        eie(15, 1);
        GateInfo[12].Inn = 3000;
        GateInfo[12].Ut = 14000;
        GateInfo[14].Inn = 500;
        GateInfo[14].Ut = 14000;
        GateInfo[15].Inn = 9999;
        GateInfo[15].Ut = 16000;
        eie(9, 1);
        GateInfo[9].Ut = 10000; // Bob's: outside the unowned sums
        GateInfo[7].Ut = 40;
        GateInfo[10].Ut = 25;
        eie(38, 2);
        eie(40, 2);
        // Both of Cid's Inn sums are at the maximum, so adding them must stop at 2147483647
        // instead of wrapping. The result goes past the limit as well, since subtracting an Ut of
        // -5 adds 5.
        GateInfo[38].Inn = INT32_MAX;
        GateInfo[38].Ut = -5;
        GateInfo[40].Inn = INT32_MAX;

        avanse(c.square);
        for (int i = 0; i < 10; ++i) {
            const std::string want = c.rows[static_cast<std::size_t>(i)];
            // The empty entry is index 5, the row between the two balances; row 35 is skipped and
            // not required to be blank.
            if (want.empty()) continue;
            EXPECT_EQ(text_at(40, 30 + i, static_cast<int>(want.size())), want) << "row " << 30 + i;
        }
    }
}

TEST_F(StreetTest, RentByBuildingsAndRefurnishExtra) {
    struct Case {
        int hus, hotell;
        bool el;
        int32_t rent;
    };
    // Parkveien: 200, 1000, 3000, 9000, 16000, hotel 25000.
    const Case cases[] = {
        {0, 0, false, 200}, {0, 0, true, 200},     {1, 0, true, 1100},  {3, 0, false, 9000},
        {3, 0, true, 9300}, {4, 0, true, 16400},  {0, 1, false, 25000}, {0, 1, true, 25100},
    };
    // The extra is 100 per building, and a hotel counts as one: three houses give 9000 + 300 =
    // 9300, a hotel 25000 + 100 = 25100. A street without buildings stays at 200 even with EL set.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hus << " houses, " << c.hotell << " hotel, EL "
                                        << c.el);
        // Messages from the previous case would otherwise still be on the screen and could satisfy
        // the checks below.
        dos::clrscr();
        eie(2, 1, c.hus, c.hotell);
        GateInfo[2].Inn = 0;
        // EL is set on player 1, the owner who receives the rent, and not on the player who pays.
        Spillere[1].EL = c.el ? 1 : 0;
        Spillere[1].Cash = 50000;
        Spillere[0].Cash = 100000;
        Spillere[0].NPos = 2;

        sjoet(2, 0, 0);
        EXPECT_EQ(Spillere[0].Cash, 100000 - c.rent);
        EXPECT_EQ(Spillere[1].Cash, 50000 + c.rent);
        EXPECT_EQ(GateInfo[2].Inn, c.rent);

        char amount[16];
        std::snprintf(amount, sizeof amount, "%6d", c.rent);
        EXPECT_EQ(text_at(40, 26, 24), "You unwillingly pay for ");
        EXPECT_EQ(text_at(40, 27, 29), std::string("parking and stuff, $   ") + amount);
        EXPECT_EQ(text_at(40, 28, 8), "To  Bob ");
        EXPECT_EQ(attr_at(40, 26), 0x2F);
        // The payer's status panel is drawn, and the balances include the rent.
        char cash[16];
        std::snprintf(cash, sizeof cash, "%8d", 100000 - c.rent);
        EXPECT_EQ(text_at(2, 19, 20), std::string("Cash      :$") + cash);
        // The buffer is used again with a width of 8, because the balance panel has wider number
        // columns than the rent message. Inn was zeroed above, so the figure equals this one rent.
        std::snprintf(amount, sizeof amount, "%8d", c.rent);
        EXPECT_EQ(text_at(40, 32, 19), std::string("Ingoing  :$") + amount);
    }
}

TEST_F(StreetTest, NoRentOnOwnOrFreeStreetOrRedraw) {
    struct Case {
        const char* what;
        int owner;
        int ar;
    };
    // Two houses stand on the street in each case, so a rent of 3000 would be due if the rule
    // failed. In the last case Bob does own it, and ar = 1 alone holds the payment back.
    const Case cases[] = {
        {"own street", 0, 0},
        {"unowned street", -1, 0},
        {"redraw after a menu action", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dos::clrscr();
        eie(2, c.owner, 2);
        Spillere[0].NPos = 2;
        Spillere[0].Cash = 50000;
        Spillere[1].Cash = 50000;
        sjoet(2, 0, c.ar);
        EXPECT_EQ(Spillere[0].Cash, 50000);
        EXPECT_EQ(Spillere[1].Cash, 50000);
        EXPECT_EQ(GateInfo[2].Inn, 0);
        EXPECT_EQ(text_at(40, 26, 30), std::string(30, ' '));
        // 0xB3 is the vertical box line in the screen's code page. The escape ends before the 'P',
        // which is not a hex digit.
        EXPECT_EQ(text_at(40, 3, 10), "\xB3Parkveien"); // the card is shown all the same
    }
}

TEST_F(StreetTest, RentAboveCashBecomesLoanAtOnce) {
    eie(4, 1, 2); // Kirkeveien, two houses: 6000
    Spillere[0].NPos = 4;
    Spillere[0].Cash = 1000;
    Spillere[1].Cash = 50000;
    // The owner gets the full 6000 although the payer has only 1000. The payer's cash would be
    // -5000, which is settled during this call: the loan grows from 50000 by 5000 + 5000 and cash
    // ends at 0.
    sjoet(4, 0, 0);
    EXPECT_EQ(Spillere[1].Cash, 56000);
    EXPECT_EQ(Spillere[0].Cash, 0);
    EXPECT_EQ(Spillere[0].Laan, 60000); // 5000 short plus the 5000 fee
    EXPECT_EQ(text_at(2, 26, 29), "You did not have enough cash.");
}

TEST_F(StreetTest, RentStopsAtTheBoundsOfMoney) {
    eie(2, 1, 0);
    Spillere[0].NPos = 2;
    Spillere[0].Cash = 50000;
    Spillere[1].Cash = INT32_MAX - 100;
    GateInfo[2].Inn = INT32_MAX - 50;
    // betal gets the player but no square, so NPos has to be set first. The payer loses the full
    // 200, while the owner's cash has room for 100 and the street's Inn for 50; each of these
    // stops at the limit by itself.
    betal(0);
    EXPECT_EQ(Spillere[0].Cash, 49800);
    EXPECT_EQ(Spillere[1].Cash, INT32_MAX);
    EXPECT_EQ(GateInfo[2].Inn, INT32_MAX);
}

TEST_F(StreetTest, Purchase) {
    struct Case {
        const char* what;
        int square;
        int32_t cash;
        int owner_before;
        const char* keys;
        int result;
        int32_t cash_after;
        int32_t ut_after;
        std::string row26, row27; // columns 2 to 40
    };
    const std::string blank31(31, ' ');
    // The price is twice the Pans value of the board table: 2 * 3000 = 6000 for Parkveien, 2 *
    // 10000 for the ferry line, 2 * 7500 for the airline. Cash equal to the price is enough. The
    // rows also tell the refusals apart: the notice is erased with 37 blanks, a sold street blanks
    // 31 columns in both rows, and a square that is not for sale leaves them untouched.
    const Case cases[] = {
        {"street at exactly the cash", 2, 6000, -1, "", 0, 0, 6000,
         over_x("You buy Parkveien"), over_x("For $     6000")},
        {"street one dollar too dear", 2, 5999, -1, "<Enter>", 1, 5999, 0,
         over_x(std::string(37, ' ')), over_x("")},
        {"already sold", 2, 90000, 1, "", 1, 90000, 0, over_x(blank31), over_x(blank31)},
        {"not for sale", 3, 90000, -1, "", 1, 90000, 0, over_x(""), over_x("")},
        {"ferry line", 6, 20000, -1, "", 0, 0, 20000, over_x("You buy N.A.L"),
         over_x("For $ 20000")},
        {"airline", 29, 15000, -1, "", 0, 0, 15000, over_x("You buy Braaten's Safe"),
         over_x("For $ 15000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dos::clrscr();
        // This has to follow clrscr, which would wipe the 'X' background.
        fill_messages();
        GateInfo[c.square].Spiller = static_cast<int16_t>(c.owner_before);
        GateInfo[c.square].Ut = 0;
        Spillere[0].NPos = static_cast<uint8_t>(c.square);
        Spillere[0].Cash = c.cash;
        // The keys are queued before the call because kjoep waits for one itself when the cash is
        // too low.
        type(c.keys);

        EXPECT_EQ(kjoep(0, c.square), c.result);
        // Nothing may be left in the script: in the too-dear case this proves that kjoep did read
        // the key.
        EXPECT_FALSE(m.script_pending());
        EXPECT_EQ(Spillere[0].Cash, c.cash_after);
        // A result of 0 means bought, and the buyer's index, here 0, becomes the owner. On a
        // refusal the owner stays as it was.
        EXPECT_EQ(GateInfo[c.square].Spiller, c.result == 0 ? 0 : c.owner_before);
        EXPECT_EQ(GateInfo[c.square].Ut, c.ut_after);
        EXPECT_EQ(text_at(2, 26, 39), c.row26);
        EXPECT_EQ(text_at(2, 27, 39), c.row27);
        if (c.square == 3) {
            EXPECT_EQ(text_at(1, 50, 8), "F1 Next "); // the menu bar redrawn
        }
    }
}

TEST_F(StreetTest, TooDearWaitsForAKeyWithTheNotice) {
    Spillere[0].Cash = 100;
    // The exception leaves kjoep at the key wait, before the notice is erased, so its text can
    // still be read from the screen.
    EXPECT_THROW(kjoep(0, 40), pc::ProgramExit); // no key: still waiting
    EXPECT_EQ(text_at(2, 26, 38), "You dont have enough. Loan some more. ");
    EXPECT_EQ(GateInfo[40].Spiller, -1);
}

TEST_F(StreetTest, BuildingUpToAHotelEvenly) {
    struct Step {
        int square;
        const char* message; // null: refused without a message
        int hus2, hotell2, hus4, hotell4;
    };
    // A street may not get ahead of the other by more than one building. Buying the hotel sets Hus
    // back to 0; if that were read as an empty street, Kirkeveien with its four houses would be
    // refused the hotel it gets two steps later.
    const Step steps[] = {
        {2, "You buy a house.", 1, 0, 0, 0},
        {2, nullptr, 1, 0, 0, 0}, // one ahead of Kirkeveien
        {4, "You buy a house.", 1, 0, 1, 0},
        {4, "You buy a house.", 1, 0, 2, 0},
        {4, nullptr, 1, 0, 2, 0},
        {2, "You buy a house.", 2, 0, 2, 0},
        {2, "You buy a house.", 3, 0, 2, 0},
        {4, "You buy a house.", 3, 0, 3, 0},
        {4, "You buy a house.", 3, 0, 4, 0},
        {2, "You buy a house.", 4, 0, 4, 0},
        {2, "You buy a hotel.", 0, 1, 4, 0}, // a hotel counts as four houses
        {2, "This street is filled up.", 0, 1, 4, 0},
        {4, "You buy a hotel.", 0, 1, 0, 1},
        {4, "This street is filled up.", 0, 1, 0, 1},
    };
    eie(2, 0);
    eie(4, 0);
    // Ten of the steps buy something at 5000 each, 50000 in all, so the cash lasts to the end.
    Spillere[0].Cash = 100000;
    int32_t spent = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step on square " << s.square << " to " << s.hus2
                                        << s.hotell2 << s.hus4 << s.hotell4);
        fill_messages();
        hutell(0, s.square);
        EXPECT_EQ(GateInfo[2].Hus, s.hus2);
        EXPECT_EQ(GateInfo[2].Hotell, s.hotell2);
        EXPECT_EQ(GateInfo[4].Hus, s.hus4);
        EXPECT_EQ(GateInfo[4].Hotell, s.hotell4);
        // For a refusal without a message the expected text is empty, and over_x then demands that
        // row 27 is still all 'X'.
        const std::string message = s.message != nullptr ? s.message : "";
        // rfind with position 0 matches at the start of the text only, so this counts the house
        // and hotel purchases and leaves out "This street is filled up."
        if (message.rfind("You buy", 0) == 0) spent += 5000;
        EXPECT_EQ(Spillere[0].Cash, 100000 - spent);
        EXPECT_EQ(GateInfo[2].Ut + GateInfo[4].Ut, spent);
        EXPECT_EQ(text_at(2, 27, 39), over_x(message));
    }
}

TEST_F(StreetTest, BuildingNeedsTheWholeGroupOnOwnStreet) {
    struct Case {
        const char* what;
        int owner;
        std::vector<int> owned; // squares of `owner`
        int square;             // where player 0 builds
        int32_t cash;
        int hus_after;
        int32_t cash_after;
    };
    // Owning all four ferry lines does not allow building. The last case shows that hutell does
    // not test the cash: 100 - 5000 leaves -4900, and no loan is taken within the call.
    const Case cases[] = {
        {"two of a group of three", 0, {7, 9}, 7, 100000, 0, 100000},
        {"whole group of three", 0, {7, 9, 10}, 9, 100000, 1, 95000},
        {"whole group of two", 0, {38, 40}, 40, 100000, 1, 80000},
        {"ferry lines", 0, {6, 16, 26, 36}, 6, 100000, 0, 100000},
        {"another player's group", 1, {2, 4}, 2, 100000, 0, 100000},
        {"cash below the price", 0, {2, 4}, 4, 100, 1, -4900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Owners from the previous case are cleared first, since leftover squares could complete a
        // group that the case means to be incomplete.
        for (int k = 1; k <= 40; ++k) eie(k, -1);
        for (int k : c.owned) eie(k, c.owner);
        Spillere[0].Cash = c.cash;
        hutell(0, c.square);
        EXPECT_EQ(GateInfo[c.square].Hus, c.hus_after);
        EXPECT_EQ(Spillere[0].Cash, c.cash_after);
    }
}

TEST_F(StreetTest, TaxIsATenthOfTheFortune) {
    struct Case {
        int32_t resultat, laan, cash;
        int32_t tax;
        int32_t cash_after;
    };
    // The base is Resultat + Laan, as the stored result already has the loan subtracted: 6004 +
    // 50000 = 56004 gives 5600. In the third row the sum is 4294967294, so it must be formed in
    // more than 32 bits before the division. A negative base gives a negative tax, which is paid
    // out to the player.
    const Case cases[] = {
        {6004, 50000, 10000, 5600, 4400},             // cash + properties + stocks 56004
        {-56009, 0, 0, -5600, 5600},                  // truncated towards zero
        {INT32_MAX, INT32_MAX, 0, 429496729, -429496729}, // the sum passes 32 bits
        {100, 0, INT32_MIN + 3, 10, INT32_MIN},       // held at the lower bound
        {INT32_MIN, 0, INT32_MAX - 1, -214748364, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resultat);
        dos::clrscr();
        spiller& s = Spillere[0];
        s.Resultat = c.resultat;
        s.Laan = c.laan;
        s.Cash = c.cash;
        const uint64_t before_ms = m.millis();
        skatt(0, 0);
        // Cash may end below zero here, as in the third case: skatt itself does not turn the
        // shortage into a loan.
        EXPECT_EQ(s.Cash, c.cash_after);
        // skatt pauses for at least half a second on the virtual machine's clock, so the time has
        // to be read before the call.
        EXPECT_GE(m.millis() - before_ms, 500u);
        char amount[16];
        std::snprintf(amount, sizeof amount, "%6d", c.tax);
        expect_rows(41, 15, {"You unwillingly pay 10% of", "your fortune to the bank."});
        // %6d is a minimum width: 429496729 makes the text longer, so the length compared is taken
        // from the string itself.
        const std::string thats = std::string("Thats $       ") + amount + " ";
        EXPECT_EQ(text_at(41, 17, static_cast<int>(thats.size())), thats);
        EXPECT_EQ(attr_at(41, 15), 0x2E);
    }
}

TEST_F(StreetTest, TaxOnRedrawDoesNothing) {
    Spillere[0].Resultat = 6004;
    Spillere[0].Cash = 10000;
    skatt(0, 1);
    EXPECT_EQ(Spillere[0].Cash, 10000);
    EXPECT_EQ(row(15), std::string(80, ' '));
}

TEST_F(StreetTest, PayingOutOfJail) {
    struct Case {
        const char* what;
        int f;
        int32_t cash;
        int32_t cash_after, laan_after;
        bool message;
    };
    // The price is 10000. With 5000 in hand the cash would be -5000, so the loan becomes 50000 +
    // 5000 + the 5000 fee = 60000 and cash 0.
    const Case cases[] = {
        {"not in jail", 0, 50000, 50000, 50000, false},
        {"in jail", 1, 50000, 40000, 50000, true},
        {"in jail with too little cash", 1, 5000, 0, 60000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dos::clrscr();
        spiller& s = Spillere[0];
        s.F = static_cast<uint8_t>(c.f);
        s.NPos = 11;
        s.Cash = c.cash;
        s.Laan = 50000;
        // The player is released even when the cash is too low. A player who is not in jail pays
        // nothing, and neither the message nor the status panel is drawn.
        pungut(0);
        EXPECT_EQ(s.F, 0);
        EXPECT_EQ(s.Cash, c.cash_after);
        EXPECT_EQ(s.Laan, c.laan_after);
        EXPECT_EQ(text_at(40, 26, 26), c.message ? "You pay $10000 to get out " : std::string(26, ' '));
        EXPECT_EQ(text_at(40, 27, 8), c.message ? "of jail." : std::string(8, ' '));
        EXPECT_EQ(text_at(2, 19, 4), c.message ? "Cash" : "    "); // status panel redrawn
    }
}
