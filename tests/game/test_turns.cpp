// Whole throws of the turn cycle from a state built for them: owners, buildings and flags are
// set directly, the generator is seeded so that the throw shows the dice wanted (and a chance
// square draws the card wanted), keys are typed, and runde() plays the real turn cycle on a
// headless machine. The screen and state at the end are compared with
// tests/expected/turn-NAME.screen and .state.json; BRAKVIK_UPDATE_GOLDEN=1 rewrites them, a
// difference leaves turn-NAME-actual.* beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "brakvik.h"
#include "pc/random.h"
#include "squares_fixture.h"
#include "view/dumps.h"

namespace {

class TurnTest : public SquaresTest {
  protected:
    TurnTest() {
        Bilde1 = std::make_unique<uint8_t[]>(64000);
        Bilde2 = std::make_unique<uint8_t[]>(32000);
        Pal = std::make_unique<uint8_t[]>(768);
        Caps = std::make_unique<uint8_t[]>(1624);
        fresh_game();
    }
    ~TurnTest() override {
        dos::set_current_dir(".");
        Bilde1.reset();
        Bilde2.reset();
        Pal.reset();
        Caps.reset();
        reset_history();
        SpillereMed = 0;
        OGrense = NGrense = 0;
        reset_turn();
    }

    static void reset_history() {
        RundeNr = 0;
        std::memset(Resultater, 0, sizeof Resultater);
        std::fill(std::begin(Konk), std::end(Konk), int16_t{0});
    }

    // Two players, Ann and Bob, as the opening leaves them, with player 0 keeping the turn
    // for the first throw; the same every time, whatever was played before.
    void fresh_game() {
        GateInfo = std::make_unique<gate[]>(41);
        Spillere = std::make_unique<spiller[]>(6);
        LykkeKort = std::make_unique<kort[]>(50);
        for (auto& a : Aksjer)
            a = aksjer();
        m.rng.seed(1);
        fyropp();
        settype(NrType);
        const char* const spillere[2] = {"Ann", "Bob"};
        for (int p = 0; p < 2; ++p)
            std::strcpy(Spillere[p].Navn, spillere[p]);
        const char* const aksjenavn[10] = {"Blue",  "Pink",   "Green", "Grey",  "Red",
                                           "White", "Yellow", "Brown", "Ships", "Airline"};
        for (int t = 0; t < 10; ++t)
            Aksjer[t].settnavn(aksjenavn[t]);
        AntSpillere = SpillereMed = 2;
        OGrense = 1000000;
        NGrense = -500000;
        reset_history();
        reset_turn();
    }

    static void reset_turn() {
        SpillerNr = NySpiller = StartSpiller = 0;
        T1 = T2 = GateNr = Allerede = Valg = UnderValg = 0;
    }

    // Player `nr` stands on square `pos` and throws next.
    static void turn_of(int nr, int pos) {
        SpillerNr = static_cast<int16_t>(nr);
        Spillere[nr].GPos = Spillere[nr].NPos = static_cast<uint8_t>(pos);
    }

    // Seeds the generator so that the next throw shows t1 and t2 and, unless `card` is -1, a
    // chance square then draws that card. terning makes 40 draws of random(6), the last two
    // being the dice; the price step after it draws twice for every stock whose counter runs
    // out; the card is the next draw.
    void seed_throw(int t1, int t2, int card) {
        int walk = 0;
        for (const aksjer& a : Aksjer)
            if (a.Teller == 1) walk += 2;
        for (uint32_t s = 0;; ++s) {
            pc::Rng r;
            r.seed(s);
            for (int i = 0; i < 38; ++i)
                r.random(6);
            if (r.random(6) + 1 != t1) continue;
            if (r.random(6) + 1 != t2) continue;
            for (int i = 0; i < walk; ++i)
                r.rand15();
            if (card >= 0 && r.random(30) != card) continue;
            m.rng.seed(s);
            return;
        }
    }

    // A throw that the keys finish: the turn cycle must end it and use every key.
    void play(int t1, int t2, const std::string& keys, int card = -1) {
        seed_throw(t1, t2, card);
        type(keys);
        try {
            runde();
        } catch (const pc::ProgramExit& e) {
            FAIL() << "throw " << t1 << "+" << t2 << " stopped with status " << e.status;
        }
        EXPECT_EQ(T1 * 10 + T2, t1 * 10 + t2);
        EXPECT_FALSE(m.script_pending()) << "keys left after throw " << t1 << "+" << t2;
    }

    // Plays on until the game ends or waits with the keys used up; the status the program
    // would end with.
    int play_on(const std::string& keys) {
        type(keys);
        try {
            runde();
        } catch (const pc::ProgramExit& e) {
            return e.status;
        }
        ADD_FAILURE() << "the throw ended before the keys ran out";
        return -1;
    }

