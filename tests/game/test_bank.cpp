// The price list, the bank menu, the holdings table and the share dialogs.
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bank_fixture.h"
#include "funks2.h"

namespace {

// Screen lines expected at column 42: (row, text).
using Lines = std::vector<std::pair<int, std::string>>;

// A number as print(x, y, n) shows it: right-aligned in 6 columns.
std::string col6(int n) {
    const std::string s = std::to_string(n);
    // The text of n may be at most six characters: a longer one makes 6 - s.size() wrap round to a
    // huge unsigned count and the string constructor throws. 7 gives five spaces and "7".
    return std::string(6 - s.size(), ' ') + s;
}

} // namespace

class BankTest : public GameTest {
  protected:
    // Stock 3 at a fixed price, with `volum` shares left at the bank.
    void stock3(float kpris, float spris, int volum) {
        // Only the two prices and the volume are set; the share's high, low and step counter keep
        // whatever they had.
        Aksjer[3].KPris = kpris;
        Aksjer[3].SPris = spris;
        Aksjer[3].Volum = static_cast<int16_t>(volum);
    }
    // Compares just as many columns as the expected text has, so anything to the right of it goes
    // unnoticed. Where a row must be blank, the expected text has to spell out the spaces.
    void expect_lines(const Lines& lines) {
        for (const auto& [y, text] : lines)
            EXPECT_EQ(text_at(42, y, static_cast<int>(text.size())), text) << "row " << y;
    }
};

TEST_F(BankTest, PriceListFrameAndRows) {
    Aksjer[0] = aksjer();
    Aksjer[0].settnavn("Blue");
    // The fractions are chosen so that rounding would show: 150.7, 135.63 and 0.99 must appear as
    // 150, 135 and 0, not as 151, 136 and 1.
    Aksjer[9].KPris = 150.7f;
    Aksjer[9].SPris = 135.63f;
    Aksjer[9].Hoy = 180.2f;
    Aksjer[9].Lav = 0.99f;
    Aksjer[9].Volum = 12;
    aksjekurser(0);
    // These are code page 437 double-line box characters. The frame is 38 columns wide, and the
    // top row is read one column further to check that nothing is drawn beyond the corner.
    const std::string top = "\xC9" + std::string(36, '\xCD') + "\xBB";
    const std::string bottom = "\xC8" + std::string(36, '\xCD') + "\xBC";
    EXPECT_EQ(text_at(1, 1, 39), top + " ");
    EXPECT_EQ(text_at(1, 2, 38), "\xBAName  Purc.  Sale   High  Low Volume\xBA");
    EXPECT_EQ(text_at(1, 3, 38), "\xBA" + std::string(36, ' ') + "\xBA");
    // The literal is split after \xBA because a hex escape takes in every hex digit that follows,
    // and the B of "Blue" is one. The same goes for the A of "Airl" below.
    EXPECT_EQ(text_at(1, 4, 38), "\xBA"
                                 "Blue   100    90    100   100  1000 \xBA");
    EXPECT_EQ(text_at(1, 13, 38), "\xBA"
                                  "Airl   150   135    180     0    12 \xBA");
    EXPECT_EQ(text_at(1, 14, 38), "\xBA" + std::string(36, ' ') + "\xBA");
    EXPECT_EQ(text_at(1, 15, 38), bottom);
    EXPECT_EQ(attr_at(1, 1), 0x2F);
    EXPECT_EQ(attr_at(20, 9), 0x2F);
    EXPECT_EQ(m.console.attr(), 0x2F);
}

