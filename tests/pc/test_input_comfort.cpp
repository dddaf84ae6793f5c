// A player's keyboard at a window or a terminal: a new throw starts empty, pastes are fed
// key by key as the program reads; scripted keys are never touched.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "keys/paste.h"
#include "machine_fixture.h"

namespace {

// What a player does during each wait of the program, in order: keys typed and text pasted.
struct Moment {
    std::string keys; // key notation
    std::string paste;
};

class PlayerFrontend : public pc::Frontend {
  public:
    std::deque<Moment> moments;

    void present(pc::Machine&) override {}
    void wait(pc::Machine& m, int timeout_ms) override {
        now_ += static_cast<uint64_t>(timeout_ms > 0 ? timeout_ms : 0);
        if (moments.empty()) {
            if (timeout_ms < 0) throw pc::ProgramExit{3};
            return;
        }
        const Moment mo = moments.front();
        moments.pop_front();
        keys::KeyScript s;
        keys::KeyScriptError err;
        ASSERT_TRUE(keys::parse_key_script(mo.keys, s, err)) << err.message;
        for (const pc::Key& k : s.keys)
            m.type_key(k);
        if (!mo.paste.empty()) m.paste(keys::keys_for_paste(mo.paste));
    }
    uint64_t now_ms() override { return now_; }
    void stdout_text(const char*, std::size_t) override {}

  private:
    uint64_t now_ = 0;
};

using Comfort = MachineTestOn<PlayerFrontend>;

// The function key a menu read gets: 1..10, or 0 for any other key.
int read_fkey() {
    if (dos::getch() != 0) return 0;
    return dos::getch() - 58;
}

TEST_F(Comfort, ADoubleF1EndsOneThrowAndKeysOfTheWalkNeverReachTheNext) {
    fe.moments = {{"<F1><F1>", ""}, {"<F8>", ""}, {"<F2>", ""}};
    EXPECT_EQ(read_fkey(), 1);
    m.start_throw_input(); // the second F1 was still in the buffer
    dos::delay(1000);      // the walk: F8 typed ahead
    m.end_throw_input();   // the play screen
    EXPECT_EQ(read_fkey(), 2);
    EXPECT_FALSE(dos::kbhit());
}

TEST_F(Comfort, UntilThePlayScreenOnlyTheKeyTheProgramWaitsForCounts) {
    // A thrown-out player's notice waits for a key: the first counts, a bounce does not, nor
    // keys typed during the walk.
    fe.moments = {{"<Space><F1>", ""}, {"x<F1>", ""}, {"<F3>", ""}};
    m.start_throw_input();
    EXPECT_EQ(dos::getch(), ' ');
    dos::delay(500);
    m.end_throw_input();
    EXPECT_EQ(read_fkey(), 3);
    // Once the play screen is up, keys typed ahead keep the BIOS buffer's behaviour.
    fe.moments = {{"ab", ""}, {"c", ""}};
    EXPECT_EQ(dos::getch(), 'a');
    dos::delay(10);
    EXPECT_EQ(dos::getch(), 'b');
    EXPECT_EQ(dos::getch(), 'c');
}

TEST_F(Comfort, ScriptedKeysAreNeverDropped) {
    type("<F1><ahead><F1>x");
    EXPECT_EQ(read_fkey(), 1);
    m.start_throw_input();
    dos::delay(1000);
    m.end_throw_input();
    EXPECT_EQ(read_fkey(), 1);
    EXPECT_EQ(dos::getch(), 'x');
}

TEST_F(Comfort, APasteIsReadKeyByKeyPastFifteenAndRecordedAsTyped) {
    std::string recorded;
    m.set_key_listener([&](const pc::Key& k) {
        recorded += k.ahead ? '^' : static_cast<char>(k.ascii == 13 ? '|' : k.ascii);
    });
    fe.moments = {{"", "1000000\r\n-500000\r\nDan\nEve\nFay\n\n"}};
    char buf[21];
    const char* want[] = {"1000000", "-500000", "Dan", "Eve", "Fay", ""};
    for (const char* w : want) {
        ASSERT_EQ(m.read_line(buf, sizeof buf), pc::LineEnd::enter);
        EXPECT_STREQ(buf, w);
        EXPECT_FALSE(dos::kbhit()); // the rest waits for the next read
    }
    EXPECT_FALSE(m.paste_pending());
    EXPECT_EQ(recorded, "1000000|-500000|Dan|Eve|Fay||");
}

TEST_F(Comfort, TypedKeysComeBeforeAPasteAndANewThrowDropsWhatIsLeft) {
    fe.moments = {{"a", "bc"}};
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_EQ(dos::getch(), 'b');
    m.start_throw_input();
    EXPECT_FALSE(m.paste_pending());
    fe.moments = {{"", "during the walk"}, {"<F4>", ""}};
    dos::delay(1000);
    m.end_throw_input();
    EXPECT_EQ(read_fkey(), 4);
}

TEST(PasteKeys, LineBreaksAreEnterAndWhatCannotBeTypedIsDropped) {
    struct Case {
        const char* text;
        std::string want; // '|' for Enter
    } cases[] = {
        {"a\r\nb", "a|b"},
        {"a\rb\n\n", "a|b||"},
        {"\r\r\n", "||"},
        {"Jos\xC3\xA9 \xC3\xB8\t\xE2\x82\xAC", "Jos\x82 \x9B"}, // é, ø; Tab and € dropped
        {"x\xFFy\x01", "xy"},                                 // malformed byte, control
    };
    for (const Case& c : cases) {
        std::string got;
        for (const pc::Key& k : keys::keys_for_paste(c.text)) {
            got += k.ascii == 13 ? '|' : static_cast<char>(k.ascii);
            EXPECT_EQ(k.scan, k.ascii == 13 ? 28 : k.ascii == ' ' ? 57 : 0) << c.text;
        }
        EXPECT_EQ(got, c.want) << c.text;
    }
}

} // namespace
