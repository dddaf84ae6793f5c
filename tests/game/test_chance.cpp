// The chance cards: the card box and its palette, each kind of effect, the immunity lines and
// the redraw that draws nothing. The generator is seeded so that the card drawn is known.
#include <climits>
#include <cstdint>
#include <string>

#include "lykkekort.h"
#include "squares_fixture.h"

class ChanceTest : public SquaresTest {
protected:
    ChanceTest() {
        Spillere[0].NPos = 3;
        Spillere[0].GPos = 3;
        Spillere[0].Cash = 50000;
    }

    // Player 0 draws card `nr` and acknowledges it with `keys`; true when the script ran out
    // while the card still waited for a key.
    bool draw(int nr, const std::string& keys) {
        seed_for(30, nr);
        type(keys);
        try {
            lykkekort(0, 0);
        } catch (const pc::ProgramExit& e) {
            EXPECT_EQ(e.status, 3);
            return true;
        }
        EXPECT_FALSE(m.script_pending());
        return false;
    }
};

TEST_F(ChanceTest, CardBoxInPaleBlueWithItsLines) {
    ASSERT_TRUE(draw(18, "")); // stops at the key wait with the card shown
    expect_rows(40, 19,
                {"┌────────────────────────────┐",
                 "│You refurnish all your buil-│",
                 "│dings for $20000. This will │",
                 "│give you $100 extra when    │",
                 "│someone parks on your street│",
                 "│                            │",
                 "└────────────────────────────┘"});
    expect_attr(40, 69, 19, 25, 112);
    expect_dac(7, 43, 43, 63);
    // The effects come before the wait.
    EXPECT_EQ(Spillere[0].Cash, 30000);
    EXPECT_EQ(Spillere[0].EL, 1);
}

TEST_F(ChanceTest, EffectsOfEachKind) {
    struct Case {
        int card;
        int32_t cash;
        int32_t cash_after;
        int npos_after;
        int f, fi, el;
    };
    const Case cases[] = {
        {0, 50000, 55000, 3, 0, 0, 0},   // money won
        {12, 50000, 40000, 3, 0, 0, 0},  // money paid
        {13, 1000, -9000, 3, 0, 0, 0},   // paid beyond the cash: the status panel settles it
        {3, 50000, 50000, 12, 0, 0, 0},  // Nedre Slottsgate
        {5, 50000, 50000, 36, 0, 0, 0},  // the ferry line FERGA
        {8, 50000, 70000, 1, 0, 0, 0},   // START with 20000, nothing more for passing it
        {17, 50000, 50000, 11, 1, 0, 0}, // jail
        {23, 50000, 50000, 11, 1, 0, 0}, // jail
        {18, 50000, 30000, 3, 0, 0, 1},  // refurnished
        {27, 50000, 0, 3, 0, 1, 0},      // immunity bought
        {0, INT32_MAX - 1, INT32_MAX, 3, 0, 0, 0}, // held at the bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "card " << c.card);
        dos::clrscr();
        spiller& s = Spillere[0];
        s.NPos = 3;
        s.Cash = c.cash;
        s.F = s.FI = s.EL = 0;
        ASSERT_FALSE(draw(c.card, "<Enter>"));
        EXPECT_EQ(s.Cash, c.cash_after);
        EXPECT_EQ(s.NPos, c.npos_after);
        EXPECT_EQ(s.GPos, 3); // the token is moved by the turn cycle, not here
        EXPECT_EQ(s.F, c.f);
        EXPECT_EQ(s.FI, c.fi);
        EXPECT_EQ(s.EL, c.el);
        // After the key the right-hand panel is wiped in yellow on green.
        EXPECT_EQ(text_at(40, 19, 30), std::string(30, ' '));
        EXPECT_EQ(attr_at(40, 19), 0x2E);
        EXPECT_EQ(m.console.attr(), 0x2E);
    }
}

TEST_F(ChanceTest, JailCardWithImmunityShowsTheLinesAndKeepsThePlayerFree) {
    Spillere[0].FI = 1;
    ASSERT_TRUE(draw(17, "<Enter>")); // one key for the immunity lines, none for the end
    expect_rows(40, 20,
                {"│    But sence you have      │",
                 "│  jail-immunity you dont    │",
                 "│ have to do any time inside.│",
                 "│                            │"});
    EXPECT_EQ(attr_at(41, 20), 112);
    EXPECT_EQ(Spillere[0].F, 0);
    EXPECT_EQ(Spillere[0].FI, 1);
    EXPECT_EQ(Spillere[0].NPos, 3);
}

TEST_F(ChanceTest, JailCardWithoutImmunityShowsNoLines) {
    ASSERT_TRUE(draw(23, ""));
    expect_rows(40, 20, {"│                            │", "│     You are put strait     │"});
    EXPECT_EQ(Spillere[0].F, 1);
}

TEST_F(ChanceTest, AllSharesGoBackToTheMarket) {
    Spillere[0].Aksjer[0] = 10;
    Spillere[0].Aksjer[9] = 5;
    Spillere[1].Aksjer[0] = 3;
    const int16_t volum0 = Aksjer[0].Volum;
    const int16_t volum9 = Aksjer[9].Volum;
    ASSERT_FALSE(draw(26, "<Enter>"));
    for (int t = 0; t < 10; ++t) EXPECT_EQ(Spillere[0].Aksjer[t], 0) << t;
    EXPECT_EQ(Spillere[1].Aksjer[0], 3);
    EXPECT_EQ(Aksjer[0].Volum, volum0 + 10);
    EXPECT_EQ(Aksjer[9].Volum, volum9 + 5);
    EXPECT_EQ(text_at(2, 2, 6), "Name  "); // the price list shown again
    EXPECT_EQ(Spillere[0].Cash, 50000);
}

TEST_F(ChanceTest, BuildingsBurnOnlyOnTheDrawersStreets) {
    eie(2, 0, 3);
    eie(4, 0, 0, 1);
    eie(7, 1, 2);
    GateInfo[2].Ut = 21000;
    ASSERT_FALSE(draw(16, "<Enter>"));
    EXPECT_EQ(GateInfo[2].Hus, 0);
    EXPECT_EQ(GateInfo[4].Hotell, 0);
    EXPECT_EQ(GateInfo[7].Hus, 2);
    EXPECT_EQ(GateInfo[2].Ut, 21000); // nothing paid back
    EXPECT_EQ(GateInfo[2].Spiller, 0);
    EXPECT_EQ(Spillere[0].Cash, 50000);
}

TEST_F(ChanceTest, RedrawDrawsNoCard) {
    m.rng.seed(1234);
    type("");
    lykkekort(0, 1);
    EXPECT_EQ(m.rng.state(), 1234u);
    EXPECT_EQ(Spillere[0].Cash, 50000);
    EXPECT_EQ(row(19), std::string(80, ' '));
}
