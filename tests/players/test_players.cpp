// The computer players' decisions on small positions set up directly: what they do at the
// menu, how they answer an exchange, and what they read from the walk of the prices.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bank_fixture.h"
#include "marked.h"
#include "players/computers.h"
#include "players/paced_source.h"
#include "players/price_watch.h"
#include "players/strategy.h"

namespace {

using players::Plan;
using Act = players::Plan::Act;

class Strategy : public GameTest {
  protected:
    Strategy() {
        AntSpillere = 2;
        for (int16_t& k : Konk)
            k = 0;
        for (spiller* s : {&Spillere[0], &Spillere[1]}) {
            s->Cash = 50000;
            s->Laan = 0;
            s->Resultat = 50000;
        }
        NGrense = -500000;
        OGrense = 1000000;
    }
    ~Strategy() override { AntSpillere = 0; }
    static void own(int p, std::initializer_list<int> squares) {
        for (int g : squares)
            GateInfo[g].Spiller = static_cast<int16_t>(p);
    }
    static void stand(int p, int square) { Spillere[p].NPos = Spillere[p].GPos = static_cast<uint8_t>(square); }
};

TEST_F(Strategy, MenuDecisions) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        Act act;
        int32_t amount; // for borrowing and paying back; -1: not checked
    };
    const Case cases[] = {
        {"buys a street that leaves its reserve", [] { stand(0, 2); }, Act::buy_square, -1},
        {"does not buy a street that would empty its cash, nor pay back without a loan",
         [] {
             stand(0, 35);
             Spillere[0].Cash = 33000;
             own(1, {32});
         },
         Act::end_throw, -1},
        {"borrows for the street that keeps another's group from him",
         [] {
             stand(0, 40);
             Spillere[0].Cash = 41000;
             own(1, {38});
         },
         Act::borrow, 4000},
        {"buys even the last of its cash when the group may yet be its own",
         [] {
             stand(0, 40);
             Spillere[0].Cash = 41000;
         },
         Act::buy_square, -1},
        {"borrows for the street that makes its group whole",
         [] {
             own(0, {2});
             stand(0, 4);
             Spillere[0].Cash = 3000;
         },
         Act::borrow, 8000},
        {"builds on a complete group",
         [] {
             own(0, {38, 40});
             stand(0, 40);
             Spillere[0].Cash = 80000;
         },
         Act::build, -1},
        {"does not build beyond the other streets of the group",
         [] {
             own(0, {38, 40});
             GateInfo[40].Hus = 1;
             stand(0, 40);
         },
         Act::end_throw, -1},
        {"does not build where the rent would not pay the interest",
         [] {
             own(0, {2, 4});
             stand(0, 2);
         },
         Act::end_throw, -1},
        {"pays back idle cash beyond its reserve",
         [] {
             stand(0, 1);
             Spillere[0].Laan = 50000;
         },
         Act::pay_back, 45000},
        {"pays its way out of jail while many squares are for sale",
         [] {
             stand(0, 11);
             Spillere[0].F = 1;
         },
         Act::pay_jail, -1},
        {"stays in jail when little is left to buy",
         [] {
             stand(0, 11);
             Spillere[0].F = 1;
             for (int g = 1; g <= 40; ++g)
                 if (NrType[g] == 1 || NrType[g] == 4 || NrType[g] == 6) GateInfo[g].Spiller = 1;
         },
         Act::end_throw, -1},
    };
    const players::PriceWatch prices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up_game_records();
        AntSpillere = 2;
        Spillere[0].Cash = Spillere[1].Cash = 50000;
        Spillere[0].Laan = Spillere[1].Laan = 0;
        Spillere[0].Resultat = Spillere[1].Resultat = 50000;
        c.setup();
        const Plan plan = players::next_plan(0, prices);
        EXPECT_EQ(static_cast<int>(plan.act), static_cast<int>(c.act));
        if (c.amount >= 0) {
            EXPECT_EQ(plan.amount, c.amount);
        }
    }
}

TEST_F(Strategy, SharesFollowTheWalkSeen) {
    players::PriceWatch prices;
    // Stock 4 climbs 10 a throw; stock 2 falls 5 a throw.
    std::array<float, 10> now{};
    for (int step = 1; step <= 2; ++step) {
        now.fill(100.0f);
        now[4] = 100.0f + 10.0f * step;
        now[2] = 100.0f - 5.0f * step;
        EXPECT_TRUE(prices.look(now));
    }
    EXPECT_FALSE(prices.look(now)); // no throw in between: nothing moved
    for (int t = 0; t < 10; ++t)
        Aksjer[t].KPris = now[t];
    stand(0, 1);
    Spillere[0].Aksjer[2] = 100;
    Aksjer[2].Volum = 900;
    Plan plan = players::next_plan(0, prices);
    EXPECT_EQ(static_cast<int>(plan.act), static_cast<int>(Act::sell_shares));
    EXPECT_EQ(plan.type, 2);
    EXPECT_EQ(plan.count, 100);

    Spillere[0].Aksjer[2] = 0;
    Aksjer[2].Volum = 1000;
    plan = players::next_plan(0, prices);
    EXPECT_EQ(static_cast<int>(plan.act), static_cast<int>(Act::buy_shares));
    EXPECT_EQ(plan.type, 4);
    // Spare cash only (it is not behind): 50000 less its reserve, at 120 a share.
    const int32_t spare = 50000 - players::reserve(0);
    EXPECT_EQ(plan.count, spare / 120);
}

