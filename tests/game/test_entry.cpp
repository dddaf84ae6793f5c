// Player entry: the limit fields and their refusals, and the names read from the keyboard.
#include <cstdint>
#include <string>
#include <vector>

#include "bank_fixture.h"
#include "innspillere.h"

class EntryTest : public GameTest {
  protected:
    EntryTest() {
        dos::textmode(3);
        dos::textattr(0x2E);
        dos::clrscr();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int p = 0; p < AntSpillere; ++p)
            out.emplace_back(Spillere[p].Navn);
        return out;
    }
};

TEST_F(EntryTest, ScreenAndFields) {
    type("1000000<Enter>-500000<Enter>Ann<Enter><Enter>");
    innspillere();
    EXPECT_EQ(text_at(2, 2, 10), "Brakvika  ");
    EXPECT_EQ(text_at(2, 3, 20), "by Halvard 5kjelbre ");
    EXPECT_EQ(text_at(10, 5, 54), "Enter the upper limit for result (min 1,000,000)     :");
    EXPECT_EQ(text_at(10, 6, 54), "Enter the lower limit for result (max -500,000)      :");
    EXPECT_EQ(text_at(10, 10, 45), "Enter the names of the players (atleast two).");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(text_at(10, 11 + i, 9), "Player " + std::to_string(i + 1) + ":");
    EXPECT_EQ(attr_at(10, 5), 0x2E);

    // The limit fields: ten grey-on-black columns from column 65.
    EXPECT_EQ(text_at(65, 5, 11), "1000000    ");
    EXPECT_EQ(text_at(65, 6, 11), "-500000    ");
    for (int x = 65; x <= 74; ++x) {
        EXPECT_EQ(attr_at(x, 5), 0x07) << x;
        EXPECT_EQ(attr_at(x, 6), 0x07) << x;
    }
    EXPECT_EQ(attr_at(75, 5), 0x2E);

    // A name: the first key grey on black in column 20, the rest black on red after it.
    EXPECT_EQ(text_at(20, 11, 11), "Ann        ");
    EXPECT_EQ(attr_at(20, 11), 0x07);
    EXPECT_EQ(attr_at(21, 11), 0x40);
    EXPECT_EQ(attr_at(22, 11), 0x40);
    EXPECT_EQ(attr_at(23, 11), 0x07); // the rest of the painted field
    for (int y = 12; y <= 16; ++y)
        EXPECT_EQ(attr_at(20, y), 0x07) << y;
    EXPECT_EQ(attr_at(30, 11), 0x2E);

    EXPECT_EQ(OGrense, 1000000);
    EXPECT_EQ(NGrense, -500000);
    EXPECT_EQ(AntSpillere, 1);
}

TEST_F(EntryTest, LimitsAreAskedUntilInRange) {
    struct Case {
        const char* upper_keys;
        const char* lower_keys;
        int32_t upper, lower;
        const char* upper_field; // what the field shows at the end: only the last value
    };
    const Case cases[] = {
        {"1000000<Enter>", "-500000<Enter>", 1000000, -500000, "1000000   "},
        {"999999<Enter>1000000<Enter>", "-499999<Enter>-500000<Enter>", 1000000, -500000,
         "1000000   "},
        {"abc<Enter>2000000<Enter>", "0<Enter>-600000<Enter>", 2000000, -600000, "2000000   "},
        {"<Enter>-<Enter>12x<Enter>5000000<Enter>", "500000<Enter>x<Enter>-<Enter>-2000000<Enter>",
         5000000, -2000000, "5000000   "},
        {"99999999999<Enter><Space>2147483647<Space><Enter>",
         "-3000000000<Enter>-2147483648<Enter>", INT32_MAX, INT32_MIN, " 2147483647"},
        {"<Esc>1<Esc>3000000<Enter>", "<Esc>-700000<Enter>", 3000000, -700000, "3000000   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper_keys);
        type(std::string(c.upper_keys) + c.lower_keys + "<Enter>");
        innspillere();
        EXPECT_EQ(OGrense, c.upper);
        EXPECT_EQ(NGrense, c.lower);
        EXPECT_EQ(text_at(65, 5, 10), std::string(c.upper_field).substr(0, 10));
        EXPECT_EQ(AntSpillere, 0);
    }
}

TEST_F(EntryTest, Names) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"two names", "Ann<Enter>Bob<Enter><Enter>", {"Ann", "Bob"}},
        {"none", "<Enter>", {}},
        {"cut to ten", "Abcdefghijklmnop<Enter><Enter>", {"Abcdefghij"}},
        {"text after a blank is dropped", "Ann<Space>Lee<Enter>Bob<Enter><Enter>", {"Ann", "Bob"}},
        {"empty lines and blanks before the rest are skipped",
         "A<Enter><Enter><Space><Space>Bo<Enter><Enter>",
         {"ABo"}},
        {"extended and control keys cannot start a name",
         "<F1><Up><Esc><BS><Tab>Eva<Enter><Enter>",
         {"Eva"}},
        {"six names end the entry",
         "A1<Enter>B2<Enter>C3<Enter>D4<Enter>E5<Enter>F6<Enter>",
         {"A1", "B2", "C3", "D4", "E5", "F6"}},
        {"Backspace edits the rest", "Kxy<BS><BS>ari<Enter><Enter>", {"Kari"}},
        {"code page characters", "<x86>se<Enter><Enter>", {"\x86se"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(std::string("1000000<Enter>-500000<Enter>") + c.keys);
        innspillere();
        EXPECT_EQ(names(), c.names);
    }
}

