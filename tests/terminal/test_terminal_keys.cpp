// The terminal's key decoder: byte sequences of xterm, VT220, rxvt, PuTTY and the Linux
// console, typed text, the lone Esc and the Esc-digit alternates, answers to queries that
// must type nothing, and the sequences terminfo knows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/terminfo.h"
#include "keys/key_table.h"

namespace {

using frontends::term::KeyDecoder;
using frontends::term::KeySequence;

namespace scan = keys::scan;
constexpr pc::Key f(int n) {
    return keys::function_key(n);
}
constexpr pc::Key ch(char c) {
    return pc::Key{static_cast<uint8_t>(c), 0};
}
constexpr pc::Key enter = keys::enter_key, backspace = keys::backspace_key, esc = keys::escape_key,
                  tab = keys::tab_key, space = keys::space_key;
constexpr pc::Key up = keys::extended_key(scan::up), down = keys::extended_key(scan::down),
                  left = keys::extended_key(scan::left), right = keys::extended_key(scan::right),
                  home = keys::extended_key(scan::home), end = keys::extended_key(scan::end),
                  pgup = keys::extended_key(scan::pgup), pgdn = keys::extended_key(scan::pgdn),
                  ins = keys::extended_key(scan::ins), del = keys::extended_key(scan::del);

std::string keys_text(const std::vector<pc::Key>& keys) {
    std::string s;
    // Appended piece by piece: GCC 12 at -O3 misreads `"{" + std::string&&` as an
    // overlapping copy (-Wrestrict).
    for (const pc::Key& k : keys) {
        s += '{';
        s += std::to_string(k.ascii);
        s += ',';
        s += std::to_string(k.scan);
        s += "} ";
    }
    return s;
}

std::string bytes_text(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1b)
            s += "ESC ";
        else if (c < 0x20 || c >= 0x7f)
            s += "\\x" + std::to_string(c) + " ";
        else
            s += static_cast<char>(c);
    }
    return s;
}

