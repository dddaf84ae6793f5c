// The exchange between players: the form, its refusals, the summary rows, Y/N and the
// transfer, driven by typed keys and read back from the play screen and the records.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "funks2.h"
#include "lagring.h"
#include "marked.h"

namespace {

// Squares of the board used below: 2 "Parkveien", 4 "Kirkeveien", 7 "Kongens gate",
// 12 "Nedre Slottsgate" (pledge 7000, building price 10000), 13 "SAS".
constexpr const char* Anne = "Anne";
constexpr const char* Bjorn = "Bjorn";
constexpr const char* Cato = "Cato";

} // namespace

class ExchangeTest : public BoardTest {
protected:
    ExchangeTest() : antall_foer(AntSpillere) {
        AntSpillere = 3;
        const char* navn[] = {Anne, Bjorn, Cato};
        for (int p = 0; p < 3; ++p)
            std::strcpy(Spillere[p].Navn, navn[p]);
        eie(2, 0);
        eie(4, 0);
        eie(7, 1);
        eie(12, 2, 0, 1);
        eie(13, 2);
        dos::textattr(0x2F);
    }
    ~ExchangeTest() override { AntSpillere = antall_foer; }

    // Runs the exchange with the typed keys; true when it returned, false when it was
    // still waiting for a key when the keys ran out (the screen then shows where it was).
    bool run(const std::string& keys) {
        type(keys);
        try {
            marked(0);
            return true;
        } catch (const pc::ProgramExit& e) {
            EXPECT_EQ(e.status, 3);
            return false;
        }
    }

    // Rows 12 to 18 of the summary, columns 40 to 79, right blanks trimmed.
    std::vector<std::string> summary() const {
        std::vector<std::string> rows;
        for (int y = 12; y <= 18; ++y) {
            std::string s = text_at(40, y, 40);
            s.erase(s.find_last_not_of(' ') + 1);
            rows.push_back(s);
        }
        return rows;
    }

    int16_t antall_foer;
};

TEST_F(ExchangeTest, FormLayoutAndFirstPlayersList) {
    EXPECT_FALSE(run("0<Enter>"));
    EXPECT_EQ(text_at(45, 2, 8), "EXCHANGE");
    EXPECT_EQ(attr_at(45, 2), 0x2B);
    EXPECT_EQ(text_at(40, 14, 23), "Player        0 is Anne");
    EXPECT_EQ(text_at(40, 16, 23), "Player        2 is Cato");
    EXPECT_EQ(attr_at(40, 15), 0x2A);
    EXPECT_EQ(text_at(41, 4, 16), "Player         :");
    EXPECT_EQ(text_at(41, 10, 16), "and $          :");
    // The chosen player's name over his field, his squares listed from row 20.
    EXPECT_EQ(text_at(57, 4, 4), Anne);
    EXPECT_EQ(attr_at(57, 4), 0x2F);
    EXPECT_EQ(text_at(40, 20, 28), "Street        2 is Parkveien");
    EXPECT_EQ(text_at(40, 21, 29), "Street        4 is Kirkeveien");
    EXPECT_EQ(attr_at(40, 21), 0x2F);
    // The fields still to fill are blank in light grey on black, the cursor in the next.
    EXPECT_EQ(text_at(57, 5, 3), "   ");
    EXPECT_EQ(attr_at(57, 5), 0x07);
    EXPECT_EQ(text_at(57, 6, 7), "       ");
    EXPECT_EQ(attr_at(63, 10), 0x07);
    EXPECT_EQ(m.vga.cursor_col(), 56);
    EXPECT_EQ(m.vga.cursor_row(), 4);
}