TEST_F(EntryTest, LongTypingStaysInTheBuffer) {
    // 30 characters: the first key and 18 more are taken, further typing is not echoed.
    type("1000000<Enter>-500000<Enter>Abcdefghijklmnopqrstuvwxyz0123<Enter><Enter>");
    innspillere();
    EXPECT_EQ(std::string(Spillere[0].Navn), "Abcdefghij");
    EXPECT_EQ(text_at(20, 11, 21), "Abcdefghijklmnopqrs  ");
    EXPECT_EQ(AntSpillere, 1);
}

TEST_F(EntryTest, NextNameLineWaitsAtColumn20) {
    type("1000000<Enter>-500000<Enter>Ann<Enter>");
    EXPECT_THROW(innspillere(), pc::ProgramExit);
    EXPECT_EQ(AntSpillere, 1);
    EXPECT_EQ(dos::wherex(), 20);
    EXPECT_EQ(dos::wherey(), 12);
}

TEST_F(EntryTest, ForAPlayerEscTakesBackTheNameBeingTyped) {
    Tilvalg.Komfort = true;
    type("1000000<Enter>-500000<Enter>Danielsenxyz<Esc>Eve<Enter>Bob<Enter><Enter>");
    innspillere();
    EXPECT_EQ(names(), (std::vector<std::string>{"Eve", "Bob"}));
    EXPECT_EQ(text_at(20, 11, 13), "Eve          ") << "the longer name is wiped";
    for (int x = 23; x <= 29; ++x)
        EXPECT_EQ(attr_at(x, 11), 0x07) << "the field as it was painted, column " << x;
    EXPECT_EQ(attr_at(30, 11), 0x2E);

    // Scripts keep the keys' first meaning: Esc ends the name like Enter.
    Tilvalg.Komfort = false;
    type("1000000<Enter>-500000<Enter>Dan<Esc>Eve<Enter><Enter>");
    innspillere();
    EXPECT_EQ(names(), (std::vector<std::string>{"Dan", "Eve"}));
}

TEST_F(EntryTest, ForAPlayerARefusedLimitIsBlankedAsWideAsItsEcho) {
    for (const bool comfort : {true, false}) {
        SCOPED_TRACE(comfort ? "a player" : "a script");
        Tilvalg.Komfort = comfort;
        dos::clrscr();
        type("150000099991<Enter>");
        EXPECT_THROW(innspillere(), pc::ProgramExit); // waits in the field again
        EXPECT_EQ(text_at(65, 5, 12), comfort ? "            " : "          91");
    }
}

