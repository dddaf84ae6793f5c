// The stock type: the straight-line price walk in single precision, the truncation of
// every dollar amount, the bank's volume and the stock's row in the price list.
#include <cstdint>
#include <cstring>

#include "aksjer.h"
#include "machine_fixture.h"

namespace {

// A seed whose first two draws are random(20) == steps and random(2000) == target, the
// two draws of init().
uint32_t seed_for(int steps, int target) {
    for (uint32_t s = 0; s < 50'000'000; ++s) {
        pc::Rng r;
        r.seed(s);
        if (r.random(20) == steps && r.random(2000) == target) return s;
    }
    ADD_FAILURE() << "no seed draws " << steps << ", " << target;
    return 0;
}

} // namespace

class AksjeTest : public MachineTest {
  protected:
    // init() with the two draws given.
    void init_with(aksjer& a, int steps, int target) {
        m.rng.seed(seed_for(steps, target));
        a.init();
    }
};

TEST(Aksje, FreshRecord) {
    aksjer a;
    EXPECT_EQ(a.KPris, 100.0f);
    EXPECT_EQ(a.SPris, 90.0f);
    EXPECT_EQ(a.MPris, 100.0f);
    EXPECT_EQ(a.Hoy, 100.0f);
    EXPECT_EQ(a.Lav, 100.0f);
    EXPECT_EQ(a.Teller, 0);
    EXPECT_EQ(a.DP, 0.0f);
    EXPECT_STREQ(a.Navn, " ");
    EXPECT_EQ(a.volum(), 1000);
    EXPECT_EQ(a.Nr, 0);
    EXPECT_EQ(a.finnpris(), 90.0f); // the sale price, not the purchase price
}

// The saved-game record is these fields at these sizes, 50 bytes in all.
TEST(Aksje, FieldSizes) {
    aksjer a;
    EXPECT_EQ(sizeof a.KPris + sizeof a.SPris + sizeof a.MPris + sizeof a.Hoy + sizeof a.Lav +
                  sizeof a.Teller + sizeof a.DP + sizeof a.Navn + sizeof a.Volum + sizeof a.Nr,
              50u);
    EXPECT_EQ(sizeof a.Teller, 2u);
    EXPECT_EQ(sizeof a.Navn, 20u);
    EXPECT_EQ(sizeof a.Volum, 2u);
    EXPECT_EQ(sizeof a.Nr, 2u);
}

TEST_F(AksjeTest, InitDrawsStepsAndTarget) {
    struct Case {
        int steps, target;
        int16_t teller;
        float mpris;
        float dp;
    };
    const Case cases[] = {
        {0, 0, 10, 1.0f, -9.9f},
        {19, 1999, 29, 200.9f, static_cast<float>((200.9f - 100.0) / 29)},
        {5, 1000, 15, 101.0f, static_cast<float>(1.0 / 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        aksjer a;
        init_with(a, c.steps, c.target);
        EXPECT_EQ(a.Teller, c.teller);
        EXPECT_EQ(a.MPris, c.mpris);
        EXPECT_EQ(a.DP, c.dp);
        EXPECT_EQ(a.KPris, 100.0f); // init only aims; the price moves in oppdater
    }
}

// The walk from 100.0 to 1.0 in ten steps, each price rounded to single precision as it
// is stored: the walk ends a little under its target.
TEST_F(AksjeTest, WalkDownInSinglePrecision) {
    struct Step {
        int n;
        float kpris, spris;
    };
    const Step steps[] = {
        {1, 90.0999984741211f, 81.08999633789062f},
        {2, 80.19999694824219f, 72.18000030517578f},
        {5, 50.49999237060547f, 45.44999313354492f},
        {9, 10.899991989135742f, 9.809992790222168f},
        {10, 0.9999923706054688f, 0.8999931216239929f},
    };
    aksjer a;
    init_with(a, 0, 0);
    int done = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.n);
        for (; done < s.n; ++done)
            a.oppdater();
        EXPECT_EQ(a.KPris, s.kpris);
        EXPECT_EQ(a.SPris, s.spris);
        EXPECT_EQ(a.Lav, s.kpris);
        EXPECT_EQ(a.Hoy, 100.0f);
        if (s.n < 10) {
            EXPECT_EQ(a.Teller, 10 - s.n);
        }
    }
    // The tenth step reached the target and drew the next walk from where it stands.
    EXPECT_GE(a.Teller, 10);
    EXPECT_LE(a.Teller, 29);
    EXPECT_EQ(a.DP, static_cast<float>((static_cast<double>(a.MPris) - a.KPris) / a.Teller));
    // Just under a dollar buys nothing whole.
    EXPECT_EQ(a.pris(1), 0);
    EXPECT_EQ(a.pris(2), 1);
}

