// The board, the player start values and the chance cards after set-up, checked row for
// row against the tables as the rules list them (pasted below as text and parsed, so that
// the two can be compared with the rules by eye and by diff).
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "pc/cp865.h"

namespace {

// clang-format off
const char* const board_rows = R"(
| 1 | 0 START | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 2 | 1 street | "Parkveien" | 200 | 1000 | 3000 | 9000 | 16000 | 25000 | 5000 | 3000 | 20, 20, 63 | 1 |
| 3 | 2 chance | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 4 | 1 street | "Kirkeveien" | 400 | 2000 | 6000 | 18000 | 32000 | 45000 | 5000 | 3000 | 20, 20, 63 | 1 |
| 5 | 3 tax | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 6 | 4 ferry line | "N.A.L" | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 10000 | 0, 0, 0 | 9 |
| 7 | 1 street | "Kongens gate" | 600 | 3000 | 9000 | 27000 | 40000 | 55000 | 5000 | 5000 | 63, 30, 30 | 2 |
| 8 | 2 chance | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 9 | 1 street | "Prinsens gate" | 600 | 3000 | 9000 | 27000 | 40000 | 55000 | 5000 | 5000 | 63, 30, 30 | 2 |
| 10 | 1 street | "0vre slottsgate" | 800 | 4000 | 10000 | 30000 | 45000 | 60000 | 5000 | 6000 | 63, 30, 30 | 2 |
| 11 | 7 jail | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 12 | 1 street | "Nedre Slottsgate" | 1000 | 5000 | 15000 | 45000 | 62000 | 75000 | 10000 | 7000 | 30, 50, 30 | 3 |
| 13 | 6 airline | "SAS" | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 7500 | 0, 0, 0 | 10 |
| 14 | 1 street | "Trondheimsveien" | 1000 | 5000 | 15000 | 45000 | 62000 | 75000 | 10000 | 7000 | 30, 50, 30 | 3 |
| 15 | 1 street | "Nobels gate" | 1200 | 6000 | 18000 | 50000 | 70000 | 90000 | 10000 | 8000 | 30, 50, 30 | 3 |
| 16 | 4 ferry line | "B.D.S" | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 10000 | 0, 0, 0 | 9 |
| 17 | 1 street | "Grensen" | 1400 | 7000 | 20000 | 55000 | 75000 | 95000 | 10000 | 9000 | 30, 30, 30 | 4 |
| 18 | 2 chance | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 19 | 1 street | "Gabels gate" | 1400 | 7000 | 20000 | 55000 | 75000 | 95000 | 10000 | 9000 | 30, 30, 30 | 4 |
| 20 | 1 street | "Drammensveien" | 1600 | 8000 | 22000 | 60000 | 80000 | 100000 | 10000 | 10000 | 30, 30, 30 | 4 |
| 21 | 3 tax | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 22 | 1 street | "Bygdoy allè" | 1800 | 9000 | 25000 | 70000 | 87000 | 105000 | 15000 | 11000 | 63, 0, 0 | 5 |
| 23 | 2 chance | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 24 | 1 street | "Homlenkollen" | 1800 | 9000 | 25000 | 70000 | 87000 | 105000 | 15000 | 11000 | 63, 0, 0 | 5 |
| 25 | 1 street | "Slemdal" | 2000 | 10000 | 27000 | 78000 | 90000 | 110000 | 15000 | 12000 | 63, 0, 0 | 5 |
| 26 | 4 ferry line | "KOSMOS" | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 10000 | 0, 0, 0 | 9 |
| 27 | 1 street | "Karl Joh. gate" | 2200 | 11000 | 33000 | 80000 | 97000 | 115000 | 15000 | 13000 | 63, 63, 63 | 6 |
| 28 | 1 street | "Stortorget" | 2200 | 11000 | 33000 | 80000 | 97000 | 115000 | 15000 | 13000 | 63, 63, 63 | 6 |
| 29 | 6 airline | "Braaten's Safe" | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 7500 | 0, 0, 0 | 10 |
| 30 | 1 street | "Torggata" | 2400 | 12000 | 36000 | 85000 | 102000 | 120000 | 15000 | 14000 | 63, 63, 63 | 6 |
| 31 | 8 go to jail | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 32 | 1 street | "Lambertseter" | 2600 | 13000 | 39000 | 90000 | 110000 | 127000 | 20000 | 15000 | 63, 63, 0 | 7 |
| 33 | 1 street | "Pilestredet" | 2600 | 13000 | 39000 | 90000 | 110000 | 127000 | 20000 | 15000 | 63, 63, 0 | 7 |
| 34 | 2 chance | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 35 | 1 street | "Sinsen" | 2800 | 15000 | 45000 | 100000 | 120000 | 140000 | 20000 | 16000 | 63, 63, 0 | 7 |
| 36 | 4 ferry line | "FERGA" | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 10000 | 0, 0, 0 | 9 |
| 37 | 2 chance | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 38 | 1 street | "Slettbakken" | 3500 | 17500 | 50000 | 110000 | 130000 | 150000 | 20000 | 18000 | 60, 40, 0 | 8 |
| 39 | 3 tax | four blanks | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0, 0, 0 | 0 |
| 40 | 1 street | "Sykehusgata" | 5000 | 20000 | 60000 | 140000 | 170000 | 200000 | 20000 | 20000 | 60, 40, 0 | 8 |
)";

