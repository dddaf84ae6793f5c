// Dice and the token's walk, frame by frame: a front end that films every presented frame
// (the clock, the square numbers' colours, the dice) shows what a player sees.
#include <array>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "brakvik.h"
#include "funks3_brett.h"
#include "funks4.h"
#include "machine_fixture.h"
#include "modex.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

using Rgb = std::array<uint8_t, 3>;
using Pip = std::pair<int, int>;

// The dice area of the board picture.
constexpr int DiceLeft = 105, DiceTop = 50, DiceRight = 140, DiceBottom = 70;
// The fixture fills the dice area with this colour, so ink of colour 0 there comes from the dice
// alone. Drawing the same faces again in this colour wipes them.
constexpr uint8_t Face = 195;

struct Frame {
    uint64_t t_ms;
    std::array<Rgb, 41> squares; // DAC 95 + n for n = 0..40
    std::set<Pip> ink;           // pixels of colour 0 in the dice area
};

// The clock moves only in wait, by exactly the timeout asked for. Frame times can therefore be
// compared for equality, and a throw's 400 ms take no real time.
class Film : public pc::Frontend {
  public:
    void present(pc::Machine& m) override {
        Frame f{now_, {}, {}};
        for (int n = 0; n <= 40; ++n)
            for (int c = 0; c < 3; ++c)
                f.squares[static_cast<size_t>(n)][static_cast<size_t>(c)] = m.vga.dac(95 + n, c);
        for (int y = DiceTop; y <= DiceBottom; ++y)
            for (int x = DiceLeft; x <= DiceRight; ++x)
                if (m.vga.shown_pixel(x, y) == 0) f.ink.insert({x, y});
        frames.push_back(f);
    }
    void wait(pc::Machine&, int timeout_ms) override {
        // A negative timeout gives no time to add, and cast to unsigned it would turn the clock
        // back. No key comes from this front end, so the wait ends with an exception instead.
        if (timeout_ms < 0) throw pc::ProgramExit{3};
        now_ += static_cast<uint64_t>(timeout_ms);
    }
    uint64_t now_ms() override { return now_; }
    void stdout_text(const char*, std::size_t) override {}

    std::vector<Frame> frames;

  private:
    uint64_t now_ = 0;
};

// The pips of die 1, top-left pixels by face; die 2 is the same 15 right and 5 down.
const std::vector<Pip> die1[7] = {
    {},
    {{113, 56}},
    {{110, 55}, {116, 57}},
    {{110, 54}, {113, 56}, {116, 58}},
    {{110, 54}, {110, 58}, {116, 54}, {116, 58}},
    {{110, 54}, {110, 58}, {116, 54}, {116, 58}, {113, 56}},
    {{110, 54}, {113, 54}, {116, 54}, {110, 58}, {113, 58}, {116, 58}},
};

// Every pixel the faces T1 and T2 cover, each pip 2x2.
std::set<Pip> pips(int t1, int t2) {
    std::set<Pip> s;
    auto add = [&](int face, int dx, int dy) {
        // A face outside 1..6 adds no pips, and the check also keeps the index inside the seven
        // entries of die1.
        if (face < 1 || face > 6) return;
        for (auto [x, y] : die1[face])
            for (auto [px, py] : {Pip{0, 0}, Pip{1, 0}, Pip{0, 1}, Pip{1, 1}})
                s.insert({x + dx + px, y + dy + py});
    };
    add(t1, 0, 0);
    // Face 1 has its pip at 113,56 on die 1, so on die 2 it starts at 128,61 and covers 128..129
    // by 61..62.
    add(t2, 15, 5);
    return s;
}

class Dice : public testing::Test {
  protected:
    Dice() {
        // The drawing calls take no machine argument, so the machine has to be bound before any of
        // them runs.
        dos::bind(&m);
        set_up_game_records();
        vgamode();
        for (int y = DiceTop; y <= DiceBottom; ++y)
            for (int x = DiceLeft; x <= DiceRight; ++x)
                putpixel(static_cast<unsigned>(x), static_cast<unsigned>(y), Face);
    }
    // The body runs before the members are destroyed, so the binding is gone before m is.
    ~Dice() override {
        release_game_records();
        dos::bind(nullptr);
    }

    // Reads the screen as it stands, not a filmed frame: the last draw of a throw comes after the
    // last frame shown and is in no Frame.
    std::set<Pip> ink_now() const {
        std::set<Pip> s;
        for (int y = DiceTop; y <= DiceBottom; ++y)
            for (int x = DiceLeft; x <= DiceRight; ++x)
                if (m.vga.shown_pixel(x, y) == 0) s.insert({x, y});
        return s;
    }

