// The unfinished game's file: a round trip through the game state and the machine, every
// kind of bad file refused with its reason, values no game reaches refused.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "keep/continue_file.h"
#include "players/price_watch.h"
#include "players/strategy.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr std::size_t port_at = saved_game_size;

class ContinueFileTest : public BoardTest {
  protected:
    ContinueFileTest() : keep_(saved_game_bytes(12)) {
        // Three players, the second at his menu on square 17 after throwing 3 and 4.
        AntSpillere = 3;
        for (int p = 0; p < 3; ++p)
            std::snprintf(Spillere[p].Navn, sizeof Spillere[p].Navn, "P%d", p);
        OGrense = 1000000;
        NGrense = -500000;
        SpillerNr = 1;
        NySpiller = 1;
        std::memset(Konk, 0, sizeof Konk);
        Spillere[1].NPos = Spillere[1].GPos = 17;
        SpillereMed = 3;
        StartSpiller = 2;
        T1 = 3;
        T2 = 4;
        GateNr = 17;
        Allerede = 1;
        Valg = 8;
        UnderValg = 3;
        RundeNr = 12;
        m.rng.seed(123456789);
        m.set_keys_read(77);
    }
    ~ContinueFileTest() override { load_saved_game(keep_); }

    Bytes good(keep::Resume where = keep::Resume::menu) {
        keep::PortBlock b = keep::port_block_now(m, where, 1700000000);
        b.throws = 41;
        return keep::continue_file_bytes(b);
    }

    static void fix_crc(Bytes& f) {
        const uint32_t c =
            static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), f.data(), keep::continue_file_size - 4));
        for (int i = 0; i < 4; ++i)
            f[keep::continue_file_size - 4 + i] = static_cast<uint8_t>(c >> (8 * i));
    }

    Bytes keep_;
};

TEST_F(ContinueFileTest, GoesOnWithEverythingItKept) {
    SpillerSlag[2] = Spillerslag::maskin;
    const Bytes file = good();
    ASSERT_EQ(file.size(), 10843u + 63u + players::Computers::notes_size +
                               players::Computers::deal_notes_size); // no history
    const Bytes blocks = saved_game_bytes(12);
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), file.begin()));
    EXPECT_EQ(std::string(file.begin() + port_at, file.begin() + port_at + 8), "BRAKVIKP");

    keep::ContinueFile f;
    ASSERT_EQ(keep::read_continue_file(file, true, f), "");
    EXPECT_STREQ(f.summary.names[2], "P2");
    EXPECT_EQ(f.port->throws, 41u);
    EXPECT_EQ(f.port->saved_at, 1700000000);

    // Another game meanwhile; then the kept one comes back whole.
    AntSpillere = 2;
    SpillerNr = 0;
    Spillere[1].Cash = 5;
    T1 = T2 = GateNr = Allerede = Valg = UnderValg = StartSpiller = SpillereMed = 0;
    m.rng.seed(1);
    m.set_keys_read(0);
    SpillerSlag[2] = Spillerslag::person;
    EXPECT_EQ(keep::apply_continue_file(f, m), Start::meny);
    EXPECT_EQ(SpillerSlag[2], Spillerslag::maskin) << "the computer stays a computer";
    EXPECT_EQ(SpillerSlag[1], Spillerslag::person);
    SpillerSlag[2] = Spillerslag::person;
    EXPECT_EQ(saved_game_bytes(12), blocks);
    EXPECT_EQ(m.rng.state(), 123456789u);
    EXPECT_EQ(m.keys_read(), 77u);
    EXPECT_EQ((std::vector<int>{SpillereMed, StartSpiller, T1, T2, GateNr, Allerede, Valg,
                                UnderValg}),
              (std::vector<int>{3, 2, 3, 4, 17, 1, 8, 3}));
}