TEST_F(BankTest, PriceListMovesPricesOnlyWhenAsked) {
    aksjekurser(0);
    std::vector<std::string> before;
    for (int y = 4; y <= 13; ++y)
        before.push_back(row(y));
    // The counters are copied before the step, since the check at the end depends on whether each
    // one had run down to 1.
    int16_t teller[10];
    for (int t = 0; t < 10; ++t)
        teller[t] = Aksjer[t].Teller;
    aksjekurser(0);
    for (int y = 4; y <= 13; ++y)
        EXPECT_EQ(row(y), before[y - 4]) << y;

    aksjekurser(1);
    for (int t = 0; t < 10; ++t) {
        SCOPED_TRACE(t);
        // One step: the counter went down, or the walk ended and a new one was drawn.
        if (teller[t] > 1)
            EXPECT_EQ(Aksjer[t].Teller, teller[t] - 1);
        else
            EXPECT_GE(Aksjer[t].Teller, 10);
    }
}

TEST_F(BankTest, HoldingsTableValuesTheProduct) {
    Spillere[0].Aksjer[3] = 10;
    stock3(101.0f, 90.9f, 990);
    Spillere[0].Aksjer[9] = 7;
    // 7 x 29.97 is 209.79, so the table's row for share 9 must show 209.
    Aksjer[9].SPris = 29.97f;
    aksjeinfo(0);
    EXPECT_EQ(text_at(40, 20, 32), "Type .Name.Volume.Value at sale.");
    EXPECT_EQ(text_at(37, 21, 27), "     0 Blue     0         0");
    // 10 x 90.9 truncated after multiplying is 909; the status panel counts 900.
    EXPECT_EQ(text_at(37, 24, 27), "     3 Grey    10       909");
    EXPECT_EQ(text_at(37, 30, 27), "     9 Airl     7       209");
    EXPECT_EQ(attr_at(42, 24), 0x2B);
    spillerinfo(0, 1);
    // The status panel drops the cents of each price before multiplying: 10 x 90 + 7 x 29 = 1103,
    // where the table's own values would add up to 1118.
    EXPECT_EQ(text_at(14, 21, 8), "    1103"); // 900 + 7 x 29
}

TEST_F(BankTest, MenuScreen) {
    type("x");
    EXPECT_THROW(boers(0), pc::ProgramExit); // any other key: the menu waits again
    EXPECT_EQ(text_at(53, 1, 8), "THE BANK");
    EXPECT_EQ(attr_at(53, 1), 0x2B);
    expect_lines({{3, "             Trykk:"},
                  {4, "Buy stocks     B"},
                  {5, "Sell stocks    S"},
                  {6, "Loan money     L"},
                  {7, "Pay back loan  P"},
                  {8, "Return         R"}});
    EXPECT_EQ(attr_at(42, 4), 0x2A);
    EXPECT_EQ(text_at(40, 20, 32), "Type .Name.Volume.Value at sale.");
}

