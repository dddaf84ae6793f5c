// The paced source on a machine of its own: the pause before each of the computers' keys,
// and on a machine that draws nothing no pause, no delay and no note on the status line.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine_fixture.h"
#include "players/hands.h"
#include "players/paced_source.h"

namespace {

// Counts what it is shown; its clock moves only when the machine waits.
class Watcher : public pc::Frontend {
  public:
    void present(pc::Machine&) override { ++presented; }
    void wait(pc::Machine&, int timeout_ms) override {
        if (timeout_ms < 0) throw pc::ProgramExit{3};
        now_ += static_cast<uint64_t>(timeout_ms);
    }
    uint64_t now_ms() override { return now_; }
    void stdout_text(const char*, std::size_t) override {}
    void show_status(const std::string&) override { ++statuses; }

    int presented = 0;
    int statuses = 0;

  private:
    uint64_t now_ = 0;
};

using PacedSourceTest = MachineTestOn<Watcher>;

// A computer at play (seat 0) typing `keys`, holding the keyboard or not.
class Typing : public players::Hands {
  public:
    bool holds_keyboard(const pc::Machine&, const view::Waiting&) const override { return holds; }
    std::optional<pc::Key> key_for(pc::Machine&, const view::Waiting&, bool free) override {
        if (!free || keys.empty()) return std::nullopt;
        pc::Key k{static_cast<uint8_t>(keys.front()), 0};
        k.computer = true;
        keys.erase(keys.begin());
        return k;
    }
    int playing_computer(const pc::Machine&, const view::Waiting&) const override { return 0; }
    bool holds = true;
    std::string keys;
};

TEST_F(PacedSourceTest, APauseBeforeEachComputersKey) {
    Typing cpu;
    players::PacedSource paced(cpu, players::Pace{300, 0, false});
    m.set_key_source(&paced);
    cpu.keys = "ab";
    type("x");
    const uint64_t t0 = m.millis();
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_EQ(m.millis() - t0, 300u);
    EXPECT_EQ(dos::getch(), 'b');
    EXPECT_EQ(m.millis() - t0, 600u);
    cpu.holds = false;
    EXPECT_EQ(dos::getch(), 'x');
    EXPECT_EQ(m.millis() - t0, 600u) << "a person's key has no pause";
    m.set_key_source(nullptr);
}

TEST_F(PacedSourceTest, NothingOfThePaceOnAMachineThatDrawsNothing) {
    Typing cpu;
    cpu.holds = false;
    players::PacedSource paced(cpu, players::Pace{300, 50, true});
    m.set_key_source(&paced);
    Tilvalg.Komfort = true;
    auto play = [this, &cpu] {
        cpu.keys = "ccc";
        dos::delay(1000);
        dos::clrscr();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dos::getch(), 'c');
        EXPECT_THROW(dos::getch(), pc::ProgramExit); // the front end is waited for
    };
    m.set_drawless(true);
    play();
    EXPECT_EQ(m.millis(), 0u);
    EXPECT_EQ(fe.presented, 0);
    EXPECT_EQ(fe.statuses, 0);
    // Drawing again, the same calls take their time (the pauses too) and show the note.
    m.set_drawless(false);
    play();
    EXPECT_GE(m.millis(), 1900u);
    EXPECT_GT(fe.presented, 0);
    EXPECT_GT(fe.statuses, 0);
    m.set_key_source(nullptr);
}

} // namespace
