// The machine as the game uses it: keyboard, console output, line input, recording, time.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "keys/codes.h"
#include "machine_fixture.h"
#include "pc/random.h"

namespace {

using Machine = MachineTest;

TEST_F(Machine, ExtendedKeyIsZeroThenScanCodeWithSecondByteWaiting) {
    type("<F1>a");
    EXPECT_EQ(dos::getch(), 0);
    EXPECT_TRUE(dos::kbhit());
    EXPECT_EQ(dos::getch(), keys::scan::f1);
    EXPECT_FALSE(dos::kbhit()); // scripted keys are typed only when the program waits
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_THROW(dos::getch(), pc::ProgramExit);
}

TEST_F(Machine, KeyboardBufferKeepsFifteenKeys) {
    for (int i = 0; i < 20; ++i)
        m.type_key(pc::Key{static_cast<uint8_t>('a' + i), 0});
    EXPECT_EQ(m.keyboard.size(), 15);
    std::string got;
    while (dos::kbhit())
        got += static_cast<char>(dos::getch());
    EXPECT_EQ(got, "abcdefghijklmno");
}

TEST_F(Machine, ConioWrapsAtColumnEightyAndScrollsInTheCurrentAttribute) {
    dos::textattr(0x2E);
    dos::clrscr();
    dos::gotoxy(79, 25);
    dos::cputs("XYZ");
    EXPECT_EQ(text_at(79, 24, 2), "XY");
    EXPECT_EQ(text_at(1, 25, 1), "Z");
    EXPECT_EQ(attr_at(2, 25), 0x2E);
    EXPECT_EQ(dos::wherex(), 2);
    EXPECT_EQ(dos::wherey(), 25);
}

TEST_F(Machine, ConioStringsActAsTheirCharactersOneByOne) {
    // A string goes out in one piece until a control or the line's end; the screen and the
    // cursor must be what putch leaves, character by character.
    const std::string text = "ab\ncd\r\bxy\a" + std::string(150, 'w') + "\b\bend\n\n";
    auto screen = [&] {
        std::string s;
        for (int y = 1; y <= 25; ++y) {
            const std::string chars = row(y);
            for (int x = 1; x <= 80; ++x) {
                s += chars[static_cast<std::size_t>(x - 1)];
                s += static_cast<char>(attr_at(x, y));
            }
        }
        return s + std::to_string(dos::wherex()) + "," + std::to_string(dos::wherey());
    };
    for (int start_row : {3, 24}) {
        SCOPED_TRACE(start_row);
        dos::textattr(0x1F);
        dos::clrscr();
        dos::gotoxy(70, start_row);
        for (char c : text)
            dos::putch(c);
        const std::string by_putch = screen();
        dos::clrscr();
        dos::gotoxy(70, start_row);
        dos::cputs(text.c_str());
        EXPECT_EQ(screen(), by_putch);
    }
}

// Numbers are written without the C formatter where the format allows: the text must be
// the formatter's, at every width, sign and extreme; other formats go to the formatter.
TEST_F(Machine, CprintfNumbersAsTheFormatterWritesThem) {
    struct Case {
        const char* fmt;
        long value;
        bool is_long;
    };
    const Case cases[] = {
        {"%d", 0, false},          {"%d", -7, false},          {"%d,", 42, false},
        {"%d", INT_MIN, false},    {"%d", INT_MAX, false},     {"Player %d:", 3, false},
        {"%6ld", 0, true},         {"%6ld", -12345, true},     {"%6ld", -123456, true},
        {"%6ld", 1234567, true},   {"%8ld", LONG_MIN, true},   {"%8ld", LONG_MAX, true},
        {"%8ld", -1, true},        {"%12d", INT_MIN, false},   {"%i|", -5, false},
        {"%05d", -42, false},      {"%-6d|", 42, false},       {"%+d", 42, false},
        {"%x", 255, false},        {"%%%d", 9, false},         {"%2d", -5, false},
        {"%d%%", 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        char want[200];
        int written;
        dos::clrscr();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        if (c.is_long) {
            std::snprintf(want, sizeof want, c.fmt, c.value);
            written = dos::cprintf(c.fmt, c.value);
        } else {
            std::snprintf(want, sizeof want, c.fmt, static_cast<int>(c.value));
            written = dos::cprintf(c.fmt, static_cast<int>(c.value));
        }
#pragma GCC diagnostic pop
        EXPECT_EQ(written, static_cast<int>(std::strlen(want)));
        EXPECT_EQ(row(1).substr(0, std::strlen(want)), want);
        EXPECT_EQ(dos::wherex(), static_cast<int>(std::strlen(want)) + 1);
    }
}

TEST_F(Machine, GotoxyOffTheScreenIsIgnored) {
    dos::gotoxy(5, 6);
    dos::gotoxy(81, 1);
    dos::gotoxy(1, 26);
    EXPECT_EQ(dos::wherex(), 5);
    EXPECT_EQ(dos::wherey(), 6);
}

TEST_F(Machine, StdoutIsTheTeletypeAndKeepsCellColours) {
    dos::textattr(15);
    dos::clrscr();
    dos::printf("ab\ncd %d%%", 7);
    EXPECT_EQ(text_at(1, 1, 2), "ab");
    EXPECT_EQ(text_at(1, 2, 6), "cd 7% ");
    EXPECT_EQ(attr_at(1, 2), 15);
    EXPECT_EQ(fe.stdout_log(), "ab\ncd 7%");
    // Code page 865 goes out as UTF-8.
    dos::printf("\x8A\x92");
    EXPECT_EQ(fe.stdout_log().substr(fe.stdout_log().size() - 4), "\xC3\xA8\xC3\x86");
}

TEST_F(Machine, StdoutOnScreenStartsAfreshWhenTheScreenIsCleared) {
    struct Case {
        const char* what;
        void (*clear)();
    } cases[] = {
        {"mode 3", [] { dos::textmode(3); }},
        {"80x50", [] { dos::textmode(64); }},
        {"mode 13h", [] { dos::bios_setmode(0x13); }},
        {"clrscr", [] { dos::clrscr(); }},
    };
    for (const Case& c : cases) {
        dos::printf("help page\n");
        c.clear();
        EXPECT_EQ(m.stdout_on_screen(), "") << c.what;
        dos::printf("farewell\n");
        EXPECT_EQ(m.stdout_on_screen(), "farewell\n") << c.what;
    }
    dos::gotoxy(1, 1);
    dos::cputs("conio"); // the screen's own text is not standard output
    EXPECT_EQ(m.stdout_on_screen(), "farewell\n");
}

TEST_F(Machine, TeletypeScrollsTheWholeScreen) {
    dos::gotoxy(1, 25);
    dos::printf("last\n");
    EXPECT_EQ(text_at(1, 24, 4), "last");
    EXPECT_EQ(dos::wherey(), 25);
}

TEST_F(Machine, LineInputEchoesEditsAndNeverGrowsPastItsBuffer) {
    dos::textattr(0x40);
    dos::gotoxy(10, 3);
    type("ab<BS>c<F5><Left>defghij<Enter>");
    char buf[6];
    EXPECT_EQ(m.read_line(buf, sizeof buf), pc::LineEnd::enter);
    EXPECT_STREQ(buf, "acdef");
    EXPECT_EQ(text_at(10, 3, 6), "acdef ");
    EXPECT_EQ(attr_at(10, 3), 0x40);
    EXPECT_EQ(dos::wherey(), 3); // Enter does not move to another line
    type("xy<Esc>");
    EXPECT_EQ(m.read_line(buf, sizeof buf), pc::LineEnd::escape);
}

TEST_F(Machine, NumbersAreSigned32BitOrRefused) {
    struct Case {
        const char* keys;
        bool ok;
        int32_t value;
    } cases[] = {
        {"1000000<Enter>", true, 1000000},
        {"-500000<Enter>", true, -500000},
        {"<Space><Space>42<Space><Enter>", true, 42},
        {"2147483647<Enter>", true, 2147483647},
        {"-2147483648<Enter>", true, INT32_MIN},
        {"2147483648<Enter>", false, 0},
        {"99999999999999<Enter>", false, 0},
        {"-<Enter>", false, 0},
        {"+<Enter>", false, 0},
        {"<Enter>", false, 0},
        {"abc<Enter>", false, 0},
        {"12abc<Enter>", false, 0},
        {"1<Space>2<Enter>", false, 0},
    };
    for (const Case& c : cases) {
        type(c.keys);
        int32_t v = 0;
        EXPECT_EQ(dos::read_number(v), c.ok) << c.keys;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.keys;
        }
    }
}

TEST_F(Machine, WordSkipsBlankLinesAndDropsTheRestOfTheLine) {
    type("<Enter><Space><Enter><Space>Kari<Space>Nordmann<Enter>Ola<Enter>");
    char w[20];
    dos::read_word(w, sizeof w);
    EXPECT_STREQ(w, "Kari");
    dos::read_word(w, sizeof w);
    EXPECT_STREQ(w, "Ola");
}

TEST_F(Machine, EscEndsAWordAtOnceOnlyWhereItBacksOut) {
    struct Case {
        const char* keys;
        bool esc_backs_out;
        const char* word;
        bool escaped; // the last line read
    } cases[] = {
        {"Ka<Esc>Ola<Enter>", true, "", true},
        {"Ka<Esc>Ola<Enter>", false, "Ka", true}, // a line like any other
        {"<Esc>Ola<Enter>", false, "Ola", false}, // a blank one, skipped
        {"Kari<Enter>", true, "Kari", false},
    };
    for (const Case& c : cases) {
        type(c.keys);
        char w[20];
        dos::read_word(w, sizeof w, c.esc_backs_out);
        EXPECT_STREQ(w, c.word) << c.keys;
        EXPECT_EQ(dos::last_line_escaped(), c.escaped) << c.keys;
    }
}

TEST_F(Machine, RecordingWritesKeysAsReadWithTypedAheadMarks) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    m.set_key_listener(keys::key_writer(f));
    type("x<F3><ahead>y<lt>");
    EXPECT_EQ(dos::getch(), 'x');
    EXPECT_EQ(dos::getch(), 0);
    // The <ahead> key went into the buffer as soon as <F3> was read.
    EXPECT_EQ(m.keyboard.size(), 1);
    EXPECT_EQ(dos::getch(), 61);
    EXPECT_EQ(dos::getch(), 'y');
    m.type_key(pc::Key{'z', 0}); // a player typing while the program is busy
    EXPECT_EQ(dos::getch(), 'z');
    EXPECT_EQ(dos::getch(), '<');
    std::rewind(f);
    char buf[128] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "x <F3> <ahead>y <ahead>z <lt> ");
}