// The cells are the card number, its four text lines and its effects. Blanks inside the quotes are
// part of the text and place it in the card box. An empty text cell stands for a line of one
// blank, and an effect that is not named is expected to be zero.
const char* const card_rows = R"(
| 0 | | "  You won $5000 in a" | "       lottery." | | `DC` 5000 |
| 1 | | " You get $4000 back " | "  on your taxes." | | `DC` 4000 |
| 2 | | " All of a sudden you get." | "         $10000." | | `DC` 10000 |
| 3 | "          Move to " | "     Nedre Slottsgate. " | | | `NP` 12 |
| 4 | | "Recieve rents of your stocks" | "    and bonds,  $15000" | | `DC` 15000 |
| 5 | | "  Travel with Bastofergen." | | | `NP` 36 |
| 6 | | "Your savings give you $5000." | | | `DC` 5000 |
| 7 | | " Old aunt Olga suddenly died" | "   leaving you $50000." | | `DC` 50000 |
| 8 | | "      You go to START," | "    and recieve $20000." | | `DC` 20000, `NP` 1 |
| 9 | | "   You go to Sykehusgata." | | | `NP` 40 |
| 10 | | "   You have won on horses" | "           $15000" | | `DC` 15000 |
| 11 | "   The bank pays you a  " | "bonus on your lifeinsuranse." | "    Recieve $11000." | | `DC` 11000 |
| 12 | | " You have to pay $10000 " | "  in additional taxes." | | `DC` -10000 |
| 13 | | "Pay for your dental surgery" | "           $10000." | | `DC` -10000 |
| 14 | | "You buy a cat, and it runs " | "away. $10000 out the window." | | `DC` -10000 |
| 15 | | " You pay for the service on " | "     your car. $5000." | | `DC` -5000 |
| 16 | | " All your houses and hotels" | "    burn to the ground. " | | `BT` 1 |
| 17 | | " You are put straight " | "      into jail." | | `F` 1 |
| 18 | "You refurnish all your buil-" | "dings for $20000. This will" | "give you $100 extra when" | "someone parks on your street" | `DC` -20000, `EL` 100 |
| 19 | " You where caught speeding." | "     Pay a $10000 fine. " | | | `DC` -10000 |
| 20 | | | "      You got to Slemdal." | | `NP` 25 |
| 21 | | " You have won in a lottery" | "         $10000." | | `DC` 10000 |
| 22 | "You get the price for being" | " the best brakvikaplayer." | "     Recieve $30000." | | `DC` 30000 |
| 23 | | "     You are put strait" | "        into jail." | | `F` 1 |
| 24 | | "  The bank pays you $25000" | | | `DC` 25000 |
| 25 | | "    You loose $10000 on a" | "       bad investment." | | `DC` -10000 |
| 26 | | | "  You loose all you stocks." | | `AT` 1 |
| 27 | "$50000 goes to the police" | "   This gives you full " | "     jail-immunity." | | `DC` -50000, `FI` 1 |
| 28 | | "      You find $50000 " | | | `DC` 50000 |
| 29 | | "  You pay a $1000 fine for" | "    bathing in the nude." | | `DC` -1000 |
)";
// clang-format on