TEST_F(BankTest, MenuKeys) {
    struct Case {
        const char* keys;
        const char* prompt; // at (42, 5) where the script runs out
    };
    // Each dialog writes its first prompt on row 5, over the menu's "Sell stocks" line, so that
    // one row tells which dialog opened or that the menu still stands.
    const Case cases[] = {
        {"b", "What type are you bying     :"},
        {"B", "What type are you bying     :"},
        {"s", "What type are you selling     :"},
        {"S", "What type are you selling     :"},
        {"l", "How much do you want:"},
        {"L", "How much do you want:"},
        {"p", "How much are you paying:"},
        {"P", "How much are you paying:"},
        // Extended keys are whole keys: F8's scan code is 'B', Down's is 'P', Del's 'S'.
        {"<F8><Down><Del><Ins>q", "Sell stocks    S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        type(c.keys);
        // The exception comes when a key is wanted and the script has none left, which freezes the
        // screen at that point. In the last script Ins has the scan code of 'R'; if it were taken
        // as a letter, the menu would return and nothing would be thrown.
        EXPECT_THROW(boers(0), pc::ProgramExit);
        EXPECT_EQ(text_at(42, 5, static_cast<int>(std::string(c.prompt).size())), c.prompt);
    }
}

TEST_F(BankTest, ReturnAndOneActionPerVisit) {
    // Each script holds exactly the keys one visit needs. The sale of 0 shares has an extra space
    // because its message waits for a key, while a loan of 0 ends at once.
    for (const char* keys : {"r", "R", "x<F1>r", "l0<Enter>", "s0<Enter>0<Enter><Space>"}) {
        SCOPED_TRACE(keys);
        type(keys);
        // If the menu came up again after the action, it would ask for a key the script lacks, and
        // the exception would fail the test.
        boers(0); // returns without waiting for more keys
        EXPECT_EQ(text_at(40, 1, 38), std::string(38, ' '));
        EXPECT_EQ(text_at(30, 30, 48), std::string(48, ' '));
        EXPECT_EQ(Spillere[0].Cash, 50000);
    }
}

TEST_F(BankTest, Purchase) {
    struct Case {
        const char* name;
        int32_t cash;
        float kpris;
        int volum;
        const char* keys;
        bool waits; // for a key after the message
        Lines lines;
        int32_t cash_after;
        int holding_after, volum_after;
    };
    // The cost is cut to whole dollars: 7 x 33.3 = 233.1 becomes 233, so 233 in cash is just
    // enough and 232 is not. In the case with no cash, the blank row 9 shows that the cash message
    // was not written as well. 32767 is accepted as a count and then fails on the bank's stock,
    // whereas 32768 is refused as input and asked for again.
    const Case cases[] = {
        {"7 at 33.3 costs 233",
         50000,
         33.3f,
         1000,
         "3<Enter>7<Enter>",
         true,
         {{8, "That will cost you $      233"}},
         49767,
         7,
         993},
        {"exactly the cash",
         233,
         33.3f,
         1000,
         "3<Enter>7<Enter>",
         true,
         {{8, "That will cost you $      233"}},
         0,
         7,
         993},
        {"a dollar short",
         232,
         33.3f,
         1000,
         "3<Enter>7<Enter>",
         true,
         {{8, "You aint got enough cash."},
          {9, " Loan some money or buy"},
          {10, "    less stocks."}},
         232,
         0,
         1000},
        {"all that is left",
         50000,
         100.0f,
         5,
         "3<Enter>5<Enter>",
         true,
         {{8, "That will cost you $      500"}},
         49500,
         5,
         0},
        {"more than is left, checked before the cash",
         0,
         100.0f,
         5,
         "3<Enter>6<Enter>",
         true,
         {{8, " Its not that many left."}, {9, "                       "}},
         0,
         0,
         5},
        {"the largest count",
         50000,
         100.0f,
         1000,
         "3<Enter>32767<Enter>",
         true,
         {{8, " Its not that many left."}},
         50000,
         0,
         1000},
        {"none", 50000, 100.0f, 1000, "3<Enter>0<Enter>", false, {}, 50000, 0, 1000},
        {"refused type and count",
         50000,
         100.0f,
         1000,
         "10<Enter>-1<Enter>x<Enter><Enter><Esc>3<Enter>-1<Enter>32768<Enter>-<Enter>"
         "99999999999<Enter>2x<Enter><Esc>2<Enter>",
         true,
         {{8, "That will cost you $      200"}},
         49800,
         2,
         998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so cash, holding and stock are all set afresh before each
        // purchase.
        Spillere[0].Cash = c.cash;
        Spillere[0].Aksjer[3] = 0;
        stock3(c.kpris, c.kpris * 0.9f, c.volum);
        type(c.keys);
        if (c.waits)
            EXPECT_THROW(kjoepaksje(0), pc::ProgramExit);
        else
            kjoepaksje(0);
        // These also hold for the cases that ended in the exception, so the trade must be booked
        // before the dialog waits for its key.
        EXPECT_EQ(Spillere[0].Cash, c.cash_after);
        EXPECT_EQ(Spillere[0].Aksjer[3], c.holding_after);
        EXPECT_EQ(Aksjer[3].Volum, c.volum_after);
        if (!c.waits) continue;
        expect_lines(c.lines);
        EXPECT_EQ(attr_at(42, 8), 0x2F);
        // The holdings table is redrawn with the new holding.
        EXPECT_EQ(text_at(48, 24, 6), col6(c.holding_after));
    }
}

TEST_F(BankTest, PurchaseFields) {
    // A colour different from the input fields' 0x07, so that the attribute checks can find where
    // a field ends.
    dos::textattr(0x2A);
    // There is no Enter after 12, so the script runs out inside the count field with both entries
    // still on the screen.
    type("3<Enter>12");
    EXPECT_THROW(kjoepaksje(0), pc::ProgramExit);
    expect_lines({{5, "What type are you bying     :"}, {6, "How many do you want to buy :"}});
    EXPECT_EQ(text_at(73, 5, 3), "3  ");
    EXPECT_EQ(text_at(73, 6, 5), "12   ");
    for (int x = 73; x <= 75; ++x)
        EXPECT_EQ(attr_at(x, 5), 0x07) << x;
    for (int x = 73; x <= 77; ++x)
        EXPECT_EQ(attr_at(x, 6), 0x07) << x;
    // The type field is three columns wide, 73 to 75; the column after it keeps the surrounding
    // colour. The count field has five, up to 77.
    EXPECT_EQ(attr_at(76, 5), 0x2A);
}

TEST_F(BankTest, TypingStopsBeforeTheRowEnds) {
    // The price list must be there first: text running past column 80 of row 6 would go on at the
    // start of row 7, and only existing text there would show the damage.
    aksjekurser(0);
    const std::string row7 = row(7);
    type("3<Enter>123456789012");
    EXPECT_THROW(kjoepaksje(0), pc::ProgramExit);
    EXPECT_EQ(text_at(73, 6, 8), "1234567 "); // seven columns are left before column 80
    EXPECT_EQ(row(7), row7);                  // nothing wrapped onto the price list
}

TEST_F(BankTest, BuyingTheLastSharesThenOneMore) {
    Spillere[1].Cash = 200000;
    stock3(100.0f, 90.0f, 1000);
    // The space answers the cost message, which lets this purchase return instead of throwing.
    type("3<Enter>1000<Enter><Space>");
    kjoepaksje(1);
    EXPECT_EQ(Spillere[1].Cash, 100000);
    EXPECT_EQ(text_at(31, 7, 6), "     0"); // the price list shows the bank has none left
    // The player still has 100000 and a share costs 100, so only the bank's empty stock can refuse
    // this.
    type("3<Enter>1<Enter>");
    EXPECT_THROW(kjoepaksje(1), pc::ProgramExit); // the message waits for a key
    expect_lines({{8, " Its not that many left."}});
    EXPECT_EQ(Spillere[1].Aksjer[3], 1000);
}

TEST_F(BankTest, Sale) {
    struct Case {
        const char* name;
        int32_t cash;
        int holding;
        const char* keys;
        const char* message;
        int32_t cash_after;
        int holding_after;
    };
    // Sales pay the selling price of 29.97, not the 33.3 asked for a purchase, cut to whole
    // dollars: 7 bring 209 and 3 bring 89. At the top of the range the cash stops at INT32_MAX,
    // and the shares are handed over all the same.
    const Case cases[] = {
        {"7 at 29.97 brings 209", 1000, 7, "3<Enter>7<Enter>", "You got $      209", 1209, 0},
        {"none still shows and waits", 1000, 7, "3<Enter>0<Enter>", "You got $        0", 1000, 7},
        {"more than held is refused", 1000, 3,
         "12<Enter>x<Enter>3<Enter>4<Enter>-1<Enter>99999<Enter><Esc>3<Enter>",
         "You got $       89", 1089, 0},
        {"cash held at the top", INT32_MAX - 5, 7, "3<Enter>7<Enter>", "You got $      209",
         INT32_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spillere[0].Cash = c.cash;
        Spillere[0].Aksjer[3] = static_cast<int16_t>(c.holding);
        // Holding and bank stock start out at 1000 together, and the volume check after the sale
        // requires the same total.
        stock3(33.3f, 29.97f, 1000 - c.holding);
        type(c.keys);
        EXPECT_THROW(selgaksje(0), pc::ProgramExit); // waits for a key after the message
        EXPECT_EQ(Spillere[0].Cash, c.cash_after);
        EXPECT_EQ(Spillere[0].Aksjer[3], c.holding_after);
        EXPECT_EQ(Aksjer[3].Volum, 1000 - c.holding_after);
        expect_lines({{5, "What type are you selling     :"},
                      {6, "How many do you want to sell  :"},
                      {8, c.message}});
        EXPECT_EQ(attr_at(42, 8), 0x2F);
        // The price list and the holdings table show the new volume and holding.
        EXPECT_EQ(text_at(31, 7, 6), col6(1000 - c.holding_after));
        EXPECT_EQ(text_at(48, 24, 6), col6(c.holding_after));
    }
}

TEST_F(BankTest, SaleWaitsForAKeyThenWipesThePanel) {
    Spillere[0].Aksjer[3] = 7;
    stock3(33.3f, 29.97f, 993);
    // The final x is the key the message waits for; with it the dialog returns and clears both the
    // panel and the holdings table.
    type("3<Enter>7<Enter>x");
    selgaksje(0);
    EXPECT_EQ(text_at(40, 8, 38), std::string(38, ' '));
    EXPECT_EQ(text_at(30, 24, 48), std::string(48, ' '));
}

TEST_F(BankTest, ForAPlayerEscBacksOutOfTheShareDialogs) {
    Tilvalg.Komfort = true;
    Spillere[0].Aksjer[3] = 10;
    stock3(100.0f, 90.0f, 1000);
    const int32_t cash = Spillere[0].Cash;
    struct Case {
        const char* name;
        // Both dialogs have the same signature, so one pointer type lets the same Esc checks run
        // on each.
        void (*dialog)(int);
    };
    for (const Case& c : {Case{"purchase", kjoepaksje}, Case{"sale", selgaksje}}) {
        SCOPED_TRACE(c.name);
        // Esc in the type leaves at once; Esc in the count asks both again.
        type("<Esc>");
        // Returning without an exception proves that the single Esc was enough to leave.
        c.dialog(0);
        EXPECT_EQ(text_at(42, 5, 36), std::string(36, ' ')) << "the panel is cleared";
        EXPECT_EQ(attr_at(42, 5), 0x2B);
        type("3<Enter>4<Esc>");
        // The Esc in the count blanks both fields and puts the cursor back in the type field at
        // (73, 5), where the script runs out.
        EXPECT_THROW(c.dialog(0), pc::ProgramExit);
        EXPECT_EQ(text_at(73, 5, 7), "       ");
        EXPECT_EQ(text_at(73, 6, 7), "       ");
        EXPECT_EQ(dos::wherex(), 73);
        EXPECT_EQ(dos::wherey(), 5);
        // The first Esc goes back from the count to the type, the second leaves the dialog, and no
        // cash or shares may have moved.
        type("3<Enter>4<Esc><Esc>");
        c.dialog(0);
        EXPECT_EQ(Spillere[0].Cash, cash);
        EXPECT_EQ(Spillere[0].Aksjer[3], 10);
        EXPECT_EQ(Aksjer[3].Volum, 1000);
    }
    // Scripts keep the keys' first meaning: Esc is a refused value, read again.
    Tilvalg.Komfort = false;
    type("<Esc>");
    EXPECT_THROW(kjoepaksje(0), pc::ProgramExit);
}

TEST_F(BankTest, ForAPlayerARefusedNumberIsBlankedAsWideAsItsEcho) {
    for (const bool comfort : {true, false}) {
        SCOPED_TRACE(comfort ? "a player" : "a script");
        Tilvalg.Komfort = comfort;
        type("12345<Enter>");
        EXPECT_THROW(kjoepaksje(0), pc::ProgramExit);
        // The five typed digits overrun the three-column type field. With comfort on, all five are
        // blanked; without it only the field's own columns are, which leaves the 4 and 5 standing.
        EXPECT_EQ(text_at(73, 5, 5), comfort ? "     " : "   45");
    }
}
