// The game's history: the lines the page shows, the bound on entries, the hooks that fill it,
// the entries' bytes in the kept game's file (old files without them, bad ones refused) and
// the page putting the screen back as it was.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "keep/continue_file.h"
#include "keep/history.h"
#include "keep/history_page.h"

namespace {

using S = Hendelsesslag;
using Bytes = std::vector<uint8_t>;

// Three players with fixed names and one stock type named Brown, type 7, make the wording of each
// line predictable. The globals are saved before the constructor's body changes them, since member
// initializers run first, and the destructor loads them back.
class HistoryTest : public BoardTest {
  protected:
    HistoryTest() : keep_(saved_game_bytes(12)) {
        AntSpillere = 3;
        const char* const names[3] = {"Ann", "Bob", "Cy"};
        for (int p = 0; p < 3; ++p)
            std::snprintf(Spillere[p].Navn, sizeof Spillere[p].Navn, "%s", names[p]);
        for (int t = 0; t < 10; ++t)
            Aksjer[t].settnavn(t == 7 ? "Brown" : "Other");
        OGrense = 1000000;
        NGrense = -500000;
        SpillereMed = 3;
        std::memset(Konk, 0, sizeof Konk);
        for (int p = 0; p < 3; ++p)
            Spillere[p].NPos = Spillere[p].GPos = 1;
    }
    ~HistoryTest() override { load_saved_game(keep_); }