// A key source inside the program (a computer player) with its keys and whether the
// keyboard is its own.
class TestSource : public pc::KeySource {
  public:
    std::optional<pc::Key> key_for(pc::Machine&, bool free) override {
        ++asked;
        if (holds && free && event) return std::exchange(event, std::nullopt);
        if (!holds || !free || keys.empty()) return std::nullopt;
        pc::Key k{static_cast<uint8_t>(keys.front()), 0};
        k.computer = true;
        keys.erase(keys.begin());
        return k;
    }
    bool look(pc::Machine&) override { return holds; }
    bool holds_keyboard(const pc::Machine&) const override { return holds; }
    bool holds = true;
    std::string keys;
    std::optional<pc::Key> event; // given before the keys
    int asked = 0;
};

TEST_F(Machine, AKeySourceTypesBeforeTheScriptAndItsKeysAreNotRecorded) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    m.set_key_listener(keys::key_writer(f));
    TestSource cpu;
    cpu.keys = "ab";
    m.set_key_source(&cpu);
    type("x<ahead>y");
    EXPECT_EQ(dos::getch(), 'a');
    // A person's key while the computer holds the keyboard is not given to it.
    m.type_key(pc::Key{'p', 0});
    EXPECT_TRUE(m.keyboard.empty());
    EXPECT_EQ(dos::getch(), 'b');
    cpu.holds = false;
    EXPECT_EQ(dos::getch(), 'x');
    // The script's key typed ahead after 'x' waits in the buffer while the computer types;
    // it is the person's next key.
    cpu.holds = true;
    cpu.keys = "c";
    EXPECT_EQ(dos::getch(), 'c');
    cpu.holds = false;
    EXPECT_EQ(dos::getch(), 'y');
    EXPECT_EQ(cpu.asked, 5); // at every read
    m.set_key_source(nullptr);
    std::rewind(f);
    char buf[64] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "x <ahead>y ");
}