    Rgb square(int n) const {
        return {m.vga.dac(95 + n, 0), m.vga.dac(95 + n, 1), m.vga.dac(95 + n, 2)};
    }
    static Rgb colour(int p) { return {Spillere[p].R, Spillere[p].G, Spillere[p].B}; }
    // A colour no player has, so that untouched squares can be told apart.
    static constexpr Rgb untouched = {1, 2, 3};
    void mark_all_squares() {
        // The DAC moves on to the next entry after each third byte, so one index write serves all
        // 41 entries, 95 to 135.
        dos::outp(0x3C8, 95);
        for (int n = 0; n <= 40; ++n)
            for (uint8_t v : untouched)
                dos::outp(0x3C9, v);
    }

    Film film;
    // m is built with a reference to film, so film has to be declared first; it then also outlives
    // m.
    pc::Machine m{film};
};

TEST_F(Dice, FacesArePipsOfTwoByTwo) {
    for (int t1 = 0; t1 <= 7; ++t1) {
        const int t2 = 7 - t1; // every face on both dice, and a value outside 1..6 on each
        SCOPED_TRACE(testing::Message() << t1 << "," << t2);
        tegnterning(t1, t2, 0);
        EXPECT_EQ(ink_now(), pips(t1, t2));
        tegnterning(t1, t2, Face);
        EXPECT_TRUE(ink_now().empty());
    }
}

TEST_F(Dice, TwentyFramesTwentyMillisecondsApartEndOnTheThrow) {
    int16_t t1 = 0, t2 = 0; // no previous throw
    std::set<int> seen1, seen2;
    for (int throw_no = 0; throw_no < 60; ++throw_no) {
        SCOPED_TRACE(throw_no);
        // terning overwrites t1 and t2 with the new throw, so the old pips are worked out before
        // the call. In the first round both are 0 and the set is empty.
        const std::set<Pip> before = pips(t1, t2);
        film.frames.clear();
        const uint64_t start = m.millis();
        terning(0, t1, t2);
        ASSERT_GE(t1, 1);
        ASSERT_LE(t1, 6);
        ASSERT_GE(t2, 1);
        ASSERT_LE(t2, 6);
        seen1.insert(t1);
        seen2.insert(t2);
        EXPECT_EQ(ink_now(), pips(t1, t2)); // the last draw is the throw, the old pips wiped
        ASSERT_EQ(film.frames.size(), 20u);
        // Frames come at 0, 20, up to 380 ms, and the wait after the last one brings the clock to
        // 400.
        EXPECT_EQ(m.millis() - start, 400u);
        EXPECT_EQ(film.frames[0].ink, before);
        for (size_t i = 0; i < film.frames.size(); ++i) {
            EXPECT_EQ(film.frames[i].t_ms, start + 20 * i);
            if (i == 0) continue;
            // A frame has to equal one of the 36 possible pictures pixel for pixel. Pips of 1 and
            // 2 left on top of each other, for example, match none.
            bool a_throw = false;
            for (int a = 1; a <= 6; ++a)
                for (int b = 1; b <= 6; ++b)
                    a_throw = a_throw || film.frames[i].ink == pips(a, b);
            EXPECT_TRUE(a_throw) << "frame " << i;
        }
    }
    // With equally likely faces, 60 throws miss a given one with a chance of (5/6)^60, about
    // 0.00002.
    EXPECT_EQ(seen1.size(), 6u);
    EXPECT_EQ(seen2.size(), 6u);
}

TEST_F(Dice, ThrowMovesTheSquareUnlessInJail) {
    struct Case {
        int gpos, f;
    };
    // From 1 no throw wraps, from 30 only 11 and 12 do, from 38 all but 2, and from 40 every
    // throw. The last case has F set and must stay put.
    const Case cases[] = {{1, 0}, {30, 0}, {38, 0}, {40, 0}, {11, 1}};
    for (const Case& c : cases) {
        for (int n = 0; n < 20; ++n) {
            SCOPED_TRACE(testing::Message() << "GPos " << c.gpos << " F " << c.f);
            spiller& s = Spillere[2];
            s.GPos = s.NPos = static_cast<uint8_t>(c.gpos);
            s.F = static_cast<uint8_t>(c.f);
            s.Cash = 1234;
            int16_t t1 = 0, t2 = 0;
            terning(2, t1, t2);
            const int sum = t1 + t2;
            // Squares run from 1 to 40 with no square 0: from 38 a sum of 2 stays at 40, and a sum
            // of 3 gives 41 and so square 1.
            const int moved = c.gpos + sum > 40 ? c.gpos + sum - 40 : c.gpos + sum;
            EXPECT_EQ(s.SistTerning, sum);
            EXPECT_EQ(s.NPos, c.f ? c.gpos : moved);
            EXPECT_EQ(s.GPos, c.gpos);
            EXPECT_EQ(s.F, c.f);
            // The throw itself pays nothing even when it wraps; the money for START comes with the
            // walk in flytt.
            EXPECT_EQ(s.Cash, 1234);
        }
    }
}

