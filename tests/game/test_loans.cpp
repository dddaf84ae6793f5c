// Interest on the loan, and the borrowing and pay-back dialogs of the bank.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "bank_fixture.h"
#include "funks2.h"

using LoanTest = GameTest;

// Each call adds a 25th of the loan as it then stands, cut to whole units, so the six steps
// compound. 56243 / 25 is 2249.72, which adds 2249 and gives 58492; rounding would give 58493.
TEST_F(LoanTest, InterestSequenceFromTheStartingLoan) {
    const int32_t expected[] = {52000, 54080, 56243, 58492, 60831, 63264};
    spiller& s = Spillere[2];
    ASSERT_EQ(s.Laan, 50000);
    for (int32_t want : expected) {
        renter(2);
        EXPECT_EQ(s.Laan, want);
    }
    EXPECT_EQ(s.Cash, 50000); // interest never touches the cash
}

TEST_F(LoanTest, InterestOnSmallNegativeAndHugeLoans) {
    struct Case {
        int32_t laan, etter;
    };
    // The cut goes toward zero: 24 and -24 add nothing, while 25 adds 1 and -100 adds -4. For
    // 2100000000 the interest is 84000000, which would pass INT32_MAX.
    const Case cases[] = {
        {25, 26},
        {24, 24},
        {1, 1},
        {0, 0},
        {-100, -104}, // a loan below zero grows in size too
        {-24, -24},
        {56243, 58492},
        // 26214424 / 25 is 1048576.96, which a float holds as 1048577.
        {26214424, 27263001},
        {2100000000, INT32_MAX}, // stops at the top of the range
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.laan);
        Spillere[0].Laan = c.laan;
        renter(0);
        EXPECT_EQ(Spillere[0].Laan, c.etter);
    }
}

// The script has no Enter, so laan runs out of keys while still reading the amount and leaves by
// ProgramExit. The half-filled dialog stays on the screen for the checks.
TEST_F(LoanTest, BorrowPromptAndField) {
    dos::textattr(0x2A);
    type("123");
    EXPECT_THROW(laan(0), pc::ProgramExit);
    // The 21 characters of the prompt fill columns 42 to 62, so the field starts at 63 and the
    // cursor stands at 66 after three digits.
    EXPECT_EQ(text_at(42, 5, 30), "How much do you want:123      ");
    EXPECT_EQ(attr_at(42, 5), 0x2E);
    for (int x = 63; x <= 71; ++x)
        EXPECT_EQ(attr_at(x, 5), 0x07) << x;
    EXPECT_EQ(attr_at(72, 5), 0x2A); // the field is nine columns
    EXPECT_EQ(dos::wherex(), 66);
}

