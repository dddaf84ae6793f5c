// Who may type at the game's waits: whole games run headless in this process with key
// scripts, and at the wait where the script runs out, whose key the game waits for. Also the
// questions of the kept game, and computer players typing at exactly the waits the rule
// gives them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brakvik.h"
#include "keep/game_keeper.h"
#include "machine_fixture.h"
#include "players/computers.h"
#include "players/hands.h"
#include "players/paced_source.h"
#include "view/whose_key.h"

namespace {

using view::Waiting;
using Who = Waiting::Who;

std::string describe(const Waiting& w) {
    switch (w.who) {
    case Who::anyone:
        return "anyone";
    case Who::nobody:
        return "nobody";
    case Who::player:
        break;
    }
    return "player " + std::to_string(w.player);
}

const Waiting anyone{Who::anyone, -1};
Waiting player(int p) {
    return {Who::player, p};
}

// Notes whose key each wait is (as each read of a key is told it); lets the computer
// players type when there are any.
class Watch : public players::Hands {
  public:
    explicit Watch(players::Computers* computers) : computers_(computers) {}
    std::optional<pc::Key> key_for(pc::Machine& m, const Waiting& who, bool free) override {
        waits.push_back(who);
        questions.push_back(view::exchange_question(m));
        std::optional<pc::Key> k = computers_ ? computers_->key_for(m, who, free) : std::nullopt;
        if (k) typed_by_computer.push_back(waits.size() - 1);
        return k;
    }
    bool holds_keyboard(const pc::Machine& m, const Waiting& who) const override {
        return computers_ && computers_->holds_keyboard(m, who);
    }
    std::vector<Waiting> waits;
    std::vector<bool> questions; // the exchange's question at that wait
    std::vector<std::size_t> typed_by_computer; // indices into waits

  private:
    players::Computers* computers_;
};

// Whose key it would be at every frame shown, waits or not (a person's key may come at any
// moment).
class Frames : public QuietHeadless {
  public:
    void present(pc::Machine& m) override {
        shown.emplace_back(m.vga.screen(), view::whose_key(m));
    }
    std::vector<std::pair<pc::Screen, Waiting>> shown;
};

// Help pages, then Ann, Bob and Cid with the smallest limits. With this seed Ann (0) starts
// and her first throw is not a double.
constexpr uint32_t seed = 4;
const std::string help = "<Space><Space>";
const std::string entry = "1000000<Enter>-500000<Enter>Ann<Enter>Bob<Enter>Cid<Enter><Enter>";
const std::string at_menu = help + entry;
// The exchange form filled in: first player, his square, his money, second player, ...
std::string deal(int p1, int cash1, int p2, int cash2) {
    return "<F6>" + std::to_string(p1) + "<Enter>0<Enter>" + std::to_string(cash1) + "<Enter>" +
           std::to_string(p2) + "<Enter>0<Enter>" + std::to_string(cash2) + "<Enter>";
}

class WhoseKey : public MachineTestOn<Frames> {
  protected:
    ~WhoseKey() override { dos::set_current_dir("."); }