TEST_F(Dice, WalkLightsEachSquareForATenthOfASecondAndPaysForPassingStart) {
    struct Case {
        int gpos, npos, f;
        std::vector<int> steps;
        bool paid;
    };
    const Case cases[] = {
        {38, 1, 0, {38, 39, 40}, true}, // lands on START
        {38, 40, 0, {38, 39}, false},   // square 40 is no wrap
        {30, 1, 0, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}, true},
        {36, 4, 0, {36, 37, 38, 39, 40, 1, 2, 3}, true},  // passes START
        {36, 4, 1, {36, 37, 38, 39, 40, 1, 2, 3}, false}, // jail pays nothing
        {5, 9, 0, {5, 6, 7, 8}, false},
        {11, 11, 1, {}, false}, // in jail: no walk
        {11, 11, 0, {}, false}, // before the throw: only lit
    };
    // With one player no other colour can light a square, so each frame must show exactly one lit
    // square.
    AntSpillere = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gpos << " -> " << c.npos << " F " << c.f);
        spiller& s = Spillere[0];
        s.GPos = static_cast<uint8_t>(c.gpos);
        s.NPos = static_cast<uint8_t>(c.npos);
        s.F = static_cast<uint8_t>(c.f);
        s.Cash = 100;
        mark_all_squares();
        film.frames.clear();
        const uint64_t start = m.millis();

        flytt(0);

        // The squares are read back from the film in order. The target square is not among them:
        // it is lit after the last frame, so only the DAC shows it.
        std::vector<int> walked;
        for (size_t i = 0; i < film.frames.size(); ++i) {
            const Frame& f = film.frames[i];
            EXPECT_EQ(f.t_ms, start + 100 * i);
            std::vector<int> shown;
            for (int n = 1; n <= 40; ++n)
                if (f.squares[static_cast<size_t>(n)] == colour(0)) shown.push_back(n);
            ASSERT_EQ(shown.size(), 1u) << "frame " << i;
            walked.push_back(shown[0]);
        }
        EXPECT_EQ(walked, c.steps);
        // Passing or landing on START adds 20000 once, so 100 becomes 20100.
        EXPECT_EQ(s.Cash, c.paid ? 20100 : 100);
        // Starts at 0 to check that entry 95, which belongs to no square, is left alone as well.
        for (int n = 0; n <= 40; ++n) {
            const bool stepped = std::find(c.steps.begin(), c.steps.end(), n) != c.steps.end();
            const Rgb want = n == c.npos ? colour(0) : stepped ? Rgb{0, 0, 0} : untouched;
            EXPECT_EQ(square(n), want) << "square " << n;
        }
    }
}

TEST_F(Dice, OtherPlayersStayLitAndTheHigherNumberShowsOnASharedSquare) {
    AntSpillere = 3;
    Spillere[0].GPos = Spillere[0].NPos = 7;
    Spillere[1].GPos = 5;
    Spillere[1].NPos = 9;
    Spillere[2].GPos = Spillere[2].NPos = 9;
    mark_all_squares();
    film.frames.clear();
    flytt(1);

    // Passing player 0 on square 7: the mover shows while he is there, player 0 after.
    ASSERT_EQ(film.frames.size(), 4u);
    // The walk from 5 to 9 films squares 5, 6, 7 and 8, so frame 2 has the mover on 7 and frame 3
    // has him on 8.
    EXPECT_EQ(film.frames[2].squares[7], colour(1));
    EXPECT_EQ(film.frames[3].squares[7], colour(0));
    const Rgb black = {0, 0, 0};
    // Squares 5, 6 and 8 go dark behind the mover, 7 returns to player 0, and 9 shows player 2
    // although player 1 has just arrived there.
    const Rgb want[] = {untouched, untouched, untouched, untouched, untouched,
                        black,     black,     colour(0), black,     colour(2)};
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(square(n), want[n]) << "square " << n;

    // Players 0 and 2 on one square.
    Spillere[0].NPos = 20;
    Spillere[2].NPos = 20;
    // Only NPos was changed, so plottsp must take the squares from there. The records stay the
    // same between the two calls; the argument alone decides whether player 2's colour covers
    // player 0's.
    plottsp(6);
    EXPECT_EQ(square(20), colour(2));
    plottsp(2);
    EXPECT_EQ(square(20), colour(0));
    // A player who is out has square 0 and no colour: entry 95, no square's.
    Spillere[1].NPos = 0;
    Spillere[1].R = Spillere[1].G = Spillere[1].B = 0;
    plottsp(6);
    // The walk above left entry 95 untouched, so black here shows that plottsp did write the
    // colour of the player who is out.
    EXPECT_EQ(square(0), black);
}

} // namespace