TEST_F(Strategy, AComputerInTheExchangeFormLeavesItByADealOfNothing) {
    // It never asks for the form; should it ever stand in it, it gets out by itself.
    players::Computers cpu;
    players::PacedSource keys(cpu);
    m.set_key_source(&keys);
    SpillerSlag[0] = Spillerslag::maskin;
    SpillerNr = 0;
    Spillere[0].Cash = 1234;
    marked(0);
    m.set_key_source(nullptr);
    SpillerSlag[0] = Spillerslag::person;
    EXPECT_EQ(Spillere[0].Cash, 1234);
    EXPECT_EQ(Forslag.Spiller1, 0);
    EXPECT_EQ(Forslag.Spiller2, 1);
}

TEST(PriceWatch, WalksAndWhatIsLeftOfThem) {
    players::PriceWatch w;
    std::array<float, 10> p{};
    p.fill(100.0f);
    p[0] = 190.0f; // 90 up in one step: the range ends at 200.9, so little is left
    p[1] = 99.0f;
    ASSERT_TRUE(w.look(p));
    EXPECT_DOUBLE_EQ(w.slope(1), -1.0);
    EXPECT_EQ(w.walk_steps(1), 1);
    EXPECT_NEAR(w.steps_left(0), 10.9 / 90.0, 1e-6);
    EXPECT_LE(w.expected_price(0, 50), 200.9);
    // Ten steps of the same slope, then another: a new walk.
    for (int i = 0; i < 9; ++i) {
        p[1] -= 1.0f;
        ASSERT_TRUE(w.look(p));
    }
    EXPECT_EQ(w.walk_steps(1), 10);
    EXPECT_NEAR(w.steps_left(1), 9.5, 1e-9); // length even over 10..29, at least 10 seen
    p[1] += 2.0f;
    ASSERT_TRUE(w.look(p));
    EXPECT_EQ(w.walk_steps(1), 1);
    EXPECT_NEAR(w.slope(1), 2.0, 1e-4);
}

TEST_F(Strategy, ExchangeAnswers) {
    // The computer, player 0, holds a blue street (2) and a brown one (40); the other holds
    // the second blue (4), the second brown (38) and a green one (12).
    own(0, {2, 40});
    own(1, {4, 38, 12});
    struct Case {
        const char* name;
        Avtale deal; // Spiller1, GateNr1, Cash1, Spiller2, GateNr2, Cash2
        int32_t cash;
        bool yes;
    };
    const Case cases[] = {
        {"a deal of nothing", {1, 0, 0, 0, 0, 0}, 50000, true},
        {"money given to it", {1, 0, 5000, 0, 0, 0}, 50000, true},
        {"money asked of it for nothing", {0, 0, 5000, 1, 0, 0}, 50000, false},
        {"a green street bought below its price", {0, 0, 13000, 1, 12, 0}, 50000, true},
        {"the same with too little cash: the loan's fee", {0, 0, 13000, 1, 12, 0}, 1000, false},
        {"a green street bought at its price", {1, 12, 0, 0, 0, 14000}, 50000, false},
        {"its brown street, which makes the other's group whole, above its price",
         {1, 0, 45000, 0, 40, 0}, 50000, false},
        {"the blue street that makes its own group whole, above its price",
         {1, 4, 0, 0, 0, 8000}, 50000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spillere[0].Cash = c.cash;
        EXPECT_EQ(players::accepts(c.deal, 0), c.yes);
    }
}

TEST_F(Strategy, ProposalsRiseAfterEachRefusalAndStop) {
    // The computer, player 0, holds a blue street (2) and a brown one (40); the other holds
    // the second of each (4, 38). Every offer is refused: each street's price rises by a
    // quarter, offers for the two streets taken in turn do not start each other's again,
    // no refused deal comes back, and the offers end.
    own(0, {2, 40});
    own(1, {4, 38});
    Spillere[0].Cash = 500000;
    players::Refusals refused;
    std::vector<Avtale> offers;
    for (int throw_nr = 0; throw_nr < 100; ++throw_nr) {
        const std::optional<Avtale> d = players::proposal(0, refused);
        if (!d) break;
        ASSERT_EQ(d->Spiller1, 0);
        ASSERT_EQ(d->Spiller2, 1);
        ASSERT_TRUE(d->GateNr2 == 4 || d->GateNr2 == 38) << d->GateNr2;
        for (const Avtale& o : offers)
            ASSERT_FALSE(o.GateNr2 == d->GateNr2 && o.Cash1 >= d->Cash1)
                << "street " << d->GateNr2 << " offered again at " << d->Cash1;
        offers.push_back(*d);
        refused.remember(d->Spiller2, d->GateNr2, d->Cash1);
    }
    ASSERT_LT(offers.size(), 100u) << "the offers never end";
    std::set<int> streets;
    for (const Avtale& o : offers)
        streets.insert(o.GateNr2);
    EXPECT_EQ(streets, (std::set<int>{4, 38}));

    // The memory goes with the kept game: written and read back, it is the same and offers
    // nothing more; bytes no offer could have made are forgotten.
    std::array<uint8_t, players::Refusals::bytes> bytes{};
    refused.write(bytes.data());
    players::Refusals back;
    back.read(bytes.data(), 0);
    EXPECT_EQ(back, refused);
    EXPECT_FALSE(players::proposal(0, back).has_value());
    back.read(bytes.data(), 1); // as player 1's memory: deals with himself
    EXPECT_EQ(back, players::Refusals{});
    bytes.fill(0xFF);
    back.read(bytes.data(), 0);
    EXPECT_EQ(back, players::Refusals{});

    // A new owner of a street has refused nothing yet.
    own(2, {38});
    AntSpillere = 3;
    Konk[2] = 0;
    Spillere[2].Cash = 50000;
    const std::optional<Avtale> again = players::proposal(0, refused);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->Spiller2, 2);
    EXPECT_EQ(again->GateNr2, 38);
}

} // namespace