    Bytes keep_;
};

// An event and its line. After the kind come the player, the other player or -1, the square, card
// or stock type, the amount and a count; a throw puts its two dice in the last two. So {S::leie,
// 2, 0, 17, 1400} is Cy, player 2, paying Ann, player 0, $1400 for square 17, Grensen.
struct Line {
    Hendelse h;
    const char* text;
};

// One event of each kind (and the variants their lines have), as the page words them.
const Line lines[] = {
    {{S::kast, 0, -1, 17, 3, 4}, "Ann threw 3 and 4 and landed on Grensen."},
    {{S::kast, 1, -1, 11, 5, 5}, "Bob threw 5 and 5 and landed on Jail."},
    {{S::kast, 1, -1, 3, 1, 1}, "Bob threw 1 and 1 and landed on Chance."},
    {{S::kjoep, 0, -1, 13, 15000}, "Ann bought SAS for $15000."},
    {{S::hus, 1, -1, 2, 5000}, "Bob built a house on Parkveien for $5000."},
    {{S::hotell, 1, -1, 2, 5000}, "Bob built a hotel on Parkveien for $5000."},
    {{S::leie, 2, 0, 17, 1400}, "Cy paid Ann $1400 rent for Grensen."},
    {{S::takst, 2, 1, 6, 2500}, "Cy paid Bob $2500 for a cruise on N.A.L."},
    {{S::takst, 0, 1, 13, 4800}, "Ann paid Bob $4800 for a flight with SAS."},
    {{S::skatt, 0, -1, 0, 4500}, "Ann paid $4500 in tax to the bank."},
    {{S::fengsel_ut, 1, -1, 0, 10000}, "Bob paid $10000 to get out of jail."},
    {{S::lykkekort, 2, -1, 0}, "Cy drew a card: You won $5000 in a lottery."},
    {{S::lykkekort, 0, -1, 18},
     "Ann drew a card: You refurnish all your buildings for $20000. This will..."},
    {{S::bytte, 0, 1, 17, 5000}, "Exchange: Ann gave Bob Grensen and $5000."},
    {{S::bytte, 1, 0, 0, -300}, "Exchange: Bob gave Ann $-300."},
    {{S::bytte, 1, 0, 2, 0}, "Exchange: Bob gave Ann Parkveien."},
    {{S::bytte, 1, 2, 0, 0}, "Exchange: Bob gave Cy nothing."},
    {{S::aksjekjoep, 2, -1, 7, 1125, 10}, "Cy bought 10 Brown shares for $1125."},
    {{S::aksjesalg, 2, -1, 7, 990, 10}, "Cy sold 10 Brown shares for $990."},
    {{S::laan, 0, -1, 0, 15000}, "Ann borrowed $15000 from the bank."},
    {{S::nedbetaling, 0, -1, 0, 12800}, "Ann paid back $12800 of the loan."},
    {{S::tvangslaan, 1, -1, 0, INT32_MIN},
     "Bob was $2147483648 short: a loan was fixed, with a $5000 fee."},
    {{S::kastet_ut, 2}, "Cy was thrown out of the game."},
};

TEST_F(HistoryTest, EachKindHasItsLine) {
    for (const Line& l : lines) {
        EXPECT_EQ(keep::history_line(l.h), l.text) << static_cast<int>(l.h.Slag);
        EXPECT_TRUE(keep::history_entry_in_range(l.h, 3)) << l.text;
    }
    // The limit counts the dots as well: 17 characters of text and three dots make 20. Card 18 in
    // the table shows that a long line is also shortened when no limit is given.
    EXPECT_EQ(keep::history_line(lines[0].h, 20), "Ann threw 3 and 4...");
}

TEST_F(HistoryTest, EntriesRoundTripThroughTheirBytes) {
    for (const Line& l : lines) {
        Bytes b;
        keep::put_history_entry(b, l.h);
        ASSERT_EQ(b.size(), keep::history_entry_size);
        EXPECT_EQ(keep::get_history_entry(b), l.h) << l.text;
    }
}

TEST_F(HistoryTest, EntriesNoGameTellsAreOutOfRange) {
    // Ranges depend on the kind: -1 as the other player is right for a tax and wrong for rent, and
    // a count, which shares need, is refused on a loan. The check below is given three players, so
    // player 3 is the first one too many.
    const struct {
        const char* what;
        Hendelse h;
    } cases[] = {
        {"an unknown kind", {static_cast<S>(AntHendelsesslag), 0}},
        {"a player beyond the game's", {S::kastet_ut, 3}},
        {"rent to nobody", {S::leie, 0, -1, 17, 1400}},
        {"rent to himself", {S::leie, 0, 0, 17, 1400}},
        {"a tax paid to a player", {S::skatt, 0, 1, 0, 4500}},
        {"a die of 7", {S::kast, 0, -1, 17, 7, 1}},
        {"a die of 0", {S::kast, 0, -1, 17, 3, 0}},
        {"a throw to square 41", {S::kast, 0, -1, 41, 3, 4}},
        {"a purchase of square 0", {S::kjoep, 0, -1, 0, 15000}},
        {"a negative price", {S::kjoep, 0, -1, 13, -1}},
        {"card 30", {S::lykkekort, 0, -1, 30}},
        {"stock type 10", {S::aksjekjoep, 0, -1, 10, 100, 1}},
        {"no shares", {S::aksjesalg, 0, -1, 1, 100, 0}},
        {"more shares than a count holds", {S::aksjesalg, 0, -1, 1, 100, 40000}},
        {"a forced loan with cash left", {S::tvangslaan, 0, -1, 0, 0}},
        {"a count on a loan", {S::laan, 0, -1, 0, 100, 1}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(keep::history_entry_in_range(c.h, 3)) << c.what;
}

TEST(History, KeepsTheNewestEntries) {
    keep::History h;
    // The amounts run from 0 to n - 1; five entries too many push out the amounts 0 to 4, so the
    // oldest one left has 5.
    const std::size_t n = keep::History::capacity + 5;
    for (std::size_t i = 0; i < n; ++i)
        h.add({S::laan, 0, -1, 0, static_cast<int32_t>(i)});
    ASSERT_EQ(h.entries().size(), keep::History::capacity);
    EXPECT_EQ(h.entries().front().Beloep, 5);
    EXPECT_EQ(h.entries().back().Beloep, static_cast<int32_t>(n - 1));

    std::vector<Hendelse> many(n, Hendelse{S::laan, 0, -1, 0, 1});
    many.back().Beloep = 2;
    h.assign(many);
    EXPECT_EQ(h.entries().size(), keep::History::capacity);
    EXPECT_EQ(h.entries().back().Beloep, 2);
}

TEST(History, HooksFillItWhileTheyLive) {
    keep::History h;
    {
        // The object needs a name: its hooks last as long as it does, here to the closing brace,
        // and an unnamed one would be gone at the end of this statement.
        const keep::HistoryHooks hooks(h);
        meld({S::laan, 0, -1, 0, 100});
        meld({S::kastet_ut, 1});
        EXPECT_TRUE(fri_tast_krok);
    }
    meld({S::laan, 0, -1, 0, 200}); // nobody listens
    ASSERT_EQ(h.entries().size(), 2u);
    EXPECT_EQ(h.entries()[1], (Hendelse{S::kastet_ut, 1}));
    EXPECT_TRUE(hendelse_kroker.empty());
    EXPECT_FALSE(fri_tast_krok);
}

TEST_F(HistoryTest, HAtTheMenuOpensThePageWithTheComfortsOnly) {
    keep::History h;
    const keep::HistoryHooks hooks(h);
    // What lesmeny does with a byte that is no function key.
    auto menu_byte = [] { fri_tast_krok(dos::getch()); };
    auto menu_waits = [] {
        for (const auto& krok : meny_kroker)
            krok();
    };
    menu_waits();
    type("H");
    menu_byte(); // without the comforts, H is passed over as ever
    EXPECT_EQ(text_at(37, 2, 7), "       ");

    Tilvalg.Komfort = true;
    // A message's wait took the first byte of Up; its second, 'H', reads no key of its own.
    type("<Up>X");
    // Up reaches the game as two bytes, 0 and then its scan code 72, which is also the letter H.
    // This takes the 0.
    EXPECT_EQ(dos::getch(), 0);
    // The menu hooks run while the 72 is still waiting, so the byte given to fri_tast_krok next
    // has to be known as the rest of Up and not as a typed H. The X after it is an ordinary key
    // that opens nothing.
    menu_waits();
    menu_byte();
    menu_byte();
    EXPECT_EQ(text_at(37, 2, 7), "       ");

    type("h");
    // A small h opens the page too. No key is left for it, so its wait throws and the page stays
    // on the screen for the check that follows.
    EXPECT_THROW(menu_byte(), pc::ProgramExit); // the page waits for its keys
    EXPECT_EQ(text_at(37, 2, 7), "HISTORY");
}

// Tests of the history inside the whole file. Behind the saved game and the notes lie a count of
// two bytes, the entries, the deal notes and a checksum of four bytes; the tests cut and change
// the file by these places.
class HistoryFileTest : public HistoryTest {
  protected:
    Bytes file(const std::vector<Hendelse>& history) {
        keep::PortBlock b = keep::port_block_now(m, keep::Resume::throw_start, 1700000000);
        b.history = history;
        return keep::continue_file_bytes(b);
    }
    // Without this a changed file could be refused for a wrong checksum, whatever else was changed
    // in it. The last four bytes are the CRC-32 of all those before them, lowest byte first.
    static void fix_crc(Bytes& f) {
        const auto c = static_cast<uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), f.data(), static_cast<uInt>(f.size() - 4)));
        for (std::size_t i = 0; i < 4; ++i)
            f[f.size() - 4 + i] = static_cast<uint8_t>(c >> (8 * i));
    }
    // The history's count, after the notes.
    static constexpr std::size_t count_at = saved_game_size + keep::port_block_size_v1 - 4;
};