// Everything `bytes` stands for once no more input comes.
std::vector<pc::Key> decode(const std::string& bytes, std::vector<KeySequence> extra = {}) {
    KeyDecoder d(std::move(extra));
    d.feed(bytes, 0);
    d.expire(10'000);
    return d.take();
}

struct Case {
    const char* terminal;
    std::string bytes;
    std::vector<pc::Key> keys;
};

TEST(TerminalKeys, SequencesOfCommonTerminals) {
    const Case cases[] = {
        // xterm, and everything that follows it (VTE, kitty, tmux, screen)
        {"xterm", "\x1bOP", {f(1)}},
        {"xterm", "\x1bOQ", {f(2)}},
        {"xterm", "\x1bOR", {f(3)}},
        {"xterm", "\x1bOS", {f(4)}},
        {"xterm", "\x1b[15~", {f(5)}},
        {"xterm", "\x1b[17~", {f(6)}},
        {"xterm", "\x1b[18~", {f(7)}},
        {"xterm", "\x1b[19~", {f(8)}},
        {"xterm", "\x1b[20~", {f(9)}},
        {"xterm", "\x1b[21~", {f(10)}},
        {"xterm", "\x1b[23~", {f(11)}},
        {"xterm", "\x1b[24~", {f(12)}},
        {"xterm Shift+F1", "\x1b[1;2P", {f(1)}},
        {"xterm Ctrl+F5", "\x1b[15;5~", {f(5)}},
        {"xterm", "\x1b[A", {up}},
        {"xterm", "\x1b[B", {down}},
        {"xterm", "\x1b[C", {right}},
        {"xterm", "\x1b[D", {left}},
        {"xterm keypad mode", "\x1bOA", {up}},
        {"xterm Ctrl+Right", "\x1b[1;5C", {right}},
        {"xterm", "\x1b[H", {home}},
        {"xterm", "\x1b[F", {end}},
        {"xterm keypad mode", "\x1bOH", {home}},
        {"xterm", "\x1b[2~", {ins}},
        {"xterm", "\x1b[3~", {del}},
        {"xterm", "\x1b[5~", {pgup}},
        {"xterm", "\x1b[6~", {pgdn}},
        {"old xterm Shift+F1", "\x1bO2P", {f(1)}},
        // VT220 (and xterm's VT220 keyboard)
        {"vt220", "\x1b[1~", {home}},
        {"vt220", "\x1b[4~", {end}},
        // rxvt, and PuTTY's default ESC[n~ keys
        {"rxvt", "\x1b[11~", {f(1)}},
        {"rxvt", "\x1b[12~", {f(2)}},
        {"rxvt", "\x1b[13~", {f(3)}},
        {"rxvt", "\x1b[14~", {f(4)}},
        {"rxvt", "\x1b[7~", {home}},
        {"rxvt", "\x1b[8~", {end}},
        {"rxvt Shift+F11", "\x1b[23$", {f(11)}},
        {"rxvt Ctrl+F2", "\x1b[12^", {f(2)}},
        {"rxvt Shift+Up", "\x1b[a", {up}},
        {"rxvt Ctrl+Left", "\x1bOd", {left}},
        {"putty", "\x1b[11~", {f(1)}},
        {"putty", "\x1b[21~", {f(10)}},
        // PuTTY's VT100+ keys
        {"putty vt100+", "\x1bOT", {f(5)}},
        {"putty vt100+", "\x1bOY", {f(10)}},
        // Linux console
        {"linux", "\x1b[[A", {f(1)}},
        {"linux", "\x1b[[B", {f(2)}},
        {"linux", "\x1b[[E", {f(5)}},
        {"linux", "\x1b[17~", {f(6)}},
        // Enter, both Backspaces, Tab, keypad Enter
        {"any", "\r", {enter}},
        {"any", "\n", {enter}},
        {"any", "\x7f", {backspace}},
        {"any", "\x08", {backspace}},
        {"any", "\t", {tab}},
        {"xterm keypad Enter", "\x1bOM", {enter}},
        // Several keys in one read
        {"any", "12\r", {ch('1'), ch('2'), enter}},
        {"xterm", "\x1bOP\x1b[A\x7f", {f(1), up, backspace}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys_text(decode(c.bytes)), keys_text(c.keys))
            << c.terminal << ": " << bytes_text(c.bytes);
}

TEST(TerminalKeys, TypedTextBecomesCp865) {
    const Case cases[] = {
        {"space", " ", {space}},
        {"letters", "Ab-", {ch('A'), ch('b'), ch('-')}},
        {"UTF-8 letters code page 865 has",
         "\xc3\xa6\xc3\xa5\xc3\x86",
         {pc::Key{0x91, 0}, pc::Key{0x86, 0}, pc::Key{0x92, 0}}},
        {"UTF-8 ø Ø", "\xc3\xb8\xc3\x98", {pc::Key{0x9B, 0}, pc::Key{0x9D, 0}}},
        {"characters code page 865 lacks type nothing", "\xe2\x82\xac\xc2\xa2x", {ch('x')}},
        {"a broken UTF-8 sequence types nothing", "\xc3(", {ch('(')}},
        {"control characters type nothing", "\x01\x04\x1a", {}},
        {"Ctrl+L asks for a redraw", "\x0c", {pc::Key{keys::ascii::ctrl_l, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys_text(decode(c.bytes)), keys_text(c.keys)) << c.terminal;
}

TEST(TerminalKeys, AnswersToQueriesTypeNothing) {
    const Case cases[] = {
        {"device attributes", "\x1b[?62;4;22c", {}},
        {"cell size", "\x1b[6;16;8t", {}},
        {"kitty graphics", "\x1b_Gi=31;OK\x1b\\", {}},
        {"colour query, BEL-ended", "\x1b]11;rgb:0000/0000/0000\x07", {}},
        {"device control string", "\x1bP1$r0m\x1b\\", {}},
        {"unknown CSI", "\x1b[200~", {}},
        {"key after an answer", "\x1b[?1;2cz", {ch('z')}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys_text(decode(c.bytes)), keys_text(c.keys)) << c.terminal;
}

TEST(TerminalKeys, EscAloneAndEscThenDigit) {
    // Esc then 1..9, 0 is F1..F10, whether the digit comes with it (Alt+digit, a quick
    // player) or within the window after it.
    EXPECT_EQ(keys_text(decode("\x1b"
                               "1")),
              keys_text({f(1)}));
    EXPECT_EQ(keys_text(decode("\x1b"
                               "0")),
              keys_text({f(10)}));
    EXPECT_EQ(keys_text(decode("\x1b"
                               "9")),
              keys_text({f(9)}));

    KeyDecoder d;
    d.feed("\x1b", 1000);
    EXPECT_EQ(d.deadline_ms(), 1000 + KeyDecoder::sequence_timeout_ms);
    d.expire(1000 + KeyDecoder::sequence_timeout_ms);
    EXPECT_TRUE(d.take().empty()) << "held: a digit may still follow";
    ASSERT_TRUE(d.deadline_ms());
    EXPECT_EQ(*d.deadline_ms(), 1000 + KeyDecoder::esc_digit_window_ms);
    d.feed("5", 1400);
    EXPECT_EQ(keys_text(d.take()), keys_text({f(5)}));
    EXPECT_FALSE(d.deadline_ms()) << "nothing pending: no reason to wake up";

    // Esc, then nothing: the Esc key once the window has passed, not before.
    d.feed("\x1b", 2000);
    d.expire(2000 + KeyDecoder::sequence_timeout_ms);
    d.expire(2000 + KeyDecoder::esc_digit_window_ms - 1);
    EXPECT_TRUE(d.take().empty());
    d.expire(2000 + KeyDecoder::esc_digit_window_ms);
    EXPECT_EQ(keys_text(d.take()), keys_text({esc}));

    // Esc, then another key: both, at once.
    d.feed("\x1b", 3000);
    d.expire(3100);
    d.feed("x", 3200);
    EXPECT_EQ(keys_text(d.take()), keys_text({esc, ch('x')}));
    d.feed("\x1b", 4000);
    d.expire(4100);
    d.feed("\x1bOP", 4200);
    EXPECT_EQ(keys_text(d.take()), keys_text({esc, f(1)}));

    // Esc Esc: the first is the Esc key.
    EXPECT_EQ(keys_text(decode("\x1b\x1b")), keys_text({esc, esc}));
}

TEST(TerminalKeys, SequencesSplitAcrossReadsWaitForTheirRest) {
    KeyDecoder d;
    d.feed("\x1b[", 0);
    d.feed("1", 10);
    EXPECT_TRUE(d.take().empty());
    d.feed("5~", 20);
    EXPECT_EQ(keys_text(d.take()), keys_text({f(5)}));
    d.feed("\xc3", 30);
    EXPECT_TRUE(d.take().empty());
    d.feed("\xa6", 40);
    EXPECT_EQ(keys_text(d.take()), keys_text({pc::Key{0x91, 0}}));

    // A start that never goes on: what was typed, key by key.
    d.feed("\x1b[", 100);
    d.expire(100 + KeyDecoder::sequence_timeout_ms);
    EXPECT_EQ(keys_text(d.take()), keys_text({esc, ch('[')}));
}

TEST(TerminalKeys, BracketedPasteIsTextNotKeys) {
    struct PasteCase {
        const char* what;
        std::vector<std::string> reads; // the bytes of each read
        std::vector<std::string> pastes;
        std::vector<pc::Key> keys;
    } cases[] = {
        {"lines, F-key bytes and Esc inside",
         {"\x1b[200~1000000\r-5\x1bOP\x1b\r\x1b[201~"},
         {"1000000\r-5\x1bOP\x1b\r"},
         {}},
        {"keys around it", {"a\x1b[200~b\x1b[201~\x1bOP"}, {"b"}, {ch('a'), f(1)}},
        {"markers split over reads",
         {"\x1b[2", "00~D\xc3", "\xa6\x1b[20", "1", "~x"},
         {"D\xc3\xa6"},
         {ch('x')}},
        {"a tail like the end marker that is not", {"\x1b[200~a\x1b[20", "2~\x1b[201~"},
         {"a\x1b[202~"}, {}},
        {"two pastes, one empty", {"\x1b[200~\x1b[201~\x1b[200~z\x1b[201~"}, {"", "z"}, {}},
    };
    for (const PasteCase& c : cases) {
        KeyDecoder d;
        uint64_t t = 0;
        for (const std::string& r : c.reads)
            d.feed(r, t += 10);
        d.expire(t + KeyDecoder::sequence_timeout_ms);
        EXPECT_EQ(d.take_pastes(), c.pastes) << c.what;
        EXPECT_EQ(keys_text(d.take()), keys_text(c.keys)) << c.what;
    }

    // An end marker that never comes: the paste ends with what came, and keys follow again.
    KeyDecoder d;
    d.feed("\x1b[200~abc\x1b[2", 0);
    d.expire(KeyDecoder::paste_timeout_ms - 1);
    EXPECT_TRUE(d.take_pastes().empty());
    EXPECT_EQ(d.deadline_ms(), KeyDecoder::paste_timeout_ms);
    d.expire(KeyDecoder::paste_timeout_ms);
    EXPECT_EQ(d.take_pastes(), std::vector<std::string>{"abc\x1b[2"});
    d.feed("q", 2000);
    EXPECT_EQ(keys_text(d.take()), keys_text({ch('q')}));

    // Latin-1 terminals paste Latin-1: the text comes out as UTF-8.
    KeyDecoder latin({}, false);
    latin.feed("\x1b[200~\xe6\x1b[201~", 0);
    EXPECT_EQ(latin.take_pastes(), std::vector<std::string>{"\xc3\xa6"});
}

TEST(TerminalKeys, TerminfoSequencesComeFirst) {
    // xterm's F13, which the built-in table does not type, as one terminal's F1.
    EXPECT_TRUE(decode("\x1b[25~").empty());
    EXPECT_EQ(keys_text(decode("\x1b[25~", {{"\x1b[25~", f(1)}})), keys_text({f(1)}));
    // A known sequence still works beside it, and a prefix of it waits.
    EXPECT_EQ(keys_text(decode("\x1b[11~", {{"\x1b[25~", f(1)}})), keys_text({f(1)}));
    KeyDecoder d({{"\x1b[25~", f(1)}});
    d.feed("\x1b[2", 0);
    EXPECT_TRUE(d.take().empty());
    d.feed("5~", 5);
    EXPECT_EQ(keys_text(d.take()), keys_text({f(1)}));
}

TEST(TerminalKeys, TheBuiltInTableKnowsWhatTerminfoSays) {
    // Even without terminfo, every key of these entries decodes as its entry says.
    int checked = 0;
    for (const char* term : {"xterm", "xterm-256color", "xterm-vt220", "vt220", "rxvt",
                             "rxvt-unicode", "putty", "linux", "screen", "tmux-256color"}) {
        const auto info = frontends::term::read_terminfo(term);
        if (!info.found) continue; // not installed here
        ++checked;
        for (const KeySequence& s : info.keys)
            EXPECT_EQ(keys_text(decode(s.bytes)), keys_text({s.key}))
                << term << ": " << bytes_text(s.bytes);
    }
    EXPECT_GT(checked, 0) << "no terminfo entry at all";
    EXPECT_FALSE(frontends::term::read_terminfo("no-such-terminal-type").found);
    EXPECT_FALSE(frontends::term::read_terminfo("").found);
}

} // namespace