pc::Key stream_event(uint8_t n) {
    pc::Key e;
    e.event = n;
    return e;
}

// An event in the keys, from the script or from a source, is heard where a read meets it (by
// the key listener, then the event listener) and never read by the game, nor counted; the
// read then asks the source again, and keys typed ahead after a scripted one are fed then.
TEST_F(Machine, EventsInTheKeysAreHeardWhereReadsMeetThemAndNeverRead) {
    std::string heard;
    m.set_key_listener([&](const pc::Key& k) {
        heard += k.event ? "<" + std::to_string(k.event) + ">"
                         : std::string(1, static_cast<char>(k.ascii));
    });
    TestSource cpu;
    cpu.holds = false;
    m.set_key_source(&cpu);
    m.set_event_listener([&](const pc::Key& e) {
        heard += "!";
        if (e.event == 7) { // the source's turn from here
            cpu.holds = true;
            cpu.keys = "c";
        }
    });
    pc::Key ahead{'y', 0};
    ahead.ahead = true;
    m.set_script({pc::Key{'x', 0}, stream_event(7), ahead, pc::Key{'z', 0}});
    EXPECT_EQ(dos::getch(), 'x');
    EXPECT_EQ(dos::getch(), 'c');
    EXPECT_EQ(m.keyboard.size(), 1) << "the key typed ahead after the event waits";
    cpu.holds = false;
    EXPECT_EQ(dos::getch(), 'y');
    cpu.holds = true;
    cpu.event = stream_event(9);
    cpu.keys = "d";
    EXPECT_EQ(dos::getch(), 'd');
    cpu.holds = false;
    EXPECT_EQ(dos::getch(), 'z');
    EXPECT_EQ(heard, "x<7>!y<9>!z");
    EXPECT_EQ(m.keys_read(), 3u);
    m.set_key_source(nullptr);
}