TEST_F(ContinueFileTest, TheTwelveBlocksAloneGoOnAtTheTopOfAPass) {
    const Bytes file = good();
    const Bytes blocks(file.begin(), file.begin() + saved_game_size);
    keep::ContinueFile f;
    EXPECT_EQ(keep::read_continue_file(blocks, true, f), "too short");
    ASSERT_EQ(keep::read_continue_file(blocks, false, f), "");
    EXPECT_FALSE(f.port);
    SpillereMed = 0;
    m.rng.seed(5);
    EXPECT_EQ(keep::apply_continue_file(f, m), Start::runde);
    EXPECT_EQ(SpillereMed, 3);
    EXPECT_EQ(m.rng.state(), 5u); // as seeded at start
    EXPECT_EQ(keep::read_continue_file(saved_game_bytes(3), false, f), "too short"); // lagrespill's
}

TEST_F(ContinueFileTest, BadFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        bool crc_fixed; // the spoiled file gets a right checksum again
        const char* why;
    } cases[] = {
        {"cut short", [](Bytes& f) { f.resize(10000); }, false, "too short"},
        {"empty", [](Bytes& f) { f.clear(); }, false, "too short"},
        {"a byte too many", [](Bytes& f) { f.push_back(0); }, false, "too long"},
        {"another signature", [](Bytes& f) { f[port_at] = 'X'; }, false, "not a kept game"},
        {"a flipped bit", [](Bytes& f) { f[600] ^= 4; }, false, "wrong checksum"},
        {"a flipped checksum", [](Bytes& f) { f.back() ^= 1; }, false, "wrong checksum"},
        {"a newer version", [](Bytes& f) { f[port_at + 8] = 4; }, true, "version 4"},
        {"seven players", [](Bytes& f) { f[0] = 7; }, true, "values out of range"},
        {"one player", [](Bytes& f) { f[0] = 1; }, true, "values out of range"},
        {"the turn beyond the players", [](Bytes& f) { f[3145] = 3; }, true,
         "values out of range"},
        {"the player whose turn it is thrown out", [](Bytes& f) { f[3149 + 2] = 1; }, true,
         "values out of range"},
        {"a thrown-out flag of 2", [](Bytes& f) { f[3149] = 2; }, true, "values out of range"},
        {"a history slot beyond 159", [](Bytes& f) { f[10841] = 160; }, true,
         "values out of range"},
        {"nowhere in the throw", [](Bytes& f) { f[port_at + 10] = 2; }, true,
         "values out of range"},
        {"a player of an unknown kind", [](Bytes& f) { f[port_at + 12] = 5; }, true,
         "values out of range"},
        {"a die of 7", [](Bytes& f) { f[port_at + 25] = 7; }, true, "values out of range"},
        {"players still in miscounted", [](Bytes& f) { f[port_at + 21] = 2; }, true,
         "values out of range"},
        {"the menu on another square", [](Bytes& f) { f[port_at + 29] = 18; }, true,
         "values out of range"},
    };
    const Bytes before = saved_game_bytes(12);
    for (const Case& c : cases) {
        Bytes f = good();
        c.spoil(f);
        if (c.crc_fixed) fix_crc(f);
        keep::ContinueFile out;
        EXPECT_EQ(keep::read_continue_file(f, true, out), c.why) << c.what;
    }
    EXPECT_EQ(saved_game_bytes(12), before); // checking never touches the game
}

// Where fields lie in the twelve blocks, and writing them as the file holds them.
constexpr std::size_t player(int p) {
    return 2 + 84 * static_cast<std::size_t>(p);
}
constexpr std::size_t square(int g) {
    return 506 + 51 * static_cast<std::size_t>(g);
}
constexpr std::size_t stock(int t) {
    return 2637 + 50 * static_cast<std::size_t>(t);
}
constexpr std::size_t upper_limit = 3137, lower_limit = 3141, thrown_out = 3149, history = 3161;

template <typename T> void set(Bytes& f, std::size_t at, T v) {
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v); // the test machines are little-endian, as the file is
    std::copy(std::begin(b), std::end(b), f.begin() + static_cast<std::ptrdiff_t>(at));
}

