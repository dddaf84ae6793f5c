// Ferry lines, airlines and the go-to-jail square: their cards, the fare tables, the fare
// paid only on arrival to another owner, and jail with and without immunity.
#include <cstdint>
#include <string>
#include <vector>

#include "baat_fly.h"
#include "squares_fixture.h"

// Calls baat, fly and fengsel directly and reads the outcome back from the text screen, the DAC
// palette and the globals Spillere and GateInfo. Player 0 is the one who lands in every test, and
// player 1 stands in as the other owner. The last argument is 0 for an arrival and 1 for a redraw,
// and only an arrival may move money or jail the player. Ownership, cash and the last throw are
// set in the globals before the call, because the fare is worked out from them.
class FerryAirTest : public SquaresTest {};

TEST_F(FerryAirTest, FerryCard) {
    baat(0, 6, 0);
    expect_rows(40, 2,
                {"┌────────────────────────────┐",
                 "│N.A.L                       │",
                 "├────────────────────────────┤",
                 "│Rent                $2500   │",
                 "│If you owns  2              │",
                 "│  ships             $5000   │",
                 "│                            │",
                 "│If you owns  3              │",
                 "│  ships            $10000   │",
                 "│                            │",
                 "│If you owns  4              │",
                 "│  ships            $20000   │",
                 "│                            │",
                 "│ Valus at purchase  $ 20.000│",
                 "└────────────────────────────┘",
                 "N.A.L              owner  :",
                 "B.D.S              owner  :",
                 "KOSMOS             owner  :",
                 "FERGA              owner  :"});
    // The high nibble of 0x40 picks colour 4 as the title band's background, so its visible shade
    // comes from DAC entry 4, checked below as dark blue.
    expect_attr(41, 68, 3, 3, 0x40);
    expect_attr(40, 69, 4, 16, 0x70);
    expect_dac(4, 0, 0, 50);
    expect_dac(7, 63, 63, 63);
    // The blanks after the colon are part of the expected text: no owner's name may follow the
    // label.
    EXPECT_EQ(text_at(40, 30, 10), "Owner  :  ");
}

TEST_F(FerryAirTest, AirlineCard) {
    fly(0, 13, 0);
    expect_rows(40, 2,
                {"┌────────────────────────────┐",
                 "│SAS                         │",
                 "├────────────────────────────┤",
                 "│ If the owner owns one air- │",
                 "│  line company, 400 times   │",
                 "│    the dice is payed.      │",
                 "│                            │",
                 "│                            │",
                 "│ If the owner owns two air- │",
                 "│ line companies, 1000 times │",
                 "│    the dice is payed.      │",
                 "│                            │",
                 "│                            │",
                 "│ Value at purchase   $15000 │",
                 "└────────────────────────────┘",
                 "SAS                owner  :",
                 "Braaten's Safe     owner  :"});
    expect_attr(41, 68, 3, 3, 0x40);
    // The title band has the same attribute as on the ferry card, but entry 4 is now pale yellow,
    // so each kind of card must load its own value.
    expect_dac(4, 63, 63, 45);
    expect_dac(7, 63, 63, 63);
}

// Ferry fares are fixed amounts that double with each further line the owner holds, from 2500 to
// 20000. Airline fares multiply the throw: 7 x 400 = 2800 with one company, 7 x 1000 = 7000 with
// both, and 12 x 1000 = 12000.
TEST_F(FerryAirTest, FaresByOwnedSquaresAndThrow) {
    struct Case {
        int square;
        std::vector<int> bobs;
        int throw_sum;
        int32_t fare;
        const char* line27;
    };
    const Case cases[] = {
        {16, {16}, 7, 2500, "for a cruise on B.D.S."},
        {16, {6, 16}, 7, 5000, "for a cruise on B.D.S."},
        {16, {6, 16, 26}, 7, 10000, "for a cruise on B.D.S."},
        {16, {6, 16, 26, 36}, 7, 20000, "for a cruise on B.D.S."},
        {13, {13}, 7, 2800, "for a flight with SAS."},
        {13, {13, 29}, 7, 7000, "for a flight with SAS."},
        {29, {13, 29}, 12, 12000, "for a flight with Braaten's Safe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "square " << c.square << ", Bob owns "
                                        << c.bobs.size());
        // Text left by the previous case could otherwise satisfy the screen checks below.
        dos::clrscr();
        // Every square is freed first, so the number of lines or companies Bob holds comes from
        // this case alone.
        for (int k = 1; k <= 40; ++k) eie(k, -1);
        for (int k : c.bobs) eie(k, 1);
        // Square 16 comes up in four cases; starting from zero lets the check below expect exactly
        // one fare.
        GateInfo[c.square].Inn = 0;
        // The opening cash covers the largest fare in the table, 20000, so no case runs the payer
        // short.
        Spillere[0].Cash = 50000;
        Spillere[1].Cash = 50000;
        Spillere[0].SistTerning = static_cast<uint8_t>(c.throw_sum);
        Spillere[0].NPos = static_cast<uint8_t>(c.square);
        // Square 16 is the only ferry line in the table. A case for another ferry square needs
        // this condition widened, or it would go to fly.
        if (c.square == 16)
            baat(0, c.square, 0);
        else
            fly(0, c.square, 0);
        EXPECT_EQ(Spillere[0].Cash, 50000 - c.fare);
        EXPECT_EQ(Spillere[1].Cash, 50000 + c.fare);
        EXPECT_EQ(GateInfo[c.square].Inn, c.fare);
        char pay[32];
        // The amount is right-aligned in eight places: 9 characters of text, 8 of number and a
        // closing blank make the 18 read back.
        std::snprintf(pay, sizeof pay, "You pay $%8d ", c.fare);
        EXPECT_EQ(text_at(40, 26, 18), pay);
        const std::string line = std::string(c.line27) + " ";
        EXPECT_EQ(text_at(40, 27, static_cast<int>(line.size())), line);
        EXPECT_EQ(attr_at(40, 26), 0x2F);
        // The balances are drawn again with the fare in them.
        std::snprintf(pay, sizeof pay, "Ingoing  :$%8d", c.fare);
        EXPECT_EQ(text_at(40, 32, 19), pay);
        EXPECT_EQ(text_at(2, 19, 4), "    "); // the status panel is left to the turn cycle
    }
}

