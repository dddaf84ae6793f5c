// The keeper and the folder it keeps in: what a game from --load does to the game kept there,
// a second keeper of one folder, which neither writes nor removes the first one's game, the
// folder made or refused in plain words, and the hook handles the keeper holds.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "files/folders.h"
#include "files/safe_file.h"
#include "game/hooks.h"
#include "keep/game_keeper.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The tests work on the game's globals, so the fixture takes their state before it changes them
// and loads it back afterwards. kept_ and loaded_ are two whole files made from the same globals
// with other player names; a name found in the folder's file therefore tells which game was
// written.
class KeeperTest : public BoardTest {
  protected:
    KeeperTest()
        : keep_(saved_game_bytes(12)),
          dir_(fs::temp_directory_path() / ("brakvik-keeper-" + std::to_string(getpid()))) {
        // The process id in the name keeps test runs at the same time apart. A folder left by an
        // earlier run with the same id is emptied here, since the tests count on starting with
        // nothing kept.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        AntSpillere = 2;
        OGrense = 1000000;
        NGrense = -500000;
        SpillereMed = 2;
        std::memset(Konk, 0, sizeof Konk);
        // The turn's globals as at a new game's first throw, whatever a test before left.
        SpillerNr = NySpiller = StartSpiller = 0;
        T1 = T2 = Allerede = Valg = UnderValg = RundeNr = 0;
        GateNr = 1;
        // Both calls write their names into Spillere, so the globals are left with Load0 and Load1
        // when the constructor ends.
        kept_ = game_named("Kept");
        loaded_ = game_named("Load");
    }
    ~KeeperTest() override {
        fs::remove_all(dir_);
        load_saved_game(keep_);
    }

    // A kept game at the top of a pass whose players are NAME0 and NAME1.
    Bytes game_named(const char* name) {
        for (int p = 0; p < 2; ++p)
            std::snprintf(Spillere[p].Navn, sizeof Spillere[p].Navn, "%s%d", name, p);
        return keep::continue_file_bytes(keep::port_block_now(m, keep::Resume::throw_start, 0));
    }

    std::string file(const char* name = "continue.sav") const { return (dir_ / name).string(); }
    // Only the bytes of the result are passed on, so whether the file exists has to be asked of
    // the file system, as the case that ends with nothing kept does.
    Bytes kept_file() const {
        return files::read_file(file(), 1 << 20, files::Accept::regular).bytes;
    }
    bool has(const Bytes& f, const char* name) const {
        return std::search(f.begin(), f.end(), name, name + std::strlen(name)) != f.end();
    }
    static void pass() {
        for (const auto& hook : runde_kroker)
            hook();
    }

    Bytes keep_, kept_, loaded_;
    fs::path dir_;
};

TEST_F(KeeperTest, ALoadedGameTakesTheKeptOnesPlaceOnlyWhenItMay) {
    // The loaded game lies in the same folder under a name of its own, so removing continue.sav
    // between the cases leaves it there.
    ASSERT_EQ(files::replace_file(file("loaded.sav"), loaded_), "");
    struct Case {
        const char* what;
        keep::LoadOver over;
        bool kept_before;
        const char* keys;
        bool asked;
        const char* kept_after; // whose game the folder holds after a throw; "" none
    };
    // In the second case x and F1 come before the n: neither may count as a yes, and after the no
    // the loaded game plays on while the file still has Kept0.
    const Case cases[] = {
        {"asked, yes", keep::LoadOver::ask, true, "y", true, "Load0"},
        {"asked, no", keep::LoadOver::ask, true, "x<F1>n", true, "Kept0"},
        {"nothing kept: no question", keep::LoadOver::ask, false, "", false, "Load0"},
        {"a folder named for the run", keep::LoadOver::replace, true, "", false, "Load0"},
        {"never", keep::LoadOver::never, true, "", false, "Kept0"},
        {"never, nothing kept", keep::LoadOver::never, false, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file());
        if (c.kept_before) {
            ASSERT_EQ(files::replace_file(file(), kept_), "");
        }
        // An earlier case's question would still stand on row 5 and be found for a case that asks
        // nothing.
        dos::clrscr();
        keep::KeeperOptions o;
        o.dir = dir_.string();
        o.load_file = file("loaded.sav");
        o.load_over = c.over;
        keep::GameKeeper keeper(std::move(o));
        std::string error;
        ASSERT_TRUE(keeper.prepare(error)) << error;
        keeper.install(m);
        type(c.keys);
        ASSERT_TRUE(foer_hjelp_krok);
        EXPECT_EQ(foer_hjelp_krok(), Start::runde);
        EXPECT_EQ(row(5).find("An unfinished game is kept in this folder.") != std::string::npos,
                  c.asked);
        EXPECT_EQ(std::string(Spillere[0].Navn), "Load0") << "the loaded game plays either way";
        pass();
        const Bytes after = kept_file();
        if (*c.kept_after == '\0') {
            EXPECT_FALSE(fs::exists(file()));
        } else {
            EXPECT_TRUE(has(after, c.kept_after));
        }
        // The hooks sit in global lists; taken out here, they do not run again in the next case's
        // pass().
        keeper.uninstall();
    }
}