// A file whose checksum is right holds values no game reaches: refused, and the caller moves
// it aside. The same values just inside what a game reaches still load.
TEST_F(ContinueFileTest, ValuesNoGameReachesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        bool loads;
    } cases[] = {
        // The limits: what the entry screen takes, so the upper one is above the lower one.
        {"an upper limit below a million", [](Bytes& f) { set(f, upper_limit, 999999); }, false},
        {"a lower limit above -500,000", [](Bytes& f) { set(f, lower_limit, -499999); }, false},
        {"both limits 0",
         [](Bytes& f) {
             set(f, upper_limit, 0);
             set(f, lower_limit, 0);
         },
         false},
        {"the upper limit below the lower one", [](Bytes& f) { set(f, lower_limit, 2000000); },
         false},
        {"the widest limits the entry takes",
         [](Bytes& f) {
             set(f, upper_limit, INT32_MAX);
             set(f, lower_limit, INT32_MIN);
         },
         true},
        // The board's amounts never change in play; the dearest rent is 200,000.
        {"a rent near the 32-bit limit", [](Bytes& f) { set(f, square(40) + 20, INT32_MAX); },
         false},
        {"a rent past the bound", [](Bytes& f) { set(f, square(40) + 20, 1000001); }, false},
        {"a rent at the bound", [](Bytes& f) { set(f, square(40) + 20, 1000000); }, true},
        {"a negative rent", [](Bytes& f) { set(f, square(2), -1); }, false},
        {"a pledge near the 32-bit limit", [](Bytes& f) { set(f, square(6) + 28, INT32_MAX); },
         false},
        {"a house price past the bound", [](Bytes& f) { set(f, square(2) + 24, 1000001); }, false},
        {"a square owned by a fourth player of three",
         [](Bytes& f) { set<int16_t>(f, square(2) + 35, 3); }, false},
        {"a square owned by the third", [](Bytes& f) { set<int16_t>(f, square(2) + 35, 2); }, true},
        {"a colour group of 11", [](Bytes& f) { set<int16_t>(f, square(2) + 37, 11); }, false},
        {"rents taken in below 0", [](Bytes& f) { set(f, square(2) + 43, -1); }, false},
        // Money: the game holds its sums at the 32-bit bounds, and a loan left to grow gets
        // there, so every 32-bit amount is one a game can hold.
        {"money at the 32-bit bounds",
         [](Bytes& f) {
             set(f, player(0) + 12, INT32_MIN); // Cash
             set(f, player(0) + 76, INT32_MAX); // Laan
             set(f, player(0) + 80, INT32_MIN); // Resultat
             set(f, player(2) + 12, INT32_MAX);
             set(f, player(2) + 76, INT32_MIN);
             set(f, square(2) + 43, INT32_MAX); // Inn
             set(f, square(2) + 47, INT32_MIN); // Ut
             set(f, history + 4 * 5, INT32_MIN);
         },
         true},
        // The players.
        {"a jail flag of 2", [](Bytes& f) { f[player(0) + 50] = 2; }, false},
        {"a refurnishing flag of 2", [](Bytes& f) { f[player(0) + 55] = 2; }, false},
        {"a last throw of 13", [](Bytes& f) { f[player(0) + 49] = 13; }, false},
        {"a player still in on no square", [](Bytes& f) { f[player(0) + 47] = 0; }, false},
        // Shares: the bank's and those of the players still in make 1000 of each type.
        {"a share the bank never gave out", [](Bytes& f) { set<int16_t>(f, player(0) + 62, 1); },
         false},
        {"shares bought from the bank",
         [](Bytes& f) {
             set<int16_t>(f, player(0) + 62, 10);
             set<int16_t>(f, stock(3) + 46, 990);
         },
         true},
        {"a thrown-out player, on no square, with the shares that went back to the bank",
         [](Bytes& f) {
             set<int16_t>(f, thrown_out + 2 * 2, 1);
             set<int16_t>(f, port_at + 21, 2); // players still in
             f[player(2) + 47] = f[player(2) + 48] = 0;
             set<int16_t>(f, player(2) + 56, 1000);
         },
         true},
        // The stocks: prices walk between 1.0 and 200.9.
        {"a walk with no steps left", [](Bytes& f) { set<int16_t>(f, stock(0) + 20, 0); }, false},
        {"a walk of 30 steps", [](Bytes& f) { set<int16_t>(f, stock(0) + 20, 30); }, false},
        {"a purchase price past the range", [](Bytes& f) { set(f, stock(1), 251.0f); }, false},
        {"a low price of 0", [](Bytes& f) { set(f, stock(1) + 16, 0.0f); }, false},
        {"a walk ending past the range",
         [](Bytes& f) {
             set(f, stock(2), 100.0f);
             set<int16_t>(f, stock(2) + 20, 29);
             set(f, stock(2) + 22, 5.25f);
         },
         false},
        {"a walk ending in the range",
         [](Bytes& f) {
             set(f, stock(2), 100.0f);
             set<int16_t>(f, stock(2) + 20, 29);
             set(f, stock(2) + 22, 5.0f);
         },
         true},
        {"a walk ending below the range",
         [](Bytes& f) {
             set(f, stock(2), 2.0f);
             set<int16_t>(f, stock(2) + 20, 10);
             set(f, stock(2) + 22, -0.2f);
         },
         false},
        {"a stock on another row of the price list",
         [](Bytes& f) { set<int16_t>(f, stock(0) + 48, 1); }, false},
    };
    for (const Case& c : cases) {
        for (const bool with_port : {true, false}) {
            Bytes f = good();
            c.change(f);
            fix_crc(f);
            if (!with_port) f.resize(saved_game_size); // as --load takes it
            keep::ContinueFile out;
            EXPECT_EQ(keep::read_continue_file(f, with_port, out),
                      c.loads ? "" : "values out of range")
                << c.what << (with_port ? "" : ", the twelve blocks alone");
        }
    }
}