// A fare needs both an arrival and an owner other than the player. Each case takes away one of
// these, for a ferry line and for an airline.
TEST_F(FerryAirTest, NoFareOnOwnOrFreeSquareOrRedraw) {
    struct Case {
        const char* what;
        int square;
        int owner;
        int ar;
    };
    // The redraw rows give the square to player 1, who would be paid on an arrival, so only the ar
    // value of 1 holds the fare back.
    const Case cases[] = {
        {"own ferry line", 26, 0, 0},  {"free ferry line", 26, -1, 0},
        {"ferry redraw", 26, 1, 1},    {"own airline", 29, 0, 0},
        {"free airline", 29, -1, 0},   {"airline redraw", 29, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dos::clrscr();
        eie(c.square, c.owner);
        Spillere[0].Cash = 50000;
        Spillere[1].Cash = 50000;
        Spillere[0].SistTerning = 7;
        if (c.square == 26)
            baat(0, c.square, c.ar);
        else
            fly(0, c.square, c.ar);
        EXPECT_EQ(Spillere[0].Cash, 50000);
        EXPECT_EQ(Spillere[1].Cash, 50000);
        // Inn is not reset between the cases, so a fare wrongly booked by one would also show in
        // later cases on the same square.
        EXPECT_EQ(GateInfo[c.square].Inn, 0);
        EXPECT_EQ(text_at(40, 26, 9), "         ");
        // 0xDA is the upper-left box corner in code page 437, enough to show that the card was
        // drawn.
        EXPECT_EQ(text_at(40, 2, 1), "\xDA"); // the card all the same
    }
}

// Without immunity, an arrival sets F to 1 and moves the player from square 31 to 11.
TEST_F(FerryAirTest, GoToJail) {
    Spillere[0].NPos = 31;
    fengsel(0, 0);
    expect_rows(40, 3,
                {"┌────────────────────────────┐",
                 "│                            │",
                 "│                            │",
                 "│   You are put into jail.   │",
                 "│                            │",
                 "│       Pay $10000 or        │",
                 "│                            │",
                 "│       get a double.        │",
                 "│                            │",
                 "│                            │",
                 "│                            │",
                 "└────────────────────────────┘"});
    expect_attr(40, 69, 3, 14, 0x70);
    expect_dac(7, 63, 63, 63);
    // This card ends at row 14, while the immunity card reaches row 16, so a blank row 15 shows
    // that the shorter one was drawn.
    EXPECT_EQ(text_at(40, 15, 30), std::string(30, ' '));
    EXPECT_EQ(Spillere[0].F, 1);
    EXPECT_EQ(Spillere[0].NPos, 11);
    EXPECT_EQ(m.console.attr(), 0x2E);
}

// With FI set, the player stays on square 31 and F stays 0. FI is still 1 afterwards, so one visit
// does not use the immunity up.
TEST_F(FerryAirTest, GoToJailWithImmunity) {
    Spillere[0].NPos = 31;
    Spillere[0].FI = 1;
    type("<Enter>");
    fengsel(0, 0);
    // The scripted Enter must have been consumed, which shows that this path reads a key before it
    // returns.
    EXPECT_FALSE(m.script_pending());
    expect_rows(40, 3,
                {"┌────────────────────────────┐",
                 "│                            │",
                 "│                            │",
                 "│                            │",
                 "│     But sence you have     │",
                 "│                            │",
                 "│    bought the police you   │",
                 "│                            │",
                 "│   dont have to spend any   │",
                 "│                            │",
                 "│        time inside.        │",
                 "│                            │",
                 "│                            │",
                 "└────────────────────────────┘"});
    EXPECT_EQ(Spillere[0].F, 0);
    EXPECT_EQ(Spillere[0].FI, 1);
    EXPECT_EQ(Spillere[0].NPos, 31);
}

// Unlike the ferry and airline cards, which are drawn again, the jail square leaves even the
// screen untouched on a redraw.
TEST_F(FerryAirTest, GoToJailOnRedrawDoesNothing) {
    Spillere[0].NPos = 31;
    fengsel(0, 1);
    EXPECT_EQ(Spillere[0].F, 0);
    EXPECT_EQ(Spillere[0].NPos, 31);
    EXPECT_EQ(row(3), std::string(80, ' '));
}