std::string trim(const std::string& s) {
    // Only the padding around a cell is removed. A quoted text keeps its own leading and trailing
    // blanks, since the quotes are then the outermost characters.
    const auto b = s.find_first_not_of(' ');
    // A cell of nothing but blanks becomes the empty string, which text_cell takes as "no text".
    // Without this test, substr would throw for a start at npos.
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The cells of every "| a | b | ... |" line.
std::vector<std::vector<std::string>> rows_of(const char* text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The raw strings begin with a line break, so their first line is empty and must not count
        // as a row.
        if (line.empty()) continue;
        std::vector<std::string> cells;
        // Position 0 holds the leading bar; the first cell starts right after it.
        std::size_t start = 1;
        // Each bar found closes a cell, so "| 2 | 1 street |" gives "2" and "1 street". Empty
        // cells are kept, as the callers pick columns by index. Text after the last bar is
        // dropped, and a bar inside a text would split it in two.
        for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
            cells.push_back(trim(line.substr(start, bar - start)));
        rows.push_back(cells);
    }
    return rows;
}

// A quoted cell as the game stores it (code page 865, blanks kept); an empty cell is `empty`.
std::string text_cell(const std::string& cell, const std::string& empty) {
    if (cell.empty()) return empty;
    // These are EXPECT and not ASSERT because a fatal assertion returns without a value and so
    // cannot be used in a function that returns a string.
    EXPECT_EQ(cell.front(), '"');
    EXPECT_EQ(cell.back(), '"');
    // The quotes are cut off before the conversion. An accented letter takes two bytes in UTF-8
    // but one in the code page, so lengths taken from the result count screen columns.
    return pc::utf8_to_cp865(cell.substr(1, cell.size() - 2));
}

// "20, 20, 63" becomes {20, 20, 63}: the text is split at the commas, and stoi skips the blank in
// front of a number.
std::vector<int> numbers(const std::string& cell) {
    std::vector<int> v;
    std::istringstream in(cell);
    for (std::string n; std::getline(in, n, ',');)
        v.push_back(std::stoi(n));
    return v;
}

// "`DC` -20000, `EL` 100" as field name -> value.
std::map<std::string, int> effects(const std::string& cell) {
    // An empty cell gives an empty map, since getline finds no part to read.
    std::map<std::string, int> e;
    std::istringstream in(cell);
    for (std::string part; std::getline(in, part, ',');) {
        // For the part " `EL` 100" the name is what lies between the two backquotes, EL, and stoi
        // reads the 100 after the second one, skipping the blank. A minus sign is read along with
        // the number.
        const auto open = part.find('`');
        const auto close = part.find('`', open + 1);
        e[part.substr(open + 1, close - open - 1)] = std::stoi(part.substr(close + 1));
    }
    return e;
}

} // namespace

class TableTest : public BoardTest {};

TEST_F(TableTest, BoardMatchesItsTable) {
    const auto rows = rows_of(board_rows);
    // Without this check a table that failed to parse would give no rows, and the loop would pass
    // without comparing anything.
    ASSERT_EQ(rows.size(), 40u);
    for (const auto& c : rows) {
        // The cells are read by index up to 12, so a row with a missing cell has to stop the test
        // here.
        ASSERT_EQ(c.size(), 13u);
        const int sq = std::stoi(c[0]);
        SCOPED_TRACE("square " + c[0]);
        const gate& g = GateInfo[sq];
        // stoi stops at the first character that is not part of the number: "1 street" gives 1,
        // and the word is there for the reader.
        EXPECT_EQ(NrType[sq], std::stoi(c[1]));
        // "four blanks" is written out in the table because trim would reduce real blanks to an
        // empty cell. The stored name is four spaces, not an empty string.
        EXPECT_EQ(GateNavn[sq].Navn, c[2] == "four blanks" ? "    " : text_cell(c[2], ""));
        // The order has to follow table columns 3 to 10, as the loop below pairs them by position:
        // the rent without buildings, the five built-up rents, the building price and Pans.
        const int32_t amounts[] = {g.Leie,  g.Leie1, g.Leie2,  g.Leie3,
                                   g.Leie4, g.Leie5, g.Hutell, g.Pans};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(amounts[k], std::stoi(c[3 + k])) << "column " << k;
        EXPECT_EQ(numbers(c[11]), (std::vector<int>{g.R, g.G, g.B}));
        EXPECT_EQ(g.Serie, std::stoi(c[12]));
        // The remaining fields are not in the table. An owner of -1 means nobody, since 0 is
        // already the first player.
        EXPECT_EQ(g.Spiller, -1);
        EXPECT_EQ(g.Hus, 0);
        EXPECT_EQ(g.Hotell, 0);
        EXPECT_EQ(g.Inn, 0);
        EXPECT_EQ(g.Ut, 0);
    }
}