TEST_F(EntryTest, F2MakesAComputerPlayerAsTheLinesFirstKey) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<std::string> names;
        std::vector<Spillerslag> kinds;
    };
    const auto person = Spillerslag::person, computer = Spillerslag::maskin;
    const Case cases[] = {
        {"a person and two computers", "Ann<Enter><F2><F2><Enter>", {"Ann", "Droid", "Golem"},
         {person, computer, computer}},
        {"computers only", "<F2><F2><F2><F2><F2><F2>",
         {"Robot", "Droid", "Golem", "Cyborg", "Automat", "Android"},
         {computer, computer, computer, computer, computer, computer}},
        // Recorded games typed F2 after a key passed over, which never made a computer.
        {"F2 after a key passed over is passed over too", "<F8><F2>Eva<Enter><Enter>", {"Eva"},
         {person}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(std::string("1000000<Enter>-500000<Enter>") + c.keys);
        innspillere();
        EXPECT_EQ(names(), c.names);
        for (std::size_t p = 0; p < 6; ++p)
            EXPECT_EQ(SpillerSlag[p], p < c.kinds.size() ? c.kinds[p] : person) << p;
    }
    // As the game shows the screen: cleared in yellow on green first.
    dos::textattr(0x2E);
    dos::clrscr();
    type("1000000<Enter>-500000<Enter><F2><F2><Enter>");
    innspillere();
    // The name is written as a typed one is: first letter grey on black, the rest black on red.
    EXPECT_EQ(text_at(20, 11, 10), "Robot     ");
    EXPECT_EQ(attr_at(20, 11), 0x07);
    EXPECT_EQ(attr_at(21, 11), 0x40);
    // The hint, in the screen's colours, where the original screen has nothing.
    EXPECT_EQ(text_at(10, 18, 49), "F2 as the first key of a name: a computer player.");
    EXPECT_EQ(attr_at(10, 18), 0x2E);
}

TEST_F(EntryTest, WithTheLevelsF2F3AndF4MakeANormalAnEasyAndAHardComputer) {
    struct Case {
        const char* name;
        bool levels;
        const char* keys;
        std::vector<std::string> names;
        std::vector<Spillerslag> kinds;
    };
    using S = Spillerslag;
    const Case cases[] = {
        {"every level", true, "Ann<Enter><F3><F2><F4><Enter>",
         {"Ann", "EasyDroid", "Golem", "HardBorg"}, {S::person, S::lett, S::middels, S::sterk}},
        {"the last lines' names", true, "<F4><F4><F3><F3><F4><F3>",
         {"HardRobot", "HardDroid", "EasyGolem", "EasyBorg", "HardMech", "EasyAndro"},
         {S::sterk, S::sterk, S::lett, S::lett, S::sterk, S::lett}},
        {"after a key passed over", true, "<F8><F4>Eva<Enter><Enter>", {"Eva"}, {S::person}},
        // Without the levels (older recordings) F3 and F4 are passed over as they always were.
        {"no levels", false, "<F3>Eva<Enter><F2><F4><Enter>", {"Eva", "Droid"},
         {S::person, S::maskin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tilvalg.Nivaaer = c.levels;
        dos::clrscr();
        type(std::string("1000000<Enter>-500000<Enter>") + c.keys);
        innspillere();
        EXPECT_EQ(names(), c.names);
        for (std::size_t p = 0; p < 6; ++p)
            EXPECT_EQ(SpillerSlag[p], p < c.kinds.size() ? c.kinds[p] : S::person) << p;
        // The levels' hint under the computers' one, only where they are offered.
        EXPECT_EQ(text_at(10, 19, 38), c.levels ? "F3 for an easy one, F4 for a hard one."
                                                : std::string(38, ' '));
    }
    Tilvalg.Nivaaer = false;
    for (Spillerslag& k : SpillerSlag)
        k = Spillerslag::person;
}

TEST_F(EntryTest, ComputersTakeTurnsOnlyOnceTheEntryIsDone) {
    // A screen with one computer only is shown again: its player is a person again while
    // the screen is filled in.
    type("1000000<Enter>-500000<Enter><F2><Enter>");
    innspillere();
    EXPECT_EQ(AntSpillere, 1);
    EXPECT_EQ(SpillerSlag[0], Spillerslag::maskin);
    type("1000000<Enter>-500000<Enter>");
    EXPECT_THROW(innspillere(), pc::ProgramExit);
    EXPECT_EQ(SpillerSlag[0], Spillerslag::person);
    for (Spillerslag& k : SpillerSlag)
        k = Spillerslag::person;
}