// The computer players reckon with money at the 32-bit bounds that a file may hold, without
// a sum wrapping round (the sanitizer build stops at one): a player deep in debt, standing
// on a street for sale, does not buy it; one with all the cash there is buys every share
// the bank holds of a stock seen climbing.
TEST_F(ContinueFileTest, ComputersReckonWithMoneyAtTheBounds) {
    Spillere[1].Cash = INT32_MIN;
    Spillere[1].Laan = INT32_MAX;
    Spillere[1].Resultat = INT32_MIN;
    Spillere[0].Cash = INT32_MAX;
    Spillere[0].Laan = INT32_MIN;
    Spillere[2].Resultat = INT32_MAX;
    OGrense = INT32_MAX;
    NGrense = INT32_MIN;
    for (int g : {17, 19, 20}) // a built-up group at the dearest rents a file may hold
        eie(g, 2, 4);
    for (int g : {17, 19, 20})
        GateInfo[g].Leie4 = 1000000;
    Spillere[2].EL = 1;
    keep::ContinueFile f;
    ASSERT_EQ(keep::read_continue_file(good(), true, f), "");
    keep::apply_continue_file(f, m);

    Spillere[1].NPos = 2; // Parkveien, for sale
    players::PriceWatch prices;
    std::array<float, 10> now{};
    for (float step : {1.0f, 2.0f, 3.0f}) { // every stock seen climbing
        now.fill(100.0f + 10 * step);
        prices.look(now);
    }
    EXPECT_EQ(static_cast<int>(players::next_plan(1, prices).act),
              static_cast<int>(players::Plan::Act::end_throw));
    const players::Plan rich = players::next_plan(0, prices);
    EXPECT_EQ(static_cast<int>(rich.act), static_cast<int>(players::Plan::Act::buy_shares));
    EXPECT_EQ(rich.count, 1000);
    for (int p = 0; p < 3; ++p) {
        players::next_plan(p, prices);
        EXPECT_EQ(players::reserve(p), 40000) << p;
    }
    const Avtale deals[] = {{0, 0, INT32_MIN, 1, 0, INT32_MAX},
                            {0, 0, INT32_MAX, 1, 0, INT32_MIN},
                            {1, 0, INT32_MAX, 2, 17, INT32_MIN}};
    for (const Avtale& d : deals) {
        players::accepts(d, d.Spiller1);
        players::accepts(d, d.Spiller2);
    }
}

} // namespace