TEST_F(ExchangeTest, SecondListOverwritesTheFirst) {
    // Cato lists two squares; Bjorn's single one, "Street  " with two blanks, then leaves
    // row 21 blank where Cato's second square was.
    EXPECT_FALSE(run("2<Enter>0<Enter>0<Enter>1<Enter>"));
    EXPECT_EQ(text_at(57, 8, 5), Bjorn);
    // Cato's "Nedre Slottsgate" line is 35 columns long: none of it shows past Bjorn's.
    EXPECT_EQ(text_at(40, 20, 38), "Street         7 is Kongens gate      ");
    EXPECT_EQ(text_at(40, 21, 38), std::string(38, ' '));
}

TEST_F(ExchangeTest, RefusedFieldsAreBlankedAndReadAgain) {
    // Player: the player count, letters, an empty line, a lone minus, a number past 32 bits.
    EXPECT_FALSE(run("3<Enter>abcdefgh<Enter>"));
    EXPECT_EQ(text_at(57, 4, 10), std::string(10, ' ')) << "the echo past the field is wiped";
    EXPECT_EQ(m.vga.cursor_col(), 56);

    // Squares of other players and amounts that are not numbers are refused too, and the
    // second player must differ from the first.
    const int32_t cash0 = Spillere[0].Cash;
    const int32_t cash1 = Spillere[1].Cash;
    EXPECT_TRUE(run("3<Enter>abc<Enter><Enter>-<Enter>99999999999<Enter>1<Enter>"
                    "2<Enter>12<Enter>7<Enter>"
                    "x<Enter>-<Enter>700<Enter>"
                    "1<Enter>9<Enter>0<Enter>"
                    "7<Enter>0<Enter>0<Enter>y"));
    EXPECT_EQ(GateInfo[7].Spiller, 0);
    EXPECT_EQ(GateInfo[7].Ut, 0);
    EXPECT_EQ(Spillere[1].Cash, cash1 - 700);
    EXPECT_EQ(Spillere[0].Cash, cash0 + 700);
}

