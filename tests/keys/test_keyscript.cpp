// Key notation: what scripts type, where malformed ones fail, and that recordings read back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "keys/keyscript.h"

namespace {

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

TEST(KeyScript, ParsesNotation) {
    struct Case {
        const char* script;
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
    EXPECT_EQ(s.keys[0].ascii, 0);
    EXPECT_EQ(s.keys[0].scan, 59);
    EXPECT_EQ(s.keys[1].scan, 68);
    EXPECT_EQ(s.keys[2].ascii, 13);
}

// Columns count characters, and ¢ and ¥ are code page 437's, not 865's.
TEST(KeyScript, MalformedScriptsSayWhere) {
    struct Case {
        const char* script;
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
    const std::string rec = keys::key_script_header(4242) + "a <F3> <ahead><x86> <lt> <Space>\n";
    keys::KeyScript s;
    keys::KeyScriptError err;
    ASSERT_TRUE(keys::parse_key_script(rec, s, err)) << err.message;
    ASSERT_TRUE(s.seed.has_value());
    EXPECT_EQ(*s.seed, 4242u);
    EXPECT_EQ(typed(s), "a<F3>^<x86><lt><Space>");
    keys::KeyScript plain;
    ASSERT_TRUE(keys::parse_key_script("# brakvik keys\nabc", plain, err));
    EXPECT_FALSE(plain.seed.has_value());
}

TEST(KeyScript, ComfortWordAfterTheSeed) {
    struct Case {
        std::string first_line;
        std::optional<uint32_t> seed;
        bool comfort;
    };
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
        ASSERT_TRUE(keys::parse_key_script(c.first_line + "a", s, err)) << err.message;
        EXPECT_EQ(s.seed, c.seed);
        EXPECT_EQ(s.input_comfort, c.comfort);
        EXPECT_EQ(typed(s), "a");
    }
}

} // namespace