TEST_F(LoanTest, Borrowing) {
    struct Case {
        const char* name;
        int32_t cash, loan;
        const char* keys;
        int32_t cash_after, loan_after;
    };
    // Refused input makes laan ask again: four entries, one of them empty, are turned down before
    // 500 with blanks around it is taken. With cash 10 below INT32_MAX, asking for 999999999 moves
    // both figures by 10.
    const Case cases[] = {
        {"plain", 50000, 50000, "20000<Enter>", 70000, 70000},
        {"zero", 50000, 50000, "0<Enter>", 50000, 50000},
        {"negative lowers both", 50000, 50000, "-3000<Enter>", 47000, 47000},
        {"refused text, then a number", 100, 0,
         "abc<Enter><Enter>-<Enter>12x<Enter><Space>500<Space><Enter>", 600, 500},
        {"beyond 32 bits refused", 0, 0, "99999999999<Enter>7<Enter>", 7, 7},
        {"Esc borrows nothing", 50000, 50000, "12<Esc>", 50000, 50000},
        // Both figures change by the same amount, as far as both stay in range.
        {"cash near the top", INT32_MAX - 10, 0, "999999999<Enter>", INT32_MAX, 10},
        {"loan near the top", 0, INT32_MAX - 5, "999999999<Enter>", 5, INT32_MAX},
        {"loan near the bottom", 0, INT32_MIN + 3, "-999999999<Enter>", -3, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spillere[1].Cash = c.cash;
        Spillere[1].Laan = c.loan;
        type(c.keys);
        laan(1);
        EXPECT_EQ(Spillere[1].Cash, c.cash_after);
        EXPECT_EQ(Spillere[1].Laan, c.loan_after);
        EXPECT_EQ(text_at(40, 5, 38), std::string(38, ' ')); // the panel is wiped
        EXPECT_EQ(attr_at(42, 5), 0x2E);
    }
}

TEST_F(LoanTest, PayBackPromptAndField) {
    type("77");
    EXPECT_THROW(betallaan(0), pc::ProgramExit);
    // This prompt has 24 characters, which puts the field three columns further right than in
    // laan, at 66 to 74.
    EXPECT_EQ(text_at(42, 5, 35), "How much are you paying:77         ");
    for (int x = 66; x <= 74; ++x)
        EXPECT_EQ(attr_at(x, 5), 0x07) << x;
}

namespace {

// Compared with the screen character by character, so the spelling must stay as the dialog prints
// it.
const char* const kHavent = "You havent got that much.";
const char* const kCant = "You cant pay back more than your loan.";

} // namespace

TEST_F(LoanTest, PayingBack) {
    struct Case {
        const char* name;
        int32_t cash, loan;
        const char* keys;
        std::vector<std::string> messages; // shown on row 6, one per pause, in order
        int32_t cash_after, loan_after;
    };
    // A refused amount leads to another try. -1 gets the loan message although it is below the
    // loan, and an accepted 0 ends the dialog with nothing changed.
    const Case cases[] = {
        {"all the cash", 1000, 50000, "1000<Enter>", {}, 0, 49000},
        {"one more than the cash", 1000, 50000, "1001<Enter>0<Enter>", {kHavent}, 1000, 50000},
        {"more than the loan", 80000, 50000, "60000<Enter>50000<Enter>", {kCant}, 30000, 0},
        {"above both: the cash test first", 100, 50, "200<Enter>50<Enter>", {kHavent}, 50, 0},
        {"negative", 0, 50000, "-1<Enter>0<Enter>", {kCant}, 0, 50000},
        {"text is refused without a message",
         500,
         500,
         "x<Enter><Enter>-<Enter>5<Enter>",
         {},
         495,
         495},
        // After a negative loan nothing passes both tests: Esc is the way out.
        {"loan below zero, Esc", 500, -100, "0<Enter>1<Enter><Esc>", {kCant, kCant}, 500, -100},
        {"Esc at once", 500, 500, "<Esc>", {}, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fe.frames.clear();
        // The clock runs on from case to case, so only the difference counts.
        const uint64_t start_ms = m.millis();
        Spillere[3].Cash = c.cash;
        Spillere[3].Laan = c.loan;
        type(c.keys);
        betallaan(3);
        EXPECT_EQ(Spillere[3].Cash, c.cash_after);
        EXPECT_EQ(Spillere[3].Laan, c.loan_after);
        std::vector<std::string> shown;
        for (const std::string& s : shown_at(42, 6, 38)) {
            // Cuts the padding after the message. On a blank row find_last_not_of gives npos, and
            // npos + 1 wraps to 0, which leaves an empty string.
            const std::string t = s.substr(0, s.find_last_not_of(' ') + 1);
            shown.push_back(t);
        }
        EXPECT_EQ(shown, c.messages);
        // Two refusals must take exactly 2000 ms and a case without messages 0, so waiting for
        // scripted keys may not advance the clock.
        EXPECT_EQ(m.millis() - start_ms, 1000u * c.messages.size()); // one second each
        EXPECT_EQ(text_at(40, 6, 38), std::string(38, ' '));
    }
}

TEST_F(LoanTest, PayBackMessageIsErasedBeforeTheNextTry) {
    Spillere[0].Cash = 10;
    Spillere[0].Laan = 50000;
    dos::textattr(0x2A);
    type("11<Enter>");
    EXPECT_THROW(betallaan(0), pc::ProgramExit); // waiting for the second amount
    ASSERT_EQ(fe.frames.size(), 2u);             // the pause, then the wait for the next amount
    // Frames count rows and columns from 0, so row 5 and index 41 are row 6 and column 42 of
    // text_at.
    EXPECT_EQ(fe.frames[0][5].substr(41, 25), kHavent);
    EXPECT_EQ(text_at(42, 6, 25), std::string(25, ' '));
    EXPECT_EQ(attr_at(42, 6), 0x2E);
    EXPECT_EQ(text_at(42, 5, 30), "How much are you paying:      ");
}