TEST_F(ExchangeTest, SummaryRows) {
    struct Case {
        const char* keys;              // up to the Y/N question
        std::vector<std::string> rows; // rows 12 to 18
    };
    const std::string ask = "Is this correct (Y/N)";
    const Case cases[] = {
        {"0<Enter>0<Enter>0<Enter>1<Enter>0<Enter>0<Enter>",
         {"Bjorn gets nothing.", "", "", "", "Anne gets nothing.", "", ask}},
        {"0<Enter>0<Enter>5000<Enter>1<Enter>0<Enter>0<Enter>",
         {"Bjorn gets", "$    5000", "", "", "Anne gets nothing.", "", ask}},
        {"0<Enter>2<Enter>-3000<Enter>2<Enter>13<Enter>0<Enter>",
         {"Cato gets Parkveien, and $   -3000", "", "Anne gets SAS.", "", "", "", ask}},
        {"1<Enter>7<Enter>0<Enter>0<Enter>4<Enter>250<Enter>",
         {"Anne gets Kongens gate.", "", "Bjorn gets Kirkeveien, and $     250", "", "", "", ask}},
        {"1<Enter>0<Enter>0<Enter>2<Enter>0<Enter>-1<Enter>",
         {"Cato gets nothing.", "", "", "", "Bjorn gets", "$      -1", ask}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_FALSE(run(c.keys));
        EXPECT_EQ(summary(), c.rows);
        EXPECT_EQ(attr_at(40, 12), 0x2B);
        EXPECT_EQ(attr_at(40, 18), 0x2B);
        EXPECT_EQ(text_at(45, 2, 8), std::string(8, ' ')) << "the form is cleared";
    }
}

TEST_F(ExchangeTest, Transfers) {
    struct Case {
        const char* keys;
        int32_t cash[3]; // change of each player's cash
        int16_t owner7, owner13;
        int32_t ut7, ut13;
    };
    const Case cases[] = {
        // A negative amount reverses the payment.
        {"0<Enter>0<Enter>-3000<Enter>1<Enter>0<Enter>0<Enter>y", {3000, -3000, 0}, 1, 2, 0, 0},
        // Squares both ways: each square's spending total becomes what its new owner paid.
        {"1<Enter>7<Enter>100<Enter>2<Enter>13<Enter>40<Enter>Y", {0, -60, 60}, 2, 1, 40, 100},
        // Any key but Y starts the form again; only the second deal is made.
        {"1<Enter>7<Enter>100<Enter>2<Enter>0<Enter>0<Enter>n"
         "2<Enter>13<Enter>0<Enter>0<Enter>0<Enter>500<Enter><F1>"
         "2<Enter>13<Enter>0<Enter>0<Enter>0<Enter>500<Enter>y",
         {-500, 0, 500},
         1,
         0,
         0,
         500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const int32_t before[3] = {Spillere[0].Cash, Spillere[1].Cash, Spillere[2].Cash};
        eie(7, 1);
        eie(13, 2);
        GateInfo[7].Ut = GateInfo[13].Ut = 0;
        ASSERT_TRUE(run(c.keys));
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(Spillere[p].Cash - before[p], c.cash[p]) << p;
        EXPECT_EQ(GateInfo[7].Spiller, c.owner7);
        EXPECT_EQ(GateInfo[13].Spiller, c.owner13);
        EXPECT_EQ(GateInfo[7].Ut, c.ut7);
        EXPECT_EQ(GateInfo[13].Ut, c.ut13);
        EXPECT_EQ(text_at(40, 18, 21), std::string(21, ' ')) << "the panel is cleared";
    }
}

TEST_F(ExchangeTest, EmptyDealChangesNothing) {
    const std::vector<uint8_t> before = saved_game_bytes(12);
    ASSERT_TRUE(run("0<Enter>0<Enter>0<Enter>2<Enter>0<Enter>0<Enter>y"));
    EXPECT_EQ(saved_game_bytes(12), before);
}

TEST_F(ExchangeTest, HotelStaysWithTheSquare) {
    GateInfo[12].Inn = 1234;
    ASSERT_TRUE(run("2<Enter>12<Enter>0<Enter>0<Enter>0<Enter>0<Enter>y"));
    EXPECT_EQ(GateInfo[12].Spiller, 0);
    EXPECT_EQ(GateInfo[12].Hotell, 1);
    EXPECT_EQ(GateInfo[12].Hus, 0);
    EXPECT_EQ(GateInfo[12].Inn, 1234);
    // Anne's properties: squares 2 and 4 (2 x 3000 each) and square 12 with its hotel.
    spillerinfo(0, 1);
    EXPECT_EQ(text_at(2, 20, 20), "Properties:$   36000");
}

TEST_F(ExchangeTest, OverdrawnCashBecomesLoanAtTheNextPanel) {
    Spillere[0].Cash = 1000;
    const int32_t loan = Spillere[0].Laan;
    ASSERT_TRUE(run("0<Enter>0<Enter>4000<Enter>1<Enter>0<Enter>0<Enter>y"));
    EXPECT_EQ(Spillere[0].Cash, -3000);
    spillerinfo(0, 1);
    EXPECT_EQ(Spillere[0].Cash, 0);
    EXPECT_EQ(Spillere[0].Laan, loan + 8000);
    EXPECT_EQ(text_at(2, 26, 29), "You did not have enough cash.");
}

TEST_F(ExchangeTest, CashSaturatesAtTheMoneyBounds) {
    Spillere[0].Cash = INT32_MAX - 10;
    Spillere[1].Cash = INT32_MIN + 10;
    ASSERT_TRUE(run("0<Enter>0<Enter>-2147483648<Enter>1<Enter>0<Enter>2147483647<Enter>y"));
    EXPECT_EQ(Spillere[0].Cash, INT32_MAX);
    EXPECT_EQ(Spillere[1].Cash, INT32_MIN);
}

TEST_F(ExchangeTest, ForAPlayerEscBacksOut) {
    Tilvalg.Komfort = true;
    const int32_t cash0 = Spillere[0].Cash;
    const int32_t cash1 = Spillere[1].Cash;
    // Esc in the first field leaves with the panel cleared as after a deal.
    EXPECT_TRUE(run("<Esc>"));
    EXPECT_EQ(text_at(45, 2, 8), "        ");
    EXPECT_EQ(attr_at(45, 2), 0x2B);
    // Esc in any later field starts the form again, empty.
    const char* const later[] = {"0<Enter><Esc>", "0<Enter>2<Enter><Esc>",
                                 "0<Enter>2<Enter>500<Enter><Esc>",
                                 "0<Enter>2<Enter>500<Enter>1<Enter><Esc>",
                                 "0<Enter>2<Enter>500<Enter>1<Enter>7<Enter><Esc>"};
    for (const char* keys : later) {
        SCOPED_TRACE(keys);
        EXPECT_FALSE(run(keys));
        EXPECT_EQ(text_at(45, 2, 8), "EXCHANGE");
        EXPECT_EQ(text_at(57, 4, 10), std::string(10, ' '));
        EXPECT_EQ(text_at(40, 20, 30), std::string(30, ' ')) << "no list of squares";
        EXPECT_EQ(dos::wherex(), 57);
        EXPECT_EQ(dos::wherey(), 4);
    }
    EXPECT_TRUE(run("0<Enter>2<Enter>500<Enter>1<Enter>7<Enter><Esc><Esc>"));
    EXPECT_EQ(GateInfo[2].Spiller, 0);
    EXPECT_EQ(GateInfo[7].Spiller, 1);
    EXPECT_EQ(Spillere[0].Cash, cash0);
    EXPECT_EQ(Spillere[1].Cash, cash1);

    // Scripts keep the keys' first meaning: Esc is a refused value, read again.
    Tilvalg.Komfort = false;
    EXPECT_FALSE(run("<Esc>"));
    EXPECT_EQ(dos::wherey(), 4);
}

namespace {

// Headless, keeping what the exchange's row 19 showed during each pause of the game.
class PausesSeen : public QuietHeadless {
  public:
    std::vector<std::string> row19;
    void wait(pc::Machine& m, int timeout_ms) override {
        if (timeout_ms > 0) {
            std::string s;
            for (int x = 39; x < 77; ++x)
                s += static_cast<char>(m.vga.cell(x, 18).ch);
            s.erase(s.find_last_not_of(' ') + 1);
            row19.push_back(s);
        }
        QuietHeadless::wait(m, timeout_ms);
    }
};

class ExchangeRefusalTest : public BoardTestOn<PausesSeen> {
  protected:
    ExchangeRefusalTest() {
        AntSpillere = 2;
        std::strcpy(Spillere[0].Navn, Anne);
        std::strcpy(Spillere[1].Navn, "Droid");
        eie(7, 1);
        SpillerNr = 0;
    }
    ~ExchangeRefusalTest() override { AntSpillere = 0; }

    void run(const std::string& keys) {
        type(keys);
        EXPECT_THROW(marked(0), pc::ProgramExit);
    }
};

const char* const deal_for_7 = "0<Enter>0<Enter>5000<Enter>1<Enter>7<Enter>0<Enter>";

} // namespace

TEST_F(ExchangeRefusalTest, ARefusalNamesWhoSaidNoBeforeTheFormStartsAgain) {
    Tilvalg.Komfort = true;
    run(std::string(deal_for_7) + "n");
    EXPECT_EQ(fe.row19, std::vector<std::string>{"Droid says no."});
    // Then the form, empty, as after any refusal.
    EXPECT_EQ(text_at(45, 2, 8), "EXCHANGE");
    EXPECT_EQ(text_at(40, 19, 38), std::string(38, ' '));
    EXPECT_EQ(GateInfo[7].Spiller, 1);
}

TEST_F(ExchangeRefusalTest, ScriptsWithoutTheComfortsKeepTheSilentRefusal) {
    run(std::string(deal_for_7) + "n");
    EXPECT_TRUE(fe.row19.empty());
    EXPECT_EQ(text_at(45, 2, 8), "EXCHANGE");
}