    // The whole program with these keys until it ends; its status.
    int play(const std::string& keys, Watch& watch, keep::GameKeeper* keeper = nullptr,
             uint32_t game_seed = seed) {
        dos::set_current_dir(BRAKVIK_BUILD_DIR);
        m.set_fixed_seed(game_seed);
        type(keys);
        players::PacedSource paced(watch);
        m.set_key_source(&paced);
        if (keeper) keeper->install(m);
        int status = -1;
        try {
            brakvik();
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        start_player = StartSpiller;
        if (keeper) keeper->uninstall();
        m.set_key_source(nullptr);
        frigjoer_blokker();
        nullstill_spill();
        return status;
    }

    // Whose key the game waits for when these keys have run out.
    std::optional<Waiting> last_wait(const std::string& keys, keep::GameKeeper* keeper = nullptr) {
        Watch watch(nullptr);
        const int status = play(keys, watch, keeper);
        EXPECT_EQ(status, 3) << "the keys did not run out at a wait";
        if (status != 3 || watch.waits.empty()) return std::nullopt;
        return watch.waits.back();
    }

    bool on_screen(const std::string& text) const {
        for (int y = 1; y <= m.vga.text_rows(); ++y)
            if (row(y).find(text) != std::string::npos) return true;
        return false;
    }

    int start_player = -1;
};

TEST_F(WhoseKey, AtTheGamesWaits) {
    using S = pc::Screen;
    struct Case {
        const char* wait;
        std::string keys;
        S screen;
        const char* shows; // a text on the screen at the wait (text screens)
        Waiting who;
    };
    const std::string bank = at_menu + "<F8>";
    const std::string graph = at_menu + "<F10><F3>";
    const std::string form = at_menu + "<F6>0<Enter>0<Enter>0<Enter>1<Enter>0<Enter>";
    const std::string ruin = at_menu + deal(0, 2000000, 1, 0) + "Y<F1>";
    const std::string riches = at_menu + deal(0, 0, 1, 2000000) + "Y<F1>";
    const Case cases[] = {
        {"the first help page", "", S::text80x25, "Press SPACE for more", anyone},
        {"the second help page", "<Space>", S::text80x25, "Yours", anyone},
        {"the entry's upper limit", help, S::text80x25, "Enter the upper limit", anyone},
        {"the entry's third name, two players entered",
         help + "1000000<Enter>-500000<Enter>Ann<Enter>Bob<Enter>", S::text80x25,
         "Player 3:", anyone},
        {"the current player's menu", at_menu, S::text80x50, "F1 Next", player(0)},
        {"the menu after keys it ignores", at_menu + "x<Up>", S::text80x50, "F1 Next", player(0)},
        {"the second menu bar", at_menu + "<F10>", S::text80x50, "F1 Return", player(0)},
        {"the graph opened from the menu", graph, S::mode13h, nullptr, player(0)},
        {"the menu back from the graph", graph + "<Space>", S::text80x50, "F1 Next", player(0)},
        {"the board view", at_menu + "<F5>", S::unchained320x240, nullptr, player(0)},
        {"the menu back from the board view", at_menu + "<F5><Space>", S::text80x50, "F1 Next",
         player(0)},
        {"the bank's menu", bank, S::text80x50, "Buy stocks     B", player(0)},
        {"the share type to buy", bank + "B", S::text80x50, "What type are you bying", player(0)},
        {"the share type to sell", bank + "S", S::text80x50, "What type are you selling",
         player(0)},
        {"the bank's message after a purchase", bank + "B0<Enter>10<Enter>", S::text80x50,
         "That will cost you $", player(0)},
        {"the loan to take", bank + "L", S::text80x50, "How much do you want:", player(0)},
        {"the loan to pay back", bank + "P", S::text80x50, "How much are you paying:", player(0)},
        {"the exchange form's first field", at_menu + "<F6>", S::text80x50, "EXCHANGE", player(0)},
        {"the exchange form's last field", form, S::text80x50, "EXCHANGE", player(0)},
        {"Y/N of a deal the current player offers", at_menu + deal(0, 0, 1, 0), S::text80x50,
         "Is this correct (Y/N)", player(1)},
        {"Y/N of a deal in which the current player gives", at_menu + deal(2, 0, 0, 0),
         S::text80x50, "Is this correct (Y/N)", player(2)},
        {"Y/N of a deal between two others: the second's", at_menu + deal(1, 0, 2, 0), S::text80x50,
         "Is this correct (Y/N)", player(2)},
        {"the form again after N", at_menu + deal(0, 0, 1, 0) + "N", S::text80x50, "EXCHANGE",
         player(0)},
        {"the menu after a deal", at_menu + deal(0, 0, 1, 0) + "Y", S::text80x50, "F1 Next",
         player(0)},
        {"the end-of-game summary", at_menu + "<F10><F10>", S::text80x50,
         "The one with the best result was", anyone},
        {"the next player's menu", at_menu + "<F1>", S::text80x50, "F1 Next", player(1)},
        {"the throw-out screen", ruin, S::text80x25, "is thrown out of the game", anyone},
        {"the next player's menu after a throw-out", ruin + "<Space>", S::text80x50, "F1 Next",
         player(1)},
        {"the winner's screen", riches, S::text80x25, "We have a winner:", anyone},
        {"the graph after the winner's screen", riches + "<Space>", S::mode13h, nullptr, anyone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        const std::optional<Waiting> got = last_wait(c.keys);
        ASSERT_TRUE(got) << "keys: " << c.keys;
        EXPECT_EQ(pc::screen_name(m.vga.screen()), pc::screen_name(c.screen));
        if (c.shows) {
            EXPECT_TRUE(on_screen(c.shows)) << "not on the screen: " << c.shows;
        }
        EXPECT_EQ(describe(*got), describe(c.who)) << "keys: " << c.keys;
    }
    EXPECT_EQ(start_player, 0) << "the cases are written for Ann's throw";
}

// A wait of the text screens: the keys to it, a text it shows, whose key it is.
struct TextWait {
    const char* wait;
    std::string keys;
    const char* shows;
    Waiting who;
};

TEST_F(WhoseKey, TheQuitQuestionOfTheComfortsIsTheCurrentPlayers) {
    Tilvalg.Komfort = true;
    const TextWait cases[] = {
        {"the question", at_menu + "<F10><F10>", "Quit the game (Y/N)?", player(0)},
        {"the menu after N", at_menu + "<F10><F10>N", "F1 Next", player(0)},
        {"the summary after Y", at_menu + "<F10><F10>Y", "The one with the best result was",
         anyone},
    };
    for (const TextWait& c : cases) {
        SCOPED_TRACE(c.wait);
        const std::optional<Waiting> got = last_wait(c.keys);
        ASSERT_TRUE(got);
        EXPECT_TRUE(on_screen(c.shows)) << "not on the screen: " << c.shows;
        EXPECT_EQ(describe(*got), describe(c.who));
    }
}

TEST_F(WhoseKey, NobodyAtTheBoardOfAThrowTheCurrentPlayerAtHisBoardView) {
    // The opening's black board, then Ann's throw; then her board view.
    last_wait(at_menu);
    const auto boards = [&] {
        std::vector<std::string> who;
        for (const auto& [screen, w] : fe.shown)
            if (screen == pc::Screen::unchained320x240) who.push_back(describe(w));
        fe.shown.clear();
        return who;
    };
    const std::vector<std::string> throw_boards = boards();
    ASSERT_FALSE(throw_boards.empty());
    EXPECT_EQ(throw_boards, std::vector<std::string>(throw_boards.size(), "nobody"));
    last_wait(at_menu + "<F5>");
    EXPECT_EQ(boards().back(), "player 0");
}

TEST_F(WhoseKey, TheKeptGamesQuestionIsAnyonesAndTheGameGoesOnWithItsPlayer) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("brakvik-whose-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const auto keeper_run = [&](const std::string& keys) {
        keep::KeeperOptions o;
        o.dir = dir.string();
        keep::GameKeeper keeper(std::move(o));
        std::string error;
        EXPECT_TRUE(keeper.prepare(error)) << error;
        return last_wait(keys, &keeper);
    };
    // A game kept at Bob's menu.
    ASSERT_TRUE(keeper_run(at_menu + "<F1>"));
    const TextWait cases[] = {
        {"go on with the kept game?", help, "Go on with it (Y/N)?", anyone},
        {"no: the entry", help + "N", "Enter the upper limit", anyone},
        {"yes: the kept game's player at his menu", help + "Y", "F1 Next", player(1)},
    };
    for (const TextWait& c : cases) {
        SCOPED_TRACE(c.wait);
        const std::optional<Waiting> got = keeper_run(c.keys);
        ASSERT_TRUE(got);
        EXPECT_TRUE(on_screen(c.shows)) << "not on the screen: " << c.shows;
        EXPECT_EQ(describe(*got), describe(c.who));
    }
    fs::remove_all(dir);
}

TEST_F(WhoseKey, ComputersTypeAtTheWaitsTheRuleGivesThemAndOnlyThere) {
    // Ann and two computers: Ann's offer to Droid, which Droid answers, then her throws
    // while the computers take theirs. Then Ann and a hard computer, which offers her deals:
    // their questions are hers to answer, and the computer types nothing there.
    const struct {
        const char* script;
        uint32_t seed;
        bool levels;
    } games[] = {{"computer-proposal", 8, true}, {"computer-players", 2, false}};
    for (const auto& g : games) {
        SCOPED_TRACE(g.script);
        std::ifstream file(std::string(BRAKVIK_SOURCE_DIR) + "/tests/scripts/" + g.script +
                           ".keys");
        const std::string keys((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        ASSERT_FALSE(keys.empty());
        Tilvalg.Nivaaer = g.levels;
        Tilvalg.Komfort = g.levels;
        players::Computers computers;
        Watch watch(&computers);
        EXPECT_EQ(play(keys, watch, nullptr, g.seed), 3);
        Tilvalg.Nivaaer = false;
        Tilvalg.Komfort = false;
        ASSERT_FALSE(watch.typed_by_computer.empty());
        std::size_t next = 0, questions = 0;
        for (std::size_t i = 0; i < watch.waits.size(); ++i) {
            const Waiting& w = watch.waits[i];
            const bool computers_wait = w.who == Who::player && w.player != 0;
            const bool typed =
                next < watch.typed_by_computer.size() && watch.typed_by_computer[next] == i;
            if (typed) ++next;
            EXPECT_EQ(typed, computers_wait) << "wait " << i << ": " << describe(w);
            questions += watch.questions[i] && w.who == Who::player && w.player == 0;
        }
        // Ann's two answers to the hard computer's offers (the second where the keys end).
        if (g.levels) {
            EXPECT_EQ(questions, 2u);
        }
    }
}

} // namespace