TEST_F(HistoryFileTest, TheHistoryGoesOnWithTheKeptGame) {
    std::vector<Hendelse> history;
    for (const Line& l : lines)
        history.push_back(l.h);
    const Bytes f = file(history);
    EXPECT_EQ(f.size(), keep::continue_file_size + history.size() * keep::history_entry_size);
    keep::ContinueFile out;
    ASSERT_EQ(keep::read_continue_file(f, true, out), "");
    EXPECT_EQ(out.port->history, history);
}

// Read, put into the game and written again, the file is the same byte for byte: every field
// of the twelve blocks and of the port's block goes through its decoder and its encoder.
TEST_F(HistoryFileTest, ReadAndWrittenAgainTheFileIsTheSame) {
    keep::PortBlock b = keep::port_block_now(m, keep::Resume::throw_start, 1700000000);
    for (const Line& l : lines)
        b.history.push_back(l.h);
    b.throws = 41;
    for (std::size_t i = 0; i < b.computers.size(); ++i)
        b.computers[i] = static_cast<uint8_t>(7 * i + 1);
    for (std::size_t i = 0; i < b.deals.size(); ++i)
        b.deals[i] = static_cast<uint8_t>(255 - i);
    const Bytes f = keep::continue_file_bytes(b);
    keep::ContinueFile out;
    ASSERT_EQ(keep::read_continue_file(f, true, out), "");
    // The globals are moved away from what was written; otherwise the files would be equal even if
    // apply_continue_file did nothing. continue_file_bytes takes the game from the globals and the
    // port's block from its argument.
    Spillere[0].Cash += 1;
    Aksjer[3].DP = -Aksjer[3].DP;
    Resultater[1][7] = 99;
    SpillereMed = 0;
    SpillerSlag[1] = Spillerslag::sterk;
    m.rng.seed(m.rng.state() + 1);
    m.set_keys_read(m.keys_read() + 1);
    keep::apply_continue_file(out, m);
    EXPECT_EQ(keep::continue_file_bytes(*out.port), f);
}