// Squares are numbered from 1 to 40, so element 0 is a filler. Its type has to be -1, because type
// 0 is the START square.
TEST_F(TableTest, ElementZeroIsNoSquare) {
    EXPECT_EQ(NrType[0], -1);
    EXPECT_STREQ(GateNavn[0].Navn, "    ");
    EXPECT_EQ(GateInfo[0].Spiller, -1);
    EXPECT_EQ(GateInfo[0].Pans, 0);
    EXPECT_EQ(GateInfo[0].Serie, 0);
}

TEST_F(TableTest, NamesInTheScreenCodePage) {
    // 0x8A is the e with a grave accent in code page 865, one byte where the UTF-8 table above has
    // two.
    EXPECT_STREQ(GateNavn[22].Navn, "Bygdoy all\x8A");
    EXPECT_EQ(GateNavn[10].Navn[0], '0'); // a digit zero, as on the board
}

TEST_F(TableTest, TypeCountsAndGroups) {
    std::map<int, int> per_type;
    for (int i = 1; i <= 40; ++i)
        ++per_type[NrType[i]];
    // The counts add up to the 40 squares. Comparing the whole map also catches a type that should
    // not occur, such as 5, which no square has.
    EXPECT_EQ(per_type, (std::map<int, int>{
                            {0, 1}, {1, 22}, {2, 6}, {3, 3}, {4, 4}, {6, 2}, {7, 1}, {8, 1}}));
    // Every street of a group has the group's colour; groups 1 and 8 have two streets.
    std::map<int, std::vector<int>> groups;
    // Squares are added in rising order, so the lists can be compared directly with the sorted
    // ones below.
    for (int i = 1; i <= 40; ++i)
        groups[GateInfo[i].Serie].push_back(i);
    // Group 0 collects the squares that cannot be bought: START, chance, tax and the two jail
    // squares. The ferry lines and the airlines have groups of their own, 9 and 10.
    const std::map<int, std::vector<int>> expected = {
        {0, {1, 3, 5, 8, 11, 18, 21, 23, 31, 34, 37, 39}},
        {1, {2, 4}},
        {2, {7, 9, 10}},
        {3, {12, 14, 15}},
        {4, {17, 19, 20}},
        {5, {22, 24, 25}},
        {6, {27, 28, 30}},
        {7, {32, 33, 35}},
        {8, {38, 40}},
        {9, {6, 16, 26, 36}},
        {10, {13, 29}}};
    EXPECT_EQ(groups, expected);
    // A group enters the map together with its first square, so squares[0] exists. Groups 0, 9 and
    // 10 are compared too; their colour is 0, 0, 0 throughout.
    for (const auto& [serie, squares] : groups)
        for (int sq : squares) {
            EXPECT_EQ(GateInfo[sq].R, GateInfo[squares[0]].R) << sq;
            EXPECT_EQ(GateInfo[sq].G, GateInfo[squares[0]].G) << sq;
            EXPECT_EQ(GateInfo[sq].B, GateInfo[squares[0]].B) << sq;
        }
}

TEST_F(TableTest, PlayersStartAlike) {
    // The components are on the 0 to 63 scale of the VGA palette, like the street colours.
    const uint8_t colour[6][3] = {{21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                  {63, 21, 21}, {63, 21, 63}, {63, 63, 63}};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        const spiller& s = Spillere[p];
        EXPECT_EQ(s.R, colour[p][0]);
        EXPECT_EQ(s.G, colour[p][1]);
        EXPECT_EQ(s.B, colour[p][2]);
        EXPECT_EQ(s.NPos, 1);
        EXPECT_EQ(s.GPos, 1);
        EXPECT_EQ(s.HattNr, p);
        EXPECT_EQ(s.SistTerning, 0);
        EXPECT_EQ(s.F, 0);
        EXPECT_EQ(s.FI, 0);
        // Cash and loan are equal at the start, so they cancel out and a new player's result is
        // zero.
        EXPECT_EQ(s.Cash, 50000);
        EXPECT_EQ(s.Laan, 50000);
        for (uint8_t b : s.Gater)
            EXPECT_EQ(b, 0);
    }
}

