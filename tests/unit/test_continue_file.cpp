// The unfinished game's file: a round trip through the game state and the machine, every
// kind of bad file refused with its reason, the state folder's rule, and the atomic replace.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/continue_file.h"
#include "app/state_dir.h"
#include "board_fixture.h"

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

    Bytes good(app::Resume where = app::Resume::menu) {
        app::PortBlock b = app::port_block_now(m, where, 1700000000);
        b.throws = 41;
        return app::continue_file_bytes(b);
    }

    static void fix_crc(Bytes& f) {
        const uint32_t c =
            static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), f.data(), app::continue_file_size - 4));
        for (int i = 0; i < 4; ++i)
            f[app::continue_file_size - 4 + i] = static_cast<uint8_t>(c >> (8 * i));
    }

    Bytes keep_;
};

TEST_F(ContinueFileTest, GoesOnWithEverythingItKept) {
    SpillerSlag[2] = Spillerslag::maskin;
    const Bytes file = good();
    ASSERT_EQ(file.size(), 10843u + 61u + players::Computers::notes_size);
    const Bytes blocks = saved_game_bytes(12);
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), file.begin()));
    EXPECT_EQ(std::string(file.begin() + port_at, file.begin() + port_at + 8), "BRAKVIKP");

    app::ContinueFile f;
    ASSERT_EQ(app::read_continue_file(file, true, f), "");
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
    EXPECT_EQ(app::apply_continue_file(f, m), Start::meny);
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

TEST(ContinueFileCrc, IsZlibsCrc32) {
    for (const std::string& text :
         {std::string(), std::string("123456789"), std::string(1000, '\xA5')}) {
        const auto* p = reinterpret_cast<const uint8_t*>(text.data());
        EXPECT_EQ(app::crc32_of({p, text.size()}),
                  crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(text.size())))
            << text.size();
    }
    const std::string check = "123456789";
    EXPECT_EQ(app::crc32_of({reinterpret_cast<const uint8_t*>(check.data()), check.size()}),
              0xCBF43926u);
}

TEST_F(ContinueFileTest, TheTwelveBlocksAloneGoOnAtTheTopOfAPass) {
    const Bytes file = good();
    const Bytes blocks(file.begin(), file.begin() + saved_game_size);
    app::ContinueFile f;
    EXPECT_EQ(app::read_continue_file(blocks, true, f), "too short");
    ASSERT_EQ(app::read_continue_file(blocks, false, f), "");
    EXPECT_FALSE(f.port);
    SpillereMed = 0;
    m.rng.seed(5);
    EXPECT_EQ(app::apply_continue_file(f, m), Start::runde);
    EXPECT_EQ(SpillereMed, 3);
    EXPECT_EQ(m.rng.state(), 5u); // as seeded at start
    EXPECT_EQ(app::read_continue_file(saved_game_bytes(3), false, f), "too short"); // lagrespill's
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
        {"a newer version", [](Bytes& f) { f[port_at + 8] = 2; }, true, "version 2"},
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
        {"a player of an unknown kind", [](Bytes& f) { f[port_at + 12] = 2; }, true,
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
        app::ContinueFile out;
        EXPECT_EQ(app::read_continue_file(f, true, out), c.why) << c.what;
    }
    EXPECT_EQ(saved_game_bytes(12), before); // checking never touches the game
}

TEST(StateDir, FollowsTheXdgRulesAndTheOption) {
    struct Case {
        std::optional<std::string> option;
        const char* xdg;
        const char* home;
        const char* want;
    } cases[] = {
        {"here", "/st", "/home/a", "here"},
        {std::nullopt, "/st/", "/home/a", "/st/brakvik"},
        {std::nullopt, "relative", "/home/a", "/home/a/.local/state/brakvik"},
        {std::nullopt, nullptr, "/home/a", "/home/a/.local/state/brakvik"},
        {std::nullopt, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::state_dir(c.option, c.xdg, c.home), c.want) << c.want;
}

TEST(ReplaceFile, LeavesTheWholeNewFileOrSaysWhy) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("brakvik-keep-" + std::to_string(getpid()));
    fs::remove_all(dir);
    EXPECT_EQ(app::make_state_dir((dir / "a/b").string()), "");
    const std::string d = (dir / "a/b").string();
    EXPECT_EQ(fs::status(d).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const Bytes& content : {Bytes(10904, 1), Bytes{2, 3}}) {
        ASSERT_EQ(app::replace_file(d, "continue.sav", content), "");
        EXPECT_EQ(app::read_whole_file(d + "/continue.sav"), content);
        EXPECT_FALSE(fs::exists(d + "/continue.sav.tmp"));
    }
    // A folder under a file can neither be made nor written.
    const std::string under_file = d + "/continue.sav/x";
    EXPECT_NE(app::make_state_dir(under_file), "");
    EXPECT_NE(app::replace_file(under_file, "continue.sav", Bytes{1}), "");
    fs::remove_all(dir);
}

} // namespace
