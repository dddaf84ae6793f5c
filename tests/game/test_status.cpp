// The status panel (the automatic loan, the jail rule, the valuation and the stored
// result) and the end-of-game summary that ranks the stored results.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "bank_fixture.h"
#include "funks2.h"

using StatusTest = GameTest;

namespace {

// A panel row: its 12-character label and an 8-column number.
std::string line(const char* label, const char* number) {
    return std::string(label) + number;
}

} // namespace

TEST_F(StatusTest, NewPlayerPanel) {
    std::strcpy(Spillere[1].Navn, "Kari");
    Spillere[1].Resultat = 777;
    spillerinfo(1, 1);
    EXPECT_EQ(text_at(2, 18, 20), "Kari                ");
    EXPECT_EQ(text_at(2, 19, 20), line("Cash      :$", "   50000"));
    EXPECT_EQ(text_at(2, 20, 20), line("Properties:$", "       0"));
    EXPECT_EQ(text_at(2, 21, 20), line("Stocks    :$", "       0"));
    EXPECT_EQ(text_at(2, 22, 20), line("Loan      :$", "   50000"));
    EXPECT_EQ(text_at(2, 23, 20), line("Result    :$", "       0"));
    EXPECT_EQ(Spillere[1].Resultat, 0);
    for (int y = 18; y <= 22; ++y)
        EXPECT_EQ(attr_at(2, y), 0x2E) << y;
    EXPECT_EQ(attr_at(2, 23), 0x2F);
    EXPECT_EQ(attr_at(21, 23), 0x2F);
    EXPECT_EQ(m.console.attr(), 0x2E); // left in the play colour
    for (int y = 25; y <= 27; ++y)
        EXPECT_EQ(text_at(2, y, 20), std::string(20, ' ')) << y;
}

TEST_F(StatusTest, AutomaticLoanWithFee) {
    spiller& s = Spillere[0];
    s.Cash = -1;
    spillerinfo(0, 1);
    EXPECT_EQ(s.Cash, 0);
    EXPECT_EQ(s.Laan, 55001);
    EXPECT_EQ(s.Resultat, -55001); // 5000 below the -50001 before the settling
    EXPECT_EQ(text_at(2, 19, 20), line("Cash      :$", "       0"));
    EXPECT_EQ(text_at(2, 22, 20), line("Loan      :$", "   55001"));
    EXPECT_EQ(text_at(2, 26, 29), "You did not have enough cash.");
    EXPECT_EQ(text_at(2, 27, 34), "A loan is fixed, with a $5000 fee.");

    // Drawn again with nothing changed: the same panel and result, no second fee.
    spillerinfo(0, 1);
    EXPECT_EQ(s.Laan, 55001);
    EXPECT_EQ(s.Resultat, -55001);
}

TEST_F(StatusTest, SumsHeldInRange) {
    struct Case {
        const char* name;
        int32_t cash, laan;
        int32_t laan_after, resultat;
    };
    const Case cases[] = {
        {"the lowest cash", INT32_MIN, 50000, INT32_MAX, INT32_MIN + 1},
        {"huge cash, loan below zero", INT32_MAX, -100, -100, INT32_MAX},
        {"huge loan", 0, INT32_MAX, INT32_MAX, -INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spillere[4].Cash = c.cash;
        Spillere[4].Laan = c.laan;
        spillerinfo(4, 1);
        EXPECT_EQ(Spillere[4].Laan, c.laan_after);
        EXPECT_EQ(Spillere[4].Resultat, c.resultat);
    }
}

TEST_F(StatusTest, PropertiesCountPurchasePriceAndBuildings) {
    struct Case {
        int hus, hotell;
        int32_t verdi;
    };
    const Case cases[] = {{0, 0, 20000}, {3, 0, 35000}, {0, 1, 25000}, {4, 0, 40000}};
    gate& g = GateInfo[7];
    g.Pans = 10000;
    g.Hutell = 5000;
    GateInfo[40].Spiller = 1; // someone else's square counts nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hus * 10 + c.hotell);
        g.Spiller = 0;
        g.Hus = static_cast<int16_t>(c.hus);
        g.Hotell = static_cast<int16_t>(c.hotell);
        spillerinfo(0, 1);
        EXPECT_EQ(text_at(14, 20, 8), std::to_string(c.verdi).insert(0, 8 - 5, ' '));
        EXPECT_EQ(Spillere[0].Resultat, c.verdi);
    }
}

