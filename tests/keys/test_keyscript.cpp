// Key notation: its table of names and codes, what scripts type, where malformed ones fail,
// that recordings read back, the wire's canonical tokens, and the hand-over to a computer.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keys/key_table.h"
#include "keys/keyscript.h"
#include "keys/paste.h"
#include "keys/pc_keys.h"

namespace {

// Gives a script's keys back as tokens, with ^ before a key marked as typed ahead, so that a test
// can compare one string. Blanks, comments and different spellings are gone by then: <x41> and A
// both give A. A typed ^ would look like the mark; no script compared here has one.
std::string typed(const keys::KeyScript& s) {
    std::string out;
    // Two appends, not `"^" + std::string&&`, which GCC 12 at -O3 flags as an overlapping
    // copy (-Wrestrict).
    for (const pc::Key& k : s.keys) {
        if (k.ahead)
            out += '^';
        out += keys::key_token(k);
    }
    return out;
}

// nullopt stands for a script that fails and also for one that gives no key or several.
std::optional<pc::Key> parsed_one(const std::string& text) {
    keys::KeyScript s;
    keys::KeyScriptError err;
    if (!keys::parse_key_script(text, s, err) || s.keys.size() != 1) return std::nullopt;
    return s.keys[0];
}

// Every name of the table with the PC keystroke it stands for, read by the parser and by the
// wire's reader alike and written back as it was.
TEST(KeyTable, EveryNameAndItsKeystroke) {
    struct Case {
        const char* token;
        uint8_t ascii, scan;
    } cases[] = {
        {"<Space>", ' ', 57}, {"<Enter>", 13, 28}, {"<Esc>", 27, 1},  {"<BS>", 8, 14},
        {"<Tab>", 9, 15},     {"<F1>", 0, 59},     {"<F2>", 0, 60},   {"<F3>", 0, 61},
        {"<F4>", 0, 62},      {"<F5>", 0, 63},     {"<F6>", 0, 64},   {"<F7>", 0, 65},
        {"<F8>", 0, 66},      {"<F9>", 0, 67},     {"<F10>", 0, 68},  {"<F11>", 0, 133},
        {"<F12>", 0, 134},    {"<Up>", 0, 72},     {"<Down>", 0, 80}, {"<Left>", 0, 75},
        {"<Right>", 0, 77},   {"<Home>", 0, 71},   {"<End>", 0, 79},  {"<PgUp>", 0, 73},
        {"<PgDn>", 0, 81},    {"<Ins>", 0, 82},    {"<Del>", 0, 83},  {"<lt>", '<', 0},
    };
    // A name added to the table fails here until it gets a row, since the loop below sees only the
    // rows.
    ASSERT_EQ(std::size(cases), keys::key_names.size()) << "a name of the table is not here";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        for (const std::optional<pc::Key>& k : {parsed_one(c.token), keys::key_of_token(c.token)}) {
            ASSERT_TRUE(k.has_value());
            EXPECT_EQ(k->ascii, c.ascii);
            EXPECT_EQ(k->scan, c.scan);
            EXPECT_EQ(keys::key_token(*k), c.token);
        }
    }
}

// What the front ends, pastes and the lobby type comes from the same table.
TEST(KeyTable, NamedKeysPastesAndCodesTypeTheTablesKeys) {
    using keys::NamedKey;
    const std::pair<NamedKey, const char*> named[] = {
        {NamedKey::enter, "<Enter>"},  {NamedKey::backspace, "<BS>"},
        {NamedKey::escape, "<Esc>"},   {NamedKey::tab, "<Tab>"},
        {NamedKey::home, "<Home>"},    {NamedKey::up, "<Up>"},
        {NamedKey::page_up, "<PgUp>"}, {NamedKey::left, "<Left>"},
        {NamedKey::right, "<Right>"},  {NamedKey::end, "<End>"},
        {NamedKey::down, "<Down>"},    {NamedKey::page_down, "<PgDn>"},
        {NamedKey::insert, "<Ins>"},   {NamedKey::del, "<Del>"},
        {NamedKey::f1, "<F1>"},        {NamedKey::f2, "<F2>"},
        {NamedKey::f5, "<F5>"},        {NamedKey::f10, "<F10>"},
    };
    for (const auto& [key, token] : named) {
        const pc::Key k = keys::keystroke(key);
        // The expected codes come from the table, whose own codes the test before this one pins.
        const std::optional<pc::Key> want = keys::key_of_token(token);
        ASSERT_TRUE(want.has_value()) << token;
        EXPECT_EQ(k.ascii, want->ascii) << token;
        EXPECT_EQ(k.scan, want->scan) << token;
    }
    // CR and LF together are one Enter, so five characters give four keys.
    const std::vector<pc::Key> pasted = keys::keys_for_paste("a b\r\n");
    ASSERT_EQ(pasted.size(), 4u);
    EXPECT_EQ(pasted[1].scan, keys::space_key.scan);
    EXPECT_EQ(pasted[3].ascii, keys::enter_key.ascii);
    EXPECT_EQ(pasted[3].scan, keys::enter_key.scan);
    // A code types as a script's <xHH> would, named codes with their scan codes.
    EXPECT_FALSE(keys::key_for_code(0).has_value());
    // code is an int because a uint8_t would go from 255 to 0 and never end the loop.
    for (int code = 1; code < 256; ++code) {
        const pc::Key k = keys::key_for_code(static_cast<uint8_t>(code)).value();
        // The scan code is left out of the key that makes the token, so the parser has to find it
        // again. Code 13 becomes <Enter>, which is read as 13 with scan 28, and key_for_code must
        // give the same 28.
        const std::optional<pc::Key> p = parsed_one(keys::key_token(pc::Key{k.ascii, 0}));
        ASSERT_TRUE(p.has_value()) << code;
        EXPECT_EQ(k.ascii, code);
        EXPECT_EQ(k.scan, p->scan) << code;
    }
}