TEST_F(HistoryFileTest, FilesOfEarlierVersionsGoOnWithWhatTheyHad) {
    constexpr std::size_t deals = players::Computers::deal_notes_size;
    const std::vector<Hendelse> two = {lines[0].h, lines[3].h};
    Bytes v2 = file(two);
    // The deal notes lie between the last entry and the checksum, so they are cut out from there.
    // The byte at saved_game_size + 8, changed next, is the version.
    v2.erase(v2.end() - 4 - deals, v2.end() - 4); // version 2 had no memory of deals
    v2[saved_game_size + 8] = 2;
    fix_crc(v2);
    keep::ContinueFile out;
    ASSERT_EQ(keep::read_continue_file(v2, true, out), "");
    ASSERT_TRUE(out.port);
    EXPECT_EQ(out.port->history.size(), 2u);
    EXPECT_TRUE(std::all_of(out.port->deals.begin(), out.port->deals.end(),
                            [](uint8_t b) { return b == 0; }));

    Bytes v1 = file({});
    // The cut at the back comes first and does not move the count, which lies further forward at
    // count_at.
    v1.erase(v1.end() - 4 - deals, v1.end() - 4);
    v1.erase(v1.begin() + count_at, v1.begin() + count_at + 2); // version 1 had no count
    v1[saved_game_size + 8] = 1;
    fix_crc(v1);
    ASSERT_EQ(keep::read_continue_file(v1, true, out), "");
    ASSERT_TRUE(out.port);
    // out still held the two entries of the version 2 file, so reading has to clear them.
    EXPECT_TRUE(out.port->history.empty());
}

TEST_F(HistoryFileTest, ABadHistoryRefusesTheFile) {
    const std::vector<Hendelse> two = {lines[0].h, lines[3].h};
    // The first byte of the first entry. In an entry of 12 bytes, byte 0 is the kind, 1 the player
    // and 3 the square, and the amount or first die begins at 4. So first + 12 + 3 is the square
    // of the second entry, the purchase.
    constexpr std::size_t first = count_at + 2;
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* why;
    } cases[] = {
        {"a count beyond the entries", [](Bytes& f) { f[count_at] = 3; }, "too short"},
        {"a count short of the entries", [](Bytes& f) { f[count_at] = 1; }, "too long"},
        {"an entry cut off", [](Bytes& f) { f.erase(f.end() - 10, f.end() - 4); }, "too short"},
        {"more entries than are kept",
         [](Bytes& f) {
             // Zeros are added to the two entries there until the file's length fits the count n;
             // otherwise it would be refused for its length and not for its contents.
             const std::size_t n = keep::History::capacity + 1;
             f[count_at] = static_cast<uint8_t>(n);
             f[count_at + 1] = static_cast<uint8_t>(n >> 8);
             f.insert(f.end() - 4, (n - 2) * keep::history_entry_size, 0);
         },
         "values out of range"},
        {"an unknown kind", [](Bytes& f) { f[first] = AntHendelsesslag; }, "values out of range"},
        {"a player beyond the game's", [](Bytes& f) { f[first + 1] = 3; }, "values out of range"},
        {"a die of 9", [](Bytes& f) { f[first + 4] = 9; }, "values out of range"},
        {"a square of 200", [](Bytes& f) { f[first + 12 + 3] = 200; }, "values out of range"},
    };
    for (const auto& c : cases) {
        Bytes f = file(two);
        c.spoil(f);
        fix_crc(f);
        keep::ContinueFile out;
        EXPECT_EQ(keep::read_continue_file(f, true, out), c.why) << c.what;
    }
    Bytes f = file(two);
    f[first + 8] ^= 1;
    keep::ContinueFile out;
    EXPECT_EQ(keep::read_continue_file(f, true, out), "wrong checksum");
}

TEST_F(HistoryTest, ThePageShowsTheNewestFirstAndPutsTheScreenBack) {
    keep::History h;
    for (int i = 1; i <= 60; ++i)
        h.add({S::laan, 0, -1, 0, i});
    dos::textattr(0x2E);
    dos::gotoxy(3, 5);
    dos::cputs("The game's own screen");
    dos::gotoxy(12, 34);
    dos::textattr(0x5A);
    const Bytes before(m.vga.text_memory(), m.vga.text_memory() + pc::Vga::text_mem_size);

    type("<Down><PgDn><End><PgUp><Home> <Up><Esc>");
    keep::show_history_page(h, m);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), m.vga.text_memory()));
    // gotoxy counts from 1 and the Vga's cursor from 0, so 12, 34 is read back as 11, 33.
    EXPECT_EQ(m.vga.cursor_col(), 11);
    EXPECT_EQ(m.vga.cursor_row(), 33);
    EXPECT_EQ(m.console.attr(), 0x5A);

    // Where the keys run out, the page stays as it stands.
    type("<Down><Down>");
    EXPECT_THROW(keep::show_history_page(h, m), pc::ProgramExit);
    EXPECT_EQ(text_at(37, 2, 7), "HISTORY");
    // Two steps down put the third newest entry at the top, and 45 lines fit the page: 3 to 47.
    // The amounts rose to 60 as the entries were added, so the third newest is $58.
    EXPECT_NE(row(2).find("3-47 of 60"), std::string::npos) << row(2);
    EXPECT_EQ(text_at(2, 4, 30), "Ann borrowed $58 from the bank");
    EXPECT_EQ(attr_at(2, 4), 0x2F);
}

} // namespace