TEST_F(AksjeTest, WalkUpWidensHigh) {
    aksjer a;
    init_with(a, 19, 1999);
    a.oppdater();
    EXPECT_GT(a.KPris, 100.0f);
    EXPECT_EQ(a.Hoy, a.KPris);
    EXPECT_EQ(a.Lav, 100.0f);
    EXPECT_EQ(a.Teller, 28);
}

TEST(Aksje, DollarAmountsTruncateTheProduct) {
    aksjer a;
    a.KPris = 90.0999984741211f;
    a.SPris = 81.08999633789062f;
    struct Case {
        int antall;
        int32_t pris, avanse;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 90, 81},
        {3, 270, 243},
        {12, 1081, 973}, // 12 x 81 would be 972: the product is truncated, not the price
        {1000, 90099, 81089},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.antall);
        EXPECT_EQ(a.pris(c.antall), c.pris);
        EXPECT_EQ(a.avanse(c.antall), c.avanse);
    }
    EXPECT_EQ(a.volum(), 1000); // neither changes the volume
}

TEST(Aksje, BuyingAndSellingMoveTheVolume) {
    aksjer a;
    EXPECT_EQ(a.kjoep(1000), 100000);
    EXPECT_EQ(a.volum(), 0);
    EXPECT_EQ(a.kjoep(1), -1);
    EXPECT_EQ(a.volum(), 0);
    EXPECT_EQ(a.kjoep(0), 0);

    a.SPris = 81.08999633789062f;
    EXPECT_EQ(a.salg(12), a.avanse(12));
    EXPECT_EQ(a.volum(), 12);
    a.frigjoer(30);
    EXPECT_EQ(a.volum(), 42);
    a.volumendr(-2);
    EXPECT_EQ(a.volum(), 40);
    EXPECT_EQ(a.kjoep(41), -1);
    EXPECT_EQ(a.volum(), 40);
}

TEST(Aksje, Names) {
    aksjer a;
    a.settnavn("Airline");
    char ut[20];
    a.finnavn(ut);
    EXPECT_STREQ(ut, "Airline");
    a.settnavn("A name much longer than nineteen");
    EXPECT_STREQ(a.Navn, "A name much longer ");
}

TEST_F(AksjeTest, PriceListRow) {
    dos::textmode(64);
    dos::textattr(0x2F);
    aksjer a;
    a.settnavn("Green");
    a.settnr(2);
    init_with(a, 0, 0);
    a.oppdater();
    ASSERT_EQ(a.kjoep(7), 630);
    a.skrivinfo();
    EXPECT_EQ(text_at(1, 6, 37), " Gree    90    81    100    90   993 ");
    EXPECT_EQ(attr_at(2, 6), 0x2F);
    EXPECT_EQ(row(5), std::string(80, ' '));

    aksjer b;
    b.settnavn("Airline");
    b.settnr(9);
    b.KPris = b.Lav = 0.9999923706054688f;
    b.SPris = 0.8999931216239929f;
    b.Hoy = 200.8f;
    b.skrivinfo();
    EXPECT_EQ(text_at(1, 13, 37), " Airl     0     0    200     0  1000 ");
}