// The wire takes a key only in the spelling a recording writes; its reader needs no parse.
TEST(KeyToken, OnlyTheCanonicalSpellingIsAKeyOfTheWire) {
    // A row without a key is a token the wire refuses. <x41> is refused because that key is
    // written A, while <x23> is taken because a bare # begins a comment in a script.
    struct Case {
        const char* token;
        std::optional<pc::Key> key;
    } cases[] = {
        {"A", pc::Key{'A', 0}},
        {"~", pc::Key{'~', 0}},
        {"<x8A>", pc::Key{0x8A, 0}},
        {"<x23>", pc::Key{'#', 0}},
        {"<x7F>", pc::Key{0x7F, 0}},
        {"<x01>", pc::Key{1, 0}},
        {"<x41>", std::nullopt}, // "A"
        {"<x20>", std::nullopt}, // "<Space>"
        {"<x0D>", std::nullopt}, // "<Enter>"
        {"<x8a>", std::nullopt},
        {"<x00>", std::nullopt},
        {"\xC3\xB8", std::nullopt}, // ø is <x9B>
        {"<Computer1>", std::nullopt},
        {"<ahead>", std::nullopt},
        {"#", std::nullopt},
        {" ", std::nullopt},
        {"<", std::nullopt},
        {"<>", std::nullopt},
        {"<F13>", std::nullopt},
        {"<Enter> ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const std::optional<pc::Key> k = keys::key_of_token(c.token);
        // is_key_token and key_of_token have to agree, for refused tokens too.
        EXPECT_EQ(keys::is_key_token(c.token), c.key.has_value());
        ASSERT_EQ(k.has_value(), c.key.has_value());
        if (!k) continue;
        EXPECT_EQ(k->ascii, c.key->ascii);
        EXPECT_EQ(k->scan, c.key->scan);
        // A hand-over is told by its event, so 0 here says that the wire's token is a plain key.
        EXPECT_EQ(k->event, 0);
    }
}

// A seat handed to a computer: a token of its own that reads back as the event, is written
// on a line's end, may not be typed ahead, and is no key of the wire.
TEST(KeyScript, HandOverTokens) {
    keys::KeyScript s;
    keys::KeyScriptError err;
    // The blank between the tokens types nothing, so four keys are read. A token's number is the
    // seat plus one: <Computer6> is seat 5.
    ASSERT_TRUE(keys::parse_key_script("a<Computer1> <Computer6>b", s, err)) << err.message;
    ASSERT_EQ(s.keys.size(), 4u);
    EXPECT_EQ(keys::handed_over_seat(s.keys[1]), 0);
    EXPECT_EQ(keys::handed_over_seat(s.keys[2]), 5);
    EXPECT_FALSE(keys::handed_over_seat(s.keys[0]).has_value());
    EXPECT_EQ(s.keys[1].ascii, 0);
    EXPECT_EQ(s.keys[1].scan, 0);
    EXPECT_EQ(typed(s), "a<Computer1><Computer6>b");
    // Seats run from 0 to hand_over_seats - 1, and the numbers just outside that range give no
    // key.
    EXPECT_FALSE(keys::hand_over_key(-1).has_value());
    EXPECT_FALSE(keys::hand_over_key(keys::hand_over_seats).has_value());
    for (int seat = 0; seat < keys::hand_over_seats; ++seat) {
        const std::string token = keys::key_token(keys::hand_over_key(seat).value());
        EXPECT_EQ(token, "<Computer" + std::to_string(seat + 1) + ">");
        EXPECT_EQ(keys::handed_over_seat(parsed_one(token).value()), seat);
        EXPECT_FALSE(keys::is_key_token(token));
    }
    struct Bad {
        const char* script;
        // The column where the refused token begins, counted from 1. In the last row x is column 1
        // and <ahead> takes 2 to 8, so <Computer2> is at 9.
        int column;
    } bad[] = {{"<Computer0>", 1}, {"<Computer7>", 1}, {"<Computer10>", 1},
               {"<computer1>", 1}, {"<Computer>", 1},  {"x<ahead><Computer2>", 9}};
    for (const Bad& b : bad) {
        EXPECT_FALSE(keys::parse_key_script(b.script, s, err)) << b.script;
        EXPECT_EQ(err.column, b.column) << b.script;
    }

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const auto write = keys::key_writer(f);
    for (const pc::Key& k : {pc::Key{'a', 0}, keys::hand_over_key(2).value(), pc::Key{'b', 0}})
        write(k);
    // C asks for a repositioning between writing to a stream and reading from it; rewind does that
    // and goes back to the start.
    std::rewind(f);
    char buf[64] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // A blank follows an ordinary key, but a hand-over ends its line.
    EXPECT_EQ(std::string(buf, n), "a <Computer3>\nb ");
}

// Every key, written as a recording writes it, reads back as the same token: each code, the
// named extended keys, hand-overs, typed-ahead marks and line ends included.
TEST(KeyScript, RecordingsReadBackKeyForKey) {
    std::vector<pc::Key> written;
    // Every seventh code, from 7 to 252, is marked as typed ahead, so marked and unmarked keys are
    // mixed. The extended keys have ascii 0, which this loop cannot reach; the table adds them
    // next.
    for (int code = 1; code < 256; ++code)
        written.push_back(pc::Key{static_cast<uint8_t>(code), 0, code % 7 == 0});
    for (const keys::KeyName& n : keys::key_names)
        written.push_back(n.key);
    for (int seat = 0; seat < keys::hand_over_seats; ++seat)
        written.push_back(keys::hand_over_key(seat).value());
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const auto write = keys::key_writer(f);
    for (const pc::Key& k : written)
        write(k);
    std::string text;
    std::rewind(f);
    // c is an int so that EOF differs from the byte 255.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(f);
    keys::KeyScript s;
    keys::KeyScriptError err;
    ASSERT_TRUE(keys::parse_key_script(text, s, err)) << err.message;
    ASSERT_EQ(s.keys.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Tokens are compared and not the scan codes: code 13 was written with scan 0 and is read
        // back as <Enter> with scan 28.
        EXPECT_EQ(keys::key_token(s.keys[i]), keys::key_token(written[i])) << i;
        EXPECT_EQ(s.keys[i].ahead, written[i].ahead) << i;
        EXPECT_EQ(s.keys[i].event, written[i].event) << i;
    }
}

TEST(KeyScript, ParsesNotation) {
    struct Case {
        const char* script;
        // Written as typed() gives it. A comment runs from # to the end of its line, so the <F1>
        // inside one is not typed and the y on the next line is. A letter beyond ASCII becomes one
        // code: ø is 0x9B.
        const char* keys;
    } cases[] = {
        {"abc", "abc"},
        {"a b\tc\n", "abc"},
        {"<Space><Enter><Esc><BS><Tab>", "<Space><Enter><Esc><BS><Tab>"},
        {"<F1><F10><F11><F12>", "<F1><F10><F11><F12>"},
        {"<Up><Down><Left><Right><Home><End><PgUp><PgDn><Ins><Del>",
         "<Up><Down><Left><Right><Home><End><PgUp><PgDn><Ins><Del>"},
        {"<lt>>", "<lt>>"},
        {"<x8A><x41><x23>", "<x8A>A<x23>"},
        {"x # a comment <F1>\ny", "xy"},
        {"<ahead>a b", "^ab"},
        {"", ""},
        // UTF-8 letters type their code page 865 codes; a recording writes them <xHH>.
        {"Bjørn<Enter>", "Bj<x9B>rn<Enter>"},
        {"ÆØÅ æøå ¤", "<x92><x9D><x8F><x91><x9B><x86><xAF>"},
        {"é<ahead>ü☺", "<x82>^<x81><x01>"},
    };
    for (const Case& c : cases) {
        keys::KeyScript s;
        keys::KeyScriptError err;
        ASSERT_TRUE(keys::parse_key_script(c.script, s, err)) << c.script << ": " << err.message;
        EXPECT_EQ(typed(s), c.keys) << c.script;
    }
}

TEST(KeyScript, ExtendedKeysCarryScanCodes) {
    keys::KeyScript s;
    keys::KeyScriptError err;
    ASSERT_TRUE(keys::parse_key_script("<F1><F10><Enter>", s, err));
    // An extended key has ascii 0 and is known by its scan code alone, while Enter has both codes.
    EXPECT_EQ(s.keys[0].ascii, 0);
    EXPECT_EQ(s.keys[0].scan, 59);
    EXPECT_EQ(s.keys[1].scan, 68);
    EXPECT_EQ(s.keys[2].ascii, 13);
}

// Columns count characters, and ¢ and ¥ are code page 437's, not 865's.
TEST(KeyScript, MalformedScriptsSayWhere) {
    struct Case {
        const char* script;
        // Both count from 1. The second <ahead> in a row is refused where it begins, at 8, after
        // seven characters; a mark with no key after it is reported at 9, just behind the end. In
        // "Bjørn €" the ø has two bytes but counts once, which puts the € at 7.
        int line, column;
    } cases[] = {
        {"<Enter", 1, 1},
        {"ab\n  <Bogus>", 2, 3},
        {"a\n<F1\n>", 2, 1},
        {"<x00>", 1, 1},
        {"<xZZ>", 1, 1},
        {"ok \x82", 1, 4},
        {"<ahead><ahead>a", 1, 8},
        {"a<ahead>", 1, 9},
        {"Bjørn €", 1, 7},
        {"x\nØ\xC3(", 2, 2},
        {"¢", 1, 1},
        {"å¥", 1, 2},
    };
    for (const Case& c : cases) {
        keys::KeyScript s;
        keys::KeyScriptError err;
        EXPECT_FALSE(keys::parse_key_script(c.script, s, err)) << c.script;
        EXPECT_EQ(err.line, c.line) << c.script;
        EXPECT_EQ(err.column, c.column) << c.script;
        EXPECT_FALSE(err.message.empty());
    }
    keys::KeyScript s;
    keys::KeyScriptError err;
    EXPECT_FALSE(keys::parse_key_script("€", s, err));
    EXPECT_EQ(err.message, "U+20AC is not in code page 865 (use <xHH>)");
}

TEST(KeyScript, SeedHeaderAndRoundTrip) {
    // The header is a comment to the parser but for what it says of the seed, and it ends its own
    // line, so the keys can follow it directly.
    const std::string rec = keys::key_script_header(4242) + "a <F3> <ahead><x86> <lt> <Space>\n";
    keys::KeyScript s;
    keys::KeyScriptError err;
    ASSERT_TRUE(keys::parse_key_script(rec, s, err)) << err.message;
    ASSERT_TRUE(s.seed.has_value());
    EXPECT_EQ(*s.seed, 4242u);
    EXPECT_EQ(typed(s), "a<F3>^<x86><lt><Space>");
    keys::KeyScript plain;
    // A first line without a seed is a comment like others and no error; seed stays empty.
    ASSERT_TRUE(keys::parse_key_script("# brakvik keys\nabc", plain, err));
    EXPECT_FALSE(plain.seed.has_value());
}

TEST(KeyScript, ComfortWordAfterTheSeed) {
    struct Case {
        std::string first_line;
        std::optional<uint32_t> seed;
        bool comfort;
    };
    // The word counts only as the whole rest of the line, apart from blanks and a CR. With comfy,
    // or with more after comfort, the line is an ordinary comment and the seed is lost as well, so
    // the header is taken whole or not at all.
    const Case cases[] = {
        {keys::key_script_header(7, true), 7, true},
        {keys::key_script_header(7), 7, false},
        {"# brakvik keys seed=7 comfort \r\n", 7, true},
        {"# brakvik keys seed=7 comfy\n", std::nullopt, false},
        {"# brakvik keys seed=7 comfort more\n", std::nullopt, false},
        {"# brakvik keys seed= comfort\n", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        keys::KeyScript s;
        keys::KeyScriptError err;
        // The added a shows that keys are still read after a header that was not taken.
        ASSERT_TRUE(keys::parse_key_script(c.first_line + "a", s, err)) << err.message;
        EXPECT_EQ(s.seed, c.seed);
        EXPECT_EQ(s.input_comfort, c.comfort);
        EXPECT_EQ(typed(s), "a");
    }
}

} // namespace
