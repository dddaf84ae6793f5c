// The saved-game file: its byte layout, a save and load round trip, files that end at a
// block boundary, and truncated or corrupt files that must leave the game untouched.
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "lagring.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Where each block ends.
constexpr std::size_t block_end[12] = {2,    506,  2597, 2637, 3137,  3141,
                                       3145, 3147, 3149, 3161, 10841, 10843};

// Offsets of records and fields in the file.
constexpr std::size_t player_at(int p) {
    // The player count takes the first 2 bytes and six records of 84 follow, so player 1 starts at
    // 86 and the block ends at 506.
    return 2 + 84 * static_cast<std::size_t>(p);
}
constexpr std::size_t square_at(int g) {
    // There are 41 records of 51 bytes, squares 0 to 40, which end at 506 + 2091 = 2597.
    return 506 + 51 * static_cast<std::size_t>(g);
}
constexpr std::size_t stock_at(int a) {
    // The ten stock records start after the 40-byte name table and end at 3137.
    return 2637 + 50 * static_cast<std::size_t>(a);
}

void put16(Bytes& b, std::size_t at, int16_t v) {
    b[at] = static_cast<uint8_t>(v);
    // Converting to unsigned before the shift gives the plain high byte for negative values too:
    // -1 is stored as FF FF.
    b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
void put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Each byte is widened to 32 unsigned bits before the shift, because a byte of 0x80 or more moved
// up by 24 would not fit a signed int. Callers cast the result where the field is signed.
uint32_t get32(const Bytes& b, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}
int16_t get16(const Bytes& b, std::size_t at) {
    // The cast brings the sign back: bytes FF FF make 65535, which becomes -1.
    return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

} // namespace

// Save and load work on the game's globals and on brakvik.sav in the current directory. The
// fixture therefore gives each test a directory of its own and state A to start from, and puts the
// globals back afterwards.
class SaveFileTest : public BoardTest {
protected:
    SaveFileTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("brakvik-sav-" + std::to_string(::getpid()))) {
        // The directory has to exist before it becomes the current one. The process id in its name
        // keeps test programs that run at the same time apart.
        std::filesystem::create_directories(dir_);
        dos::set_current_dir(dir_.string());
        // The snapshot must be taken before set_state_a changes the globals, or the destructor
        // would bring back state A.
        keep_ = saved_game_bytes(12);
        // The name is kept separately because loading skips the name table, so keep_ cannot
        // restore it.
        std::strcpy(navn_foer_, Navn[0].Navn);
        set_state_a();
    }
    ~SaveFileTest() override {
        dos::set_current_dir(".");
        // Removing the directory with its file matters to the next test too: it uses the same
        // path, and MissingFileFails counts on finding no file.
        std::filesystem::remove_all(dir_);
        load_saved_game(keep_); // the globals other tests rely on
        std::strcpy(Navn[0].Navn, navn_foer_);
    }

    // A game in progress: two players, a few squares owned and built, shares, history.
    static void set_state_a() {
        AntSpillere = 2;
        std::strcpy(Spillere[0].Navn, "Anne");
        std::strcpy(Spillere[1].Navn, "Bjorn");
        // Negative amounts here and below check that the sign survives the file.
        Spillere[0].Cash = -1234;
        Spillere[1].Cash = 987654;
        Spillere[1].NPos = 19;
        Spillere[1].GPos = 12;
        Spillere[0].Aksjer[3] = 40;
        Spillere[1].Laan = 54080;
        Spillere[1].Resultat = -20000;
        eie(19, 0, 2);
        eie(40, 1, 0, 1);
        GateInfo[19].Inn = 20000;
        GateInfo[40].Ut = 120000;
        Aksjer[3].KPris = 123.4f;
        Aksjer[3].Volum = 960;
        OGrense = 1000000;
        NGrense = -500000;
        SpillerNr = 1;
        NySpiller = 0;
        Konk[1] = 0;
        Resultater[0][0] = 5;
        Resultater[1][158] = -7;
        RundeNr = 42;
    }
    // Another state, different in every block.
    static void set_state_b() {
        // Only some fields are set and the others keep what they held, so tests take their
        // snapshot of this state after the call.
        AntSpillere = 4;
        std::strcpy(Spillere[0].Navn, "Other");
        Spillere[0].Cash = 1;
        // Player 5 lies beyond the player count of 4; his record is still saved and loaded, as the
        // file holds six records in any case.
        Spillere[5].NPos = 33;
        eie(19, -1);
        GateInfo[40].Ut = 7;
        Aksjer[3].KPris = 7.5f;
        Aksjer[9].Volum = 1;
        OGrense = 2000000;
        NGrense = -1;
        SpillerNr = 3;
        NySpiller = 1;
        Konk[2] = 1;
        Resultater[0][0] = 99;
        Resultater[5][319] = 1;
        RundeNr = 159;
    }

    void write_file(const Bytes& b) const {
        // Truncating matters where a test writes several files in turn: a short file must not keep
        // the tail of a longer one.
        std::ofstream f(dir_ / "brakvik.sav", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Bytes read_file() const {
        std::ifstream f(dir_ / "brakvik.sav", std::ios::binary);
        // Stream buffer iterators hand over the raw bytes, white space included. A missing file
        // gives an empty vector.
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }

    std::filesystem::path dir_;
    Bytes keep_;
    char navn_foer_[20];
};

TEST_F(SaveFileTest, SaveWritesPlayersAndSquaresFieldByField) {
    lagrespill();
    const Bytes f = read_file();
    // lagrespill writes the first three blocks, 2 + 504 + 2091 bytes, and nothing of the later
    // ones.
    ASSERT_EQ(f.size(), 2597u) << "six player records whatever the number of players";
    EXPECT_EQ(f, saved_game_bytes(3));
    EXPECT_EQ(get16(f, 0), 2);
    EXPECT_EQ(std::memcmp(&f[player_at(1)], "Bjorn\0", 6), 0);
    EXPECT_EQ(static_cast<int32_t>(get32(f, player_at(0) + 12)), -1234);
    EXPECT_EQ(f[player_at(1) + 46], 1) << "HattNr";
    EXPECT_EQ(f[player_at(1) + 47], 19) << "NPos";
    EXPECT_EQ(f[player_at(1) + 48], 12) << "GPos";
    // Holdings are 16 bits each from offset 56, so stock 3 is at 62 and the ten of them end at 76,
    // where the loan begins.
    EXPECT_EQ(get16(f, player_at(0) + 56 + 2 * 3), 40) << "holding of stock 3";
    EXPECT_EQ(get32(f, player_at(1) + 76), 54080u) << "Laan";
    EXPECT_EQ(static_cast<int32_t>(get32(f, player_at(1) + 80)), -20000) << "Resultat";
    EXPECT_EQ(get32(f, square_at(19) + 8), 20000u) << "Leie2 of Gabels gate";
    EXPECT_EQ(get32(f, square_at(19) + 28), 9000u) << "Pans";
    EXPECT_EQ(f[square_at(19) + 32], 30) << "R";
    EXPECT_EQ(get16(f, square_at(19) + 35), 0) << "owner";
    EXPECT_EQ(get16(f, square_at(19) + 37), 4) << "Serie";
    EXPECT_EQ(get16(f, square_at(19) + 39), 2) << "Hus";
    EXPECT_EQ(get16(f, square_at(40) + 41), 1) << "Hotell";
    EXPECT_EQ(get16(f, square_at(0) + 35), -1) << "square 0 has no owner";
    // The fields are packed without padding: this 32-bit value sits at the odd offset 43 and the
    // next at 47, which ends the record at 51. Reading through get32 avoids any need for
    // alignment.
    EXPECT_EQ(get32(f, square_at(19) + 43), 20000u) << "Inn";
    EXPECT_EQ(get32(f, square_at(40) + 47), 120000u) << "Ut";
}

TEST_F(SaveFileTest, LaterBlocksLayout) {
    // Twelve blocks are the full format, more than lagrespill puts in its file, so this layout is
    // checked on the bytes in memory.
    const Bytes f = saved_game_bytes(12);
    ASSERT_EQ(f.size(), 10843u);
    // The name table is written as 40 zero bytes, whatever the names are.
    for (std::size_t i = 2597; i < 2637; ++i)
        EXPECT_EQ(f[i], 0) << i;
    EXPECT_EQ(std::bit_cast<float>(get32(f, stock_at(3))), 123.4f);
    EXPECT_EQ(std::memcmp(&f[stock_at(3) + 26], Aksjer[3].Navn, 20), 0);
    EXPECT_EQ(get16(f, stock_at(3) + 46), 960) << "Volum";
    EXPECT_EQ(get16(f, stock_at(3) + 48), 3) << "Nr";
    EXPECT_EQ(get32(f, 3137), 1000000u);
    EXPECT_EQ(static_cast<int32_t>(get32(f, 3141)), -500000);
    EXPECT_EQ(get16(f, 3145), 1);
    EXPECT_EQ(get16(f, 3147), 0);
    EXPECT_EQ(get32(f, 3161), 5u);
    // Each player has a row of 320 four-byte results, so slot 158 of player 1 is entry 478, at
    // 3161 + 1912 = 5073.
    EXPECT_EQ(static_cast<int32_t>(get32(f, 3161 + 4 * (320 + 158))), -7);
    EXPECT_EQ(get16(f, 10841), 42);
}

TEST_F(SaveFileTest, RoundTripRestoresPlayersAndSquaresOnly) {
    const Bytes a = saved_game_bytes(12);
    lagrespill();
    // The globals must differ from the saved state before loading, or a load that did nothing
    // would pass.
    set_state_b();
    const Bytes b = saved_game_bytes(12);
    ASSERT_TRUE(loadespill());
    // Blocks 1 to 3 come back byte for byte; the file has nothing of the rest.
    Bytes want(a.begin(), a.begin() + 2597);
    want.insert(want.end(), b.begin() + 2597, b.end());
    EXPECT_EQ(saved_game_bytes(12), want);
}

// A file may end after any whole block, and even an empty one loads and changes nothing. The
// expected state is the first n bytes of A followed by state B from there on.
TEST_F(SaveFileTest, EveryBlockBoundaryLoadsTheBlocksBeforeIt) {
    const Bytes a = saved_game_bytes(12);
    for (std::size_t n : {std::size_t{0}, block_end[0], block_end[1], block_end[2], block_end[3],
                          block_end[4], block_end[5], block_end[6], block_end[7], block_end[8],
                          block_end[9], block_end[10], block_end[11]}) {
        SCOPED_TRACE(n);
        // The pass before has put blocks of A into the globals, so B must be set again for the
        // untouched part to be told from the loaded part.
        set_state_b();
        const Bytes b = saved_game_bytes(12);
        write_file(Bytes(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_TRUE(loadespill());
        Bytes want(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
        want.insert(want.end(), b.begin() + static_cast<std::ptrdiff_t>(n), b.end());
        EXPECT_EQ(saved_game_bytes(12), want);
    }
    // Bytes after the last block are never read.
    set_state_b();
    Bytes longer = a;
    longer.insert(longer.end(), 5, 0xEE);
    write_file(longer);
    ASSERT_TRUE(loadespill());
    EXPECT_EQ(saved_game_bytes(12), a);
}

TEST_F(SaveFileTest, NameTableBlockIsSkipped) {
    Bytes f = saved_game_bytes(12);
    // Saved files have zeros here; a filler that is not zero shows whether the load takes anything
    // from the block.
    for (std::size_t i = 2597; i < 2637; ++i)
        f[i] = 0xAB;
    std::strcpy(Navn[0].Navn, "kept");
    char* const buffer = Navn[0].Navn;
    write_file(f);
    ASSERT_TRUE(loadespill());
    // The address is checked as well as the text, since the load must not replace the buffer
    // itself with bytes from the file.
    EXPECT_EQ(Navn[0].Navn, buffer);
    EXPECT_STREQ(Navn[0].Navn, "kept");
}

TEST_F(SaveFileTest, TruncatedFilesChangeNothing) {
    const Bytes a = saved_game_bytes(12);
    set_state_b();
    const Bytes b = saved_game_bytes(12);
    // These lengths all stop inside a block. At 507 the first two blocks are complete, yet nothing
    // of them may be taken over, so the file has to be checked to its end before any global
    // changes.
    for (std::size_t n : {1, 3, 100, 505, 507, 2596, 2598, 2636, 2700, 3140, 3146, 3160, 3162,
                          10000, 10840, 10842}) {
        SCOPED_TRACE(n);
        write_file(Bytes(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_FALSE(loadespill());
        EXPECT_EQ(saved_game_bytes(12), b);
    }
}

TEST_F(SaveFileTest, MissingFileFails) {
    const Bytes before = saved_game_bytes(12);
    EXPECT_FALSE(loadespill());
    EXPECT_EQ(saved_game_bytes(12), before);
}

TEST_F(SaveFileTest, ValuesOutOfRange) {
    // Passes a float's bit pattern to put32, so NaN and the infinities reach the file exactly.
    const auto f32 = [](float v) { return std::bit_cast<uint32_t>(v); };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        bool loads;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Many limits are tested on both sides: owner 5 is the last player and loads, 6 does not.
    // Records of players beyond the count are checked too, as NPos 41 for player 5 shows. Names
    // need their terminator inside the field, so 11 letters are the most that fit the 12 bytes.
    const Case cases[] = {
        {"player count 6", [](Bytes& f) { put16(f, 0, 6); }, true},
        {"player count 0", [](Bytes& f) { put16(f, 0, 0); }, true},
        {"player count 7", [](Bytes& f) { put16(f, 0, 7); }, false},
        {"player count -1", [](Bytes& f) { put16(f, 0, -1); }, false},
        {"NPos 40", [](Bytes& f) { f[player_at(5) + 47] = 40; }, true},
        {"NPos 41", [](Bytes& f) { f[player_at(5) + 47] = 41; }, false},
        {"GPos 255", [](Bytes& f) { f[player_at(0) + 48] = 255; }, false},
        {"HattNr 6", [](Bytes& f) { f[player_at(2) + 46] = 6; }, false},
        {"holding 1000", [](Bytes& f) { put16(f, player_at(1) + 56, 1000); }, true},
        {"holding 1001", [](Bytes& f) { put16(f, player_at(1) + 56, 1001); }, false},
        {"holding -1", [](Bytes& f) { put16(f, player_at(1) + 74, -1); }, false},
        {"player name unterminated", [](Bytes& f) { std::memset(&f[player_at(4)], 'x', 12); },
         false},
        {"player name of 11 letters",
         [](Bytes& f) { std::memcpy(&f[player_at(4)], "Elevenchars", 12); }, true},
        {"owner 5", [](Bytes& f) { put16(f, square_at(40) + 35, 5); }, true},
        {"owner 6", [](Bytes& f) { put16(f, square_at(40) + 35, 6); }, false},
        {"owner -2", [](Bytes& f) { put16(f, square_at(0) + 35, -2); }, false},
        {"houses 4", [](Bytes& f) { put16(f, square_at(19) + 39, 4); }, true},
        {"houses 5", [](Bytes& f) { put16(f, square_at(19) + 39, 5); }, false},
        {"houses -1", [](Bytes& f) { put16(f, square_at(19) + 39, -1); }, false},
        {"hotels 2", [](Bytes& f) { put16(f, square_at(40) + 41, 2); }, false},
        {"volume 0", [](Bytes& f) { put16(f, stock_at(9) + 46, 0); }, true},
        {"volume 1001", [](Bytes& f) { put16(f, stock_at(9) + 46, 1001); }, false},
        {"volume -5", [&](Bytes& f) { put16(f, stock_at(0) + 46, -5); }, false},
        {"price NaN", [&](Bytes& f) { put32(f, stock_at(2), f32(std::nanf(""))); }, false},
        {"high +inf", [&](Bytes& f) { put32(f, stock_at(2) + 12, f32(inf)); }, false},
        {"low -inf", [&](Bytes& f) { put32(f, stock_at(2) + 16, f32(-inf)); }, false},
        {"step NaN", [&](Bytes& f) { put32(f, stock_at(2) + 22, f32(std::nanf(""))); }, false},
        {"price 1e9", [&](Bytes& f) { put32(f, stock_at(2) + 4, f32(1e9f)); }, false},
        {"price 0", [&](Bytes& f) { put32(f, stock_at(2), f32(0.0f)); }, true},
        {"steps left 30", [](Bytes& f) { put16(f, stock_at(1) + 20, 30); }, false},
        {"price list row 10", [](Bytes& f) { put16(f, stock_at(1) + 48, 10); }, false},
        {"stock name unterminated", [](Bytes& f) { std::memset(&f[stock_at(7) + 26], 'y', 20); },
         false},
        {"whose turn 6", [](Bytes& f) { put16(f, 3145, 6); }, false},
        {"history slot 159", [](Bytes& f) { put16(f, 10841, 159); }, true},
        {"history slot 160", [](Bytes& f) { put16(f, 10841, 160); }, false},
        {"history slot -1", [](Bytes& f) { put16(f, 10841, -1); }, false},
    };
    const Bytes a = saved_game_bytes(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_state_b();
        const Bytes b = saved_game_bytes(12);
        // A fresh copy of the valid file gets one change, so a refusal can only come from that
        // field.
        Bytes f = a;
        c.change(f);
        write_file(f);
        EXPECT_EQ(loadespill(), c.loads);
        // A load that succeeds must take over every block, the changed value included; a refused
        // one must leave state B complete, even where the bad field stands in the last block.
        EXPECT_EQ(saved_game_bytes(12), c.loads ? f : b);
        // An accepted odd value, such as the long name of player 4, is in a field set_state_b does
        // not write and would otherwise stay for the following cases.
        load_saved_game(a);
    }
}