TEST_F(KeeperTest, ASecondKeeperOfAFolderNeitherWritesNorRemovesTheGameKeptThere) {
    ASSERT_EQ(files::replace_file(file(), kept_), "");
    keep::KeeperOptions first_options;
    first_options.dir = dir_.string();
    keep::GameKeeper first(first_options);
    std::string error;
    // first holds the folder by prepare() alone and is not installed, so the hooks called below
    // are the second keeper's.
    ASSERT_TRUE(first.prepare(error));

    for (const keep::Begin begin : {keep::Begin::ask, keep::Begin::resume, keep::Begin::fresh}) {
        keep::KeeperOptions o;
        o.dir = dir_.string();
        o.begin = begin;
        keep::GameKeeper second(o);
        ASSERT_TRUE(second.prepare(error));
        second.install(m);
        type("<Space>p");
        EXPECT_EQ(foer_hjelp_krok(), std::nullopt) << "a new game, unkept";
        EXPECT_NE(row(5).find("The game kept in this folder is being played"), std::string::npos);
        EXPECT_EQ(etter_hjelp_krok(), Start::ny) << "nothing asked of a game that is not ours";
        // A pass, the menu and the end of the game are run in turn, and then the file is compared
        // byte for byte with what was put there.
        pass();
        for (const auto& hook : meny_kroker)
            hook();
        slutt_krok();
        EXPECT_EQ(kept_file(), kept_);
        second.uninstall();
    }
}

TEST(StateDir, MadeWithItsParentsOrRefusedInPlainWords) {
    const fs::path dir = fs::temp_directory_path() / ("brakvik-state-" + std::to_string(getpid()));
    fs::remove_all(dir);
    EXPECT_EQ(files::make_state_dir((dir / "a/b").string()), "");
    // The mask drops bits beyond the ordinary permissions; what is left must be 0700, the owner's
    // alone.
    EXPECT_EQ(fs::status(dir / "a/b").permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_EQ(files::replace_file((dir / "a/file").string(), Bytes{1}), "");
    EXPECT_EQ(files::make_state_dir((dir / "a/file").string()), (dir / "a/file").string() + ": not a folder");
    // The refusal names a/file, the part of the path that is in the way, and not the folder asked
    // for.
    EXPECT_EQ(files::make_state_dir((dir / "a/file/c").string()), (dir / "a/file").string() + ": not a folder");
    EXPECT_NE(files::make_state_dir(""), "");
    fs::remove_all(dir);
}

TEST(Hooks, EachHandleTakesOutItsOwnEntryOnly) {
    std::vector<std::function<void()>> list;
    std::function<int()> slot;
    std::string calls;
    {
        game::Hook a = game::Hook::add<void>(list, [&] { calls += 'a'; });
        // optional lets this handle end before the others, in the middle of the list.
        std::optional<game::Hook> b = game::Hook::add<void>(list, [&] { calls += 'b'; });
        game::Hook c = game::Hook::add<void>(list, [&] { calls += 'c'; });
        b.reset(); // out of order: a and c stay
        for (const auto& f : list)
            f();
        EXPECT_EQ(calls, "ac");
        game::Hook s = game::Hook::set<int>(slot, [] { return 1; });
        {
            // Setting a filled slot replaces its function; when this handle ends, the slot is
            // empty and does not go back to the function returning 1.
            game::Hook replaced = game::Hook::set<int>(slot, [] { return 2; });
            EXPECT_EQ(slot(), 2);
        }
        EXPECT_FALSE(slot) << "the handle of what the slot held emptied it";
        slot = [] { return 3; };
    } // s goes: the slot holds another's function now, which stays
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot(), 3);
}

} // namespace