// A source that holds no keyboard but takes the keys it is given to take before the
// keyboard does, hears every key read, and may cut the machine's delays short.
class Watcher : public pc::KeySource {
  public:
    bool look(pc::Machine&) override {
        ++looks;
        return false;
    }
    std::optional<pc::Key> key_for(pc::Machine& m, bool) override {
        reading = m.in_read();
        return std::nullopt;
    }
    bool holds_keyboard(const pc::Machine&) const override { return false; }
    bool takes_key(pc::Machine&, const pc::Key& k) override {
        offered += static_cast<char>(k.ascii);
        return k.ascii == take;
    }
    void delivered(pc::Machine&, const pc::Key& k) override {
        read += static_cast<char>(k.ascii);
    }
    bool cuts_delays(pc::Machine&) override { return cut; }
    char take = '!';
    bool cut = false;
    int looks = 0;
    bool reading = false;
    std::string offered, read;
};

TEST_F(Machine, ASourceTakesKeysBeforeTheKeyboardHearsEveryKeyAndCutsDelays) {
    Watcher w;
    m.set_key_source(&w);
    // Keys typed ahead are offered from the buffer's front as a read looks, up to the first
    // one the source leaves; keys typed as the program waited are never offered.
    type("a<ahead>!<ahead>!<ahead>b<ahead>!c");
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_TRUE(w.reading);
    EXPECT_FALSE(m.in_read()) << "the read is over";
    EXPECT_EQ(dos::getch(), 'b');
    EXPECT_EQ(w.offered, "!!b");
    w.take = 0;
    EXPECT_EQ(dos::getch(), '!');
    EXPECT_EQ(dos::getch(), 'c');
    EXPECT_EQ(w.read, "ab!c");
    EXPECT_EQ(w.looks, 4);
    // A front end's key is offered first, whenever it comes.
    w.take = 'p';
    m.type_key(pc::Key{'p', 0});
    m.type_key(pc::Key{'q', 0});
    EXPECT_EQ(w.offered, "!!b!pq");
    EXPECT_EQ(dos::getch(), 'q');
    // Delays.
    const uint64_t t0 = m.millis();
    dos::delay(1000);
    EXPECT_EQ(m.millis() - t0, 1000u);
    w.cut = true;
    dos::delay(1000);
    EXPECT_EQ(m.millis() - t0, 1000u) << "a delay cut short takes no time";
    m.set_key_source(nullptr);
}

TEST_F(Machine, ALookAskedJustBeforeAReadIsTheReads) {
    Watcher w;
    m.set_key_source(&w);
    type("a<F1>b");
    EXPECT_FALSE(m.keyboard_held_by_source());
    EXPECT_TRUE(m.in_read());
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_EQ(w.looks, 1) << "the read went by the look taken before it";
    EXPECT_EQ(dos::getch(), 0);
    // The second byte of an extended key is no read: a look taken before it is dropped.
    EXPECT_FALSE(m.keyboard_held_by_source());
    EXPECT_EQ(dos::getch(), keys::scan::f1);
    EXPECT_FALSE(m.in_read());
    EXPECT_EQ(w.looks, 3);
    EXPECT_EQ(dos::getch(), 'b');
    EXPECT_EQ(w.looks, 4);
    m.set_key_source(nullptr);
}

TEST_F(Machine, DelayPassesVirtualTime) {
    const uint64_t t0 = m.millis();
    dos::delay(1000);
    dos::delay(20);
    EXPECT_EQ(m.millis() - t0, 1020u);
}

TEST(Random, ClassicGeneratorAndScaling) {
    pc::Rng r;
    r.seed(1);
    // seed*22695477+1 = 22695478; bits 16..30 of that.
    EXPECT_EQ(r.rand15(), (22695478u >> 16) & 0x7FFF);
    r.seed(12345);
    for (int i = 0; i < 1000; ++i) {
        const int d = r.random(6);
        ASSERT_GE(d, 0);
        ASSERT_LT(d, 6);
    }
    EXPECT_EQ(r.random(0), 0);
}

} // namespace
