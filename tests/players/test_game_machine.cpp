// The game's machine of a run: bound with its hands, seed, switches, script and recording
// while it lives; the DOS calls unbound and the switches as they were when it goes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "frontends/headless/headless_frontend.h"
#include "keys/keyscript.h"
#include "pc/dos.h"
#include "players/game_machine.h"
#include "players/hands.h"
#include "tilvalg.h"

namespace {

// Types 'c' whenever it is asked.
class Typing : public players::Hands {
  public:
    bool holds_keyboard(const pc::Machine&, const view::Waiting&) const override { return false; }
    std::optional<pc::Key> key_for(pc::Machine&, const view::Waiting&, bool free) override {
        // With nothing returned the read goes on to the script, which is how 'x' follows 'c'
        // below.
        if (!free || left == 0) return std::nullopt;
        --left;
        return pc::Key{'c', 0};
    }
    int left = 1;
};

TEST(GameMachine, SetUpForARunAndLeftAsItWas) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("brakvik-setup-" + std::to_string(getpid()));
    keys::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.open(file.string(), error)) << error;
    frontends::HeadlessFrontend fe(false);
    Typing hands;
    // The reverse of the {true, false} given to the game below, so that both the setting and the
    // putting back show in the checks.
    Tilvalg = {false, true};
    {
        keys::KeyScript script;
        keys::KeyScriptError err;
        ASSERT_TRUE(keys::parse_key_script("xy", script, err));
        // Declared last in the block, so it is destroyed first, while the script, hands, front end
        // and recording still exist.
        players::GameMachine game(fe, players::GameSetup{hands, {}, ".", 77, {true, false},
                                                         script.keys, &recording});
        EXPECT_EQ(&dos::machine(), &game.machine());
        EXPECT_TRUE(Tilvalg.Komfort);
        EXPECT_FALSE(Tilvalg.Nivaaer);
        EXPECT_EQ(dos::getch(), 'c') << "the hands come first";
        EXPECT_EQ(dos::getch(), 'x');
        dos::randomize();
        const int first = dos::rand();
        // Seeding by hand with the setup's 77 must give the same first number as randomize did.
        game.machine().rng.seed(77);
        EXPECT_EQ(dos::rand(), first) << "randomize takes the run's seed";
    }
    EXPECT_EQ(dos::detail::bound, nullptr);
    EXPECT_FALSE(Tilvalg.Komfort);
    EXPECT_TRUE(Tilvalg.Nivaaer);
    // The switches are global: cleared here so that later tests don't inherit them.
    Tilvalg = {};
    // Closed before the file is read back, so that all the keys are in it.
    recording.close();
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keys from the hands and the script are both recorded, in the order read; 'y' was never asked
    // for, so it is absent.
    EXPECT_EQ(text, keys::key_script_header(77, true, false) + "c x ");
    fs::remove(file);
}

} // namespace