TEST_F(StatusTest, StocksTruncateThePricePerShare) {
    struct Case {
        float spris;
        int16_t antall;
        int32_t verdi;
    };
    // The bank's table and a sale would give 909 for the second case.
    const Case cases[] = {{0.9f, 10, 0}, {90.9f, 10, 900}, {29.97f, 7, 203}, {90.0f, 1000, 90000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spris);
        Aksjer[5].SPris = c.spris;
        Spillere[2].Aksjer[5] = c.antall;
        spillerinfo(2, 1);
        EXPECT_EQ(Spillere[2].Resultat, c.verdi);
    }
    Aksjer[8].SPris = 10.5f;
    Spillere[2].Aksjer[8] = 2; // a second type adds to the first
    spillerinfo(2, 1);
    EXPECT_EQ(text_at(2, 21, 20), line("Stocks    :$", "   90020"));
}

TEST_F(StatusTest, JailAndDoubles) {
    spiller& s = Spillere[0];
    std::strcpy(s.Navn, "Ola");

    s.NPos = 17;
    s.GPos = 3;
    spillerinfo(0, 1);
    EXPECT_EQ(s.GPos, 17); // the move is done: the token starts from here next time
    EXPECT_EQ(text_at(2, 25, 45), std::string(45, ' '));

    s.F = 1;
    spillerinfo(0, 1);
    EXPECT_EQ(text_at(2, 25, 45), "You are in jail. Pay $10000 or get a double. ");
    EXPECT_EQ(s.NPos, 11);
    EXPECT_EQ(s.GPos, 11);
    EXPECT_EQ(s.F, 1);

    s.NPos = 31;
    spillerinfo(0, 0);
    EXPECT_EQ(text_at(2, 18, 17), "Ola got doubles. ");
    EXPECT_EQ(text_at(2, 25, 54), "You got out of jail." + std::string(34, ' '));
    EXPECT_EQ(s.NPos, 11); // the token stays in jail for this call
    EXPECT_EQ(s.F, 0);
}

TEST_F(StatusTest, SummaryNamesTheBestStoredResult) {
    struct Case {
        const char* name;
        int players;
        int32_t results[6];
        const char* best;
    };
    const Case cases[] = {
        {"plain", 3, {10, 30, 20}, "Bbbb"},
        {"a tie goes to the lower index", 4, {5, 40, 7, 40}, "Bbbb"},
        {"all negative", 3, {-900, -100, -5000}, "Bbbb"},
        {"the first is best", 2, {0, -1}, "Aaaa"},
        {"only the players of the game count", 2, {1, 2, 0, 99, 99, 99}, "Bbbb"},
        {"the last", 6, {1, 2, 3, 4, 5, 6}, "Ffff"},
    };
    const char* const navn[6] = {"Aaaa", "Bbbb", "Cccc", "Dddd", "Eeee", "Ffff"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AntSpillere = static_cast<int16_t>(c.players);
        for (int p = 0; p < 6; ++p) {
            std::strcpy(Spillere[p].Navn, navn[p]);
            Spillere[p].Resultat = c.results[p];
        }
        type(""); // the script ends at the key wait
        EXPECT_THROW(avslutt(), pc::ProgramExit);
        const std::string want = std::string("The one with the best result was ") + c.best + ".";
        EXPECT_EQ(text_at(10, 10, static_cast<int>(want.size()) + 1), want + " ");
        EXPECT_EQ(attr_at(1, 1), 0x2F); // the whole screen cleared in white on green
        EXPECT_EQ(attr_at(80, 50), 0x2F);
    }
}

TEST_F(StatusTest, SummaryClearsToGreyAfterTheKey) {
    AntSpillere = 2;
    type("x");
    avslutt();
    EXPECT_EQ(row(10), std::string(80, ' '));
    EXPECT_EQ(attr_at(40, 10), 0x07);
    EXPECT_EQ(m.console.attr(), 0x07);
}