    // The last throw, with these dice (and card); the keys run out in it.
    int play_last(int t1, int t2, const std::string& keys, int card = -1) {
        seed_throw(t1, t2, card);
        const int status = play_on(keys);
        EXPECT_EQ(T1 * 10 + T2, t1 * 10 + t2);
        return status;
    }

    // Compares the screen and state dumps with tests/expected/turn-NAME.*.
    void expect_dumps(const std::string& name) const {
        const std::string base = std::string(BRAKVIK_SOURCE_DIR) + "/tests/expected/turn-" + name;
        expect_file(base, ".screen", view::screen_text(m));
        expect_file(base, ".state.json", view::state_json(m));
    }

    static void expect_file(const std::string& base, const std::string& ext,
                            const std::string& actual) {
        const std::string path = base + ext;
        const std::string actual_path = base + "-actual" + ext;
        const char* update = std::getenv("BRAKVIK_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            std::ofstream(path, std::ios::binary) << actual;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream expected;
        expected << in.rdbuf();
        if (in && expected.str() == actual) {
            std::filesystem::remove(actual_path);
            return;
        }
        std::ofstream(actual_path, std::ios::binary) << actual;
        ADD_FAILURE() << path
                      << " differs (or is missing): " << first_difference(expected.str(), actual)
                      << "; see " << actual_path << ", or set BRAKVIK_UPDATE_GOLDEN=1 to accept it";
    }

    static std::string first_difference(const std::string& a, const std::string& b) {
        std::istringstream sa(a), sb(b);
        std::string la, lb;
        for (int n = 1;; ++n) {
            const bool ha = static_cast<bool>(std::getline(sa, la));
            const bool hb = static_cast<bool>(std::getline(sb, lb));
            if (!ha && !hb) return "same lines";
            if (!ha) la = "(end)";
            if (!hb) lb = "(end)";
            if (!ha || !hb || la != lb)
                return "line " + std::to_string(n) + " expected [" + la + "] got [" + lb + "]";
        }
    }
};

// Ann buys Kirkeveien, whose group partner already carries a hotel, builds four houses and a
// hotel on it, and a further F3 finds it filled up; Bob then lands there and pays the hotel
// rent, with $100 more when Ann has refurnished.
TEST_F(TurnTest, StreetBoughtBuiltToAHotelAndPaidFor) {
    for (const int el : {0, 1}) {
        SCOPED_TRACE(el);
        fresh_game();
        eie(2, 0, 0, 1);
        Spillere[0].EL = static_cast<uint8_t>(el);
        turn_of(0, 1);
        play(1, 2, "<F2> <F3><F3><F3><F3> <F3> <F3> <F1>");
        EXPECT_EQ(text_at(2, 27, 25), "This street is filled up.");
        EXPECT_EQ(GateInfo[4].Spiller, 0);
        EXPECT_EQ(GateInfo[4].Hus, 0);
        EXPECT_EQ(GateInfo[4].Hotell, 1);
        const int32_t bob_cash = Spillere[1].Cash;
        EXPECT_EQ(play_last(2, 1, ""), 3);
        const int32_t rent = GateInfo[4].Leie5 + 100 * el;
        EXPECT_EQ(Spillere[1].Cash, bob_cash - rent);
        EXPECT_EQ(GateInfo[4].Inn, rent);
        expect_dumps(el ? "hotel-rent-el" : "hotel-rent");
    }
}

// Bob lands on a ferry line or an airline that Ann owns alone or with others of its group.
TEST_F(TurnTest, FerryAndAirlineFaresWithOneAndSeveralOwned) {
    struct Case {
        const char* name;
        int from, t1, t2, square;
        std::vector<int> owned;
        int32_t fare;
    };
    const Case cases[] = {
        {"ferry-one", 1, 2, 3, 6, {6}, 2500},
        {"ferry-three", 1, 2, 3, 6, {6, 16, 36}, 10000},
        {"airline-one", 5, 3, 5, 13, {13}, 400 * 8},
        {"airline-two", 5, 3, 5, 13, {13, 29}, 1000 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_game();
        for (const int g : c.owned)
            eie(g, 0);
        turn_of(1, c.from);
        EXPECT_EQ(play_last(c.t1, c.t2, ""), 3);
        EXPECT_EQ(Spillere[1].NPos, c.square);
        EXPECT_EQ(Spillere[1].Cash, 50000 - c.fare);
        EXPECT_EQ(Spillere[0].Cash, 50000 + c.fare);
        expect_dumps(c.name);
    }
}

// Square 31 puts Ann in jail; F4 buys her out at once and she stays on square 11.
TEST_F(TurnTest, JailBySquare31AndOutByF4) {
    turn_of(0, 25);
    EXPECT_EQ(play_last(2, 4, "<F4>"), 3);
    EXPECT_EQ(Spillere[0].F, 0);
    EXPECT_EQ(Spillere[0].NPos, 11);
    EXPECT_EQ(Spillere[0].Cash, 40000);
    expect_dumps("jail-square-f4");
}

// A chance card jails Ann; her next throw stays in jail unless it is a double, which frees her
// on square 11, and her extra throw (without interest) moves her on.
TEST_F(TurnTest, JailByCardAndOutByADouble) {
    turn_of(0, 5);
    play(1, 2, "<Space> <F1>", 17);
    EXPECT_EQ(Spillere[0].F, 1);
    EXPECT_EQ(Spillere[0].NPos, 11);
    play(2, 3, "<F1>"); // Bob
    play(1, 3, "<F1>"); // no double: Ann stays in jail
    EXPECT_EQ(Spillere[0].F, 1);
    EXPECT_EQ(Spillere[0].NPos, 11);
    play(4, 1, "<F1>"); // Bob
    play(3, 3, "<F1>");
    EXPECT_EQ(Spillere[0].F, 0);
    EXPECT_EQ(Spillere[0].NPos, 11);
    const int32_t loan = Spillere[0].Laan;
    EXPECT_EQ(play_last(2, 3, ""), 3);
    EXPECT_EQ(SpillerNr, 0);
    EXPECT_EQ(Spillere[0].NPos, 16);
    EXPECT_EQ(Spillere[0].Laan, loan);
    expect_dumps("jail-card-double");
}

// With jail immunity square 31 shows the second box after a key and Ann stays there, free.
TEST_F(TurnTest, ImmunityOnSquare31) {
    turn_of(0, 25);
    Spillere[0].FI = 1;
    EXPECT_EQ(play_last(2, 4, "<Space>"), 3);
    EXPECT_EQ(Spillere[0].F, 0);
    EXPECT_EQ(Spillere[0].NPos, 31);
    expect_dumps("immunity-square");
}

// Ann throws 1 + 2 from the tax square to the chance square 8 and draws each kind of card.
// With no keys the dumps show the card box at its key wait, the effect already made; a key
// goes on to what the turn cycle does next.
TEST_F(TurnTest, ChanceCardOfEachKind) {
    struct Case {
        const char* name;
        int card;
        std::function<void()> setup;
        std::string keys;
        int npos;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"chance-money", 7, nothing, "", 8},
        // The payment is above her cash: the panel turns it into a loan with the fee.
        {"chance-payment", 13, [] { Spillere[0].Cash = 4000; }, "<Space>", 8},
        // Bob owns the street the card moves her to: she pays no rent on this throw.
        {"chance-move", 3, [] { eie(12, 1); }, "<Space>", 12},
        {"chance-start", 8, nothing, "", 1},
        // The jail square follows, with F4 on the menu.
        {"chance-jail", 17, nothing, "<Space>", 11},
        // The immunity lines come after a first key.
        {"chance-jail-immune", 17, [] { Spillere[0].FI = 1; }, "<Space>", 8},
        {"chance-immunity", 27, nothing, "", 8},
        {"chance-refurnish", 18, [] { eie(2, 0, 2); }, "", 8},
        // Only her own buildings burn.
        {"chance-fire", 16,
         [] {
             eie(2, 0, 0, 1);
             eie(4, 0, 4);
             eie(7, 1, 3);
         },
         "", 8},
        {"chance-stocks", 26,
         [] {
             Spillere[0].Aksjer[0] = 100;
             Spillere[0].Aksjer[8] = 50;
             Aksjer[0].volumendr(-100);
             Aksjer[8].volumendr(-50);
         },
         "", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_game();
        c.setup();
        turn_of(0, 5);
        EXPECT_EQ(play_last(1, 2, c.keys, c.card), 3);
        EXPECT_EQ(Spillere[0].NPos, c.npos);
        expect_dumps(c.name);
    }
}

// Ann ends a throw above the upper limit: the winner's screen, the graph, and the orderly end.
TEST_F(TurnTest, UpperLimitWinsAndTheGameEnds) {
    dos::set_current_dir(BRAKVIK_BUILD_DIR); // the graph reads its background picture
    Spillere[0].Cash = 1100000;
    turn_of(0, 1);
    play(1, 2, "<F1>");
    EXPECT_GT(Spillere[0].Resultat, OGrense);
    EXPECT_EQ(play_on("<Space> <Space>"), 0);
    expect_dumps("winner");
}

} // namespace