TEST_F(TableTest, StocksNumberedAndWalking) {
    for (int t = 0; t < 10; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Aksjer[t].Nr, t);
        // The counter is checked against a range, 10 to 29 with both ends included, and not
        // against one value.
        EXPECT_GE(Aksjer[t].Teller, 10);
        EXPECT_LE(Aksjer[t].Teller, 29);
        EXPECT_EQ(Aksjer[t].KPris, 100.0f); // the first walk starts from the start price
    }
}

TEST_F(TableTest, CardsMatchTheirTable) {
    const auto rows = rows_of(card_rows);
    ASSERT_EQ(rows.size(), 30u);
    for (const auto& c : rows) {
        ASSERT_EQ(c.size(), 6u);
        // The number in the row selects the card, so the comparison does not depend on the order
        // of the rows.
        const int nr = std::stoi(c[0]);
        SCOPED_TRACE("card " + c[0]);
        const kort& k = LykkeKort[nr];
        for (int line = 0; line < 4; ++line) {
            const std::string text = text_cell(c[1 + line], " ");
            EXPECT_EQ(k.Tekst[line], text) << "line " << line;
            EXPECT_LE(text.size(), 28u) << "line " << line; // the inside of the card box
        }
        // The map is a copy that the lookups below may change: operator[] adds a missing name with
        // the value 0, which is the value an unlisted effect must have.
        auto e = effects(c[5]);
        EXPECT_EQ(k.DC, e["DC"]);
        EXPECT_EQ(k.NP, e["NP"]);
        EXPECT_EQ(k.F, e["F"]);
        EXPECT_EQ(k.FI, e["FI"]);
        EXPECT_EQ(k.BT, e["BT"]);
        EXPECT_EQ(k.AT, e["AT"]);
        EXPECT_EQ(k.EL, e["EL"]);
        // DO is compared with 0 directly and not looked up in the map, as that would add an eighth
        // name and upset the count below.
        EXPECT_EQ(k.DO, 0);
        // The seven lookups above leave exactly seven names in the map, whatever the row listed.
        // An eighth can only come from a name in the table that no check reads, such as a misspelt
        // one.
        EXPECT_EQ(e.size(), std::size_t{7}) << "an effect field the card table lacks";
    }
}

TEST_F(TableTest, SetupResetsEveryCard) {
    // Cards written over before set-up: a listed card's unlisted lines and the cards past
    // the table come back as a single blank with every field zero.
    for (int k : {0, 20, 30, 49}) {
        for (char* t : LykkeKort[k].Tekst)
            std::strcpy(t, "stale");
        // The values differ from zero so that a field which set-up skips is noticed.
        LykkeKort[k].DC = 7;
        LykkeKort[k].NP = 7;
        LykkeKort[k].F = LykkeKort[k].FI = LykkeKort[k].DO = 1;
        LykkeKort[k].BT = LykkeKort[k].AT = LykkeKort[k].EL = 1;
    }
    // Set-up runs again over the altered cards, so it has to write the unlisted fields as well and
    // cannot count on memory that starts out zeroed.
    fyropp();
    EXPECT_STREQ(LykkeKort[0].Tekst[0], " ");
    EXPECT_STREQ(LykkeKort[0].Tekst[3], " ");
    EXPECT_STREQ(LykkeKort[20].Tekst[1], " ");
    // Card 20 lists NP and nothing else, so the 7 written to DC above must be gone.
    EXPECT_EQ(LykkeKort[20].DC, 0);
    // The table ends at card 29, while the array goes on to 49. Of these cards only 30 and 49, the
    // two ends, were written over above.
    for (int k = 30; k < 50; ++k) {
        SCOPED_TRACE(k);
        const kort& c = LykkeKort[k];
        for (const char* t : c.Tekst)
            EXPECT_STREQ(t, " ");
        EXPECT_EQ(c.DC, 0);
        EXPECT_EQ(c.NP, 0);
        // The leftover values are all 1, so they cannot cancel out and one sum covers the six
        // fields.
        EXPECT_EQ(c.F + c.FI + c.DO + c.BT + c.AT + c.EL, 0);
    }
}
